/*
 * Writes the drag payload to compact JSON and reads it back. The path travels as a file URL.
 */
#include "panes/diskentrytransfer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

QByteArray DiskEntryTransfer::toJson() const
{
    const QJsonObject object{
        {"entryID", QString::fromStdString(entryID.toString())},
        {"tempURL", QUrl::fromLocalFile(tempPath).toString()},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<DiskEntryTransfer> DiskEntryTransfer::fromJson(const QByteArray &json)
{
    // JSON that does not parse, or is not an object, gives an empty object, so both values are
    // undefined and fail the string check.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    const QJsonValue id = object.value("entryID");
    const QJsonValue copy = object.value("tempURL");
    if (!id.isString() || !copy.isString())
        return std::nullopt;
    const auto entryID = EntryId::fromString(id.toString().toStdString());
    const QUrl copyUrl(copy.toString());
    // Rejects an id that EntryId cannot parse and a URL that is not a local file.
    if (!entryID || !copyUrl.isLocalFile())
        return std::nullopt;
    return DiskEntryTransfer{*entryID, copyUrl.toLocalFile()};
}
