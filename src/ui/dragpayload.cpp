#include "ui/dragpayload.h"

#include "panes/localitem.h"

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

QMimeData *DragPayload::forDiskEntry(const DiskEntryTransfer &transfer)
{
    auto *data = new QMimeData;
    data->setData(DiskEntryTransfer::mimeType, transfer.toJson());
    if (!transfer.tempURL.isEmpty())
        data->setUrls({QUrl::fromLocalFile(transfer.tempURL)});
    return data;
}

QMimeData *DragPayload::forLocalItem(const LocalItem &item)
{
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(item.url)});
    return data;
}
