#pragma once

#include "panes/diskentrytransfer.h"

#include <QStringList>
#include <optional>

class QMimeData;
struct LocalItem;

// What the panes put into and read out of a drag.
class DragPayload
{
public:
    // The local files a drag carries, in order; other URLs are left out.
    static QStringList filePaths(const QMimeData &data);
    // The image entry a drag of an image row carries, when it decodes.
    static std::optional<DiskEntryTransfer> diskEntry(const QMimeData &data);

    // An image row: the entry under the program's own type, then its exported copy as a file
    // when there is one.
    static QMimeData *forDiskEntry(const EntryId &id, const std::optional<QString> &copy);
    // A local row: its path as a file URL.
    static QMimeData *forLocalItem(const LocalItem &item);
};
