#pragma once

#include <QString>
#include <optional>

class AppViewModel;

// The figures of the disk properties sheet, as the texts shown.
struct DiskProperties
{
    QString label;    // "GAMES", or "(none)"
    QString format;   // "ST (raw)"
    QString geometry; // "DS 9s/tr – 720 KB"
    QString total;    // "720 KB"
    QString free;     // "702 KB"
    QString used;     // "18 KB"
    QString cluster;  // "1024 bytes"

    // Nothing unless an image is open and its file system mounted.
    static std::optional<DiskProperties> of(const AppViewModel &app);
};
