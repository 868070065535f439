#pragma once

#include <QString>

class OverwriteDialog
{
public:
    // True when the user agrees to replace the existing item of that name.
    static bool ask(const QString &fileName);
};
