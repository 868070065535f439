#include "ui/dragpayload.h"

#include "panes/localitem.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

QStringList DragPayload::filePaths(const QMimeData &data)
{
    QStringList paths;
    for (const QUrl &url : data.urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

std::optional<DiskEntryTransfer> DragPayload::diskEntry(const QMimeData &data)
{
    if (!data.hasFormat(DiskEntryTransfer::mimeType))
        return std::nullopt;
    return DiskEntryTransfer::fromJson(data.data(DiskEntryTransfer::mimeType));
}

QMimeData *DragPayload::forDiskEntry(const EntryId &id, const std::optional<QString> &copy)
{
    // Without a copy the entry can still move inside the image; the payload then names the
    // temporary folder, which no receiver takes for the entry's file.
    const DiskEntryTransfer transfer{id, copy.value_or(QDir::tempPath())};
    auto *data = new QMimeData;
    data->setData(DiskEntryTransfer::mimeType, transfer.toJson());
    if (copy)
        data->setUrls({QUrl::fromLocalFile(*copy)});
    return data;
}

QMimeData *DragPayload::forLocalItem(const LocalItem &item)
{
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(item.path)});
    return data;
}
