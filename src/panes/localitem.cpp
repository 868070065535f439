/*
 * Formats a LocalItem for its row: folders get no size and the folder icon, files a size text and
 * an icon chosen by their path's extension.
 */
#include "panes/localitem.h"

#include "app/hostpath.h"
#include "base/sizetext.h"
#include "panes/fileicon.h"

QString LocalItem::sizeString() const
{
    return isDirectory ? QString() : QString::fromStdString(sizeText(std::uint64_t(fileSize)));
}

QString LocalItem::dateString() const
{
    return modifiedDate.toLocalTime().toString(QStringLiteral("dd.MM.yy HH:mm"));
}

QString LocalItem::iconName() const
{
    return isDirectory ? fileicon::folder : fileicon::forExtension(pathExtension(path));
}
