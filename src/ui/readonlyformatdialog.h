#pragma once

#include <QString>

class ReadOnlyFormatDialog
{
public:
    // Tells the user that an image of this format ("DIM", "AHD") must be saved under a new
    // name; returns when the notice is dismissed.
    static void showWarning(const QString &formatName);
};
