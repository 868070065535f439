#pragma once

#include <QPixmap>
#include <QString>

class QIcon;

// What a drag shows under the pointer: the icon and name of what is dragged, or how many items
// go along, on a small rounded card.
namespace dragcard {

// The name, or "3 items" when the dragged row is one of several selected ones.
QString label(const QString &name, bool partOfSelection, qsizetype selected);
QPixmap pixmap(const QIcon &icon, const QString &text);

} // namespace dragcard
