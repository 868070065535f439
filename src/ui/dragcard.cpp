/*
 * Builds what a drag shows: a label that is either the entry's name or an item count, and a pixmap
 * grabbed from a temporary rounded card holding a scaled icon and that label.
 */
#include "ui/dragcard.h"

#include "ui/uistyle.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

namespace dragcard {

QString label(const QString &name, bool partOfSelection, qsizetype selected)
{
    // Example: a row dragged from a selection of 3 gives "3 items"; an unselected row, or a
    // selection of 1, gives the name itself.
    if (partOfSelection && selected > 1)
        return QCoreApplication::translate("dragcard", "%n items", nullptr, int(selected));
    return name;
}

QPixmap pixmap(const QIcon &icon, const QString &text)
{
    QFrame card;
    card.setObjectName("dragCard");
    card.setStyleSheet(QString("QFrame#dragCard { background: %1; border-radius: 6px; }")
                           .arg(UiStyle::color(UiStyle::Role::controlBackground).name()));
    auto *row = new QHBoxLayout(&card);
    row->setContentsMargins(6, 6, 6, 6);
    auto *image = new QLabel;
    const int size = UiStyle::scaled(16);
    image->setPixmap(icon.pixmap(size, size));
    row->addWidget(image);
    row->addWidget(new QLabel(text));
    // adjustSize lays out the card, which is never shown, so that grab captures its contents at
    // their natural size.
    card.adjustSize();
    return card.grab();
}

} // namespace dragcard
