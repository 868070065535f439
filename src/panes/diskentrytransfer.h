#pragma once

#include "gemdos/gemdosentry.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The drag payload of an image row: which entry, and where its exported copy lies.
struct DiskEntryTransfer
{
    // The program's own drag type.
    static inline const QString mimeType =
        QStringLiteral("application/x-floppywright-disk-entry+json");

    EntryId entryID;
    QString tempPath; // absolute path of the exported copy

    // {"entryID": "<UUID>", "tempURL": "file:///..."}
    QByteArray toJson() const;
    // Nothing unless both members are present and valid.
    static std::optional<DiskEntryTransfer> fromJson(const QByteArray &json);
};
