#include "panes/localitem.h"

#include "app/hostpath.h"

QString LocalItem::sizeString() const
{
    if (isDirectory)
        return QString();
    if (fileSize < 1024)
        return QString::number(fileSize) + QStringLiteral(" B");
    if (fileSize < 1024 * 1024)
        return QString::asprintf("%.1f KB", double(fileSize) / 1024.0);
    return QString::asprintf("%.1f MB", double(fileSize) / (1024.0 * 1024.0));
}

QString LocalItem::dateString() const
{
    return modifiedDate.toLocalTime().toString(QStringLiteral("dd.MM.yy HH:mm"));
}

QString LocalItem::iconName() const
{
    return isDirectory ? QStringLiteral("folder.fill") : sfSymbol(pathExtension(path));
}

QString LocalItem::sfSymbol(const QString &extension)
{
    static const QList<std::pair<QStringList, QString>> icons = {
        {{"st", "msa"}, "opticaldisc"},
        {{"txt", "md"}, "doc.text"},
        {{"png", "jpg", "gif", "neo", "pi1", "pi2", "pi3"}, "photo"},
        {{"prg", "tos", "ttp"}, "cpu"},
    };
    const QString lower = extension.toLower();
    for (const auto &[extensions, icon] : icons) {
        if (extensions.contains(lower))
            return icon;
    }
    return QStringLiteral("doc");
}
