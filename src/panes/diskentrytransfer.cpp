#include "panes/diskentrytransfer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

QByteArray DiskEntryTransfer::toJson() const
{
    const QJsonObject object{
        {"entryID", QString::fromStdString(entryID.toString())},
        {"tempURL", QUrl::fromLocalFile(tempURL).toString()},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<DiskEntryTransfer> DiskEntryTransfer::fromJson(const QByteArray &json)
{
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    const QJsonValue id = object.value("entryID");
    const QJsonValue url = object.value("tempURL");
    if (!id.isString() || !url.isString())
        return std::nullopt;
    const auto entryID = EntryId::fromString(id.toString().toStdString());
    const QUrl tempURL(url.toString());
    if (!entryID || !tempURL.isLocalFile())
        return std::nullopt;
    return DiskEntryTransfer{*entryID, tempURL.toLocalFile()};
}
