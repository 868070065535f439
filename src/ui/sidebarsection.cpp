/*
 * Stacks a small, secondary-coloured heading above an inner layout that holds only the rows.
 * Adding, clearing and listing therefore touch the rows and never the heading.
 */
#include "ui/sidebarsection.h"

#include "ui/sidebarrow.h"
#include "ui/uistyle.h"

#include <QLabel>
#include <QVBoxLayout>

SidebarSection::SidebarSection(const QString &title, QWidget *parent)
    : QWidget(parent), m_rows(new QVBoxLayout)
{
    auto *heading = new QLabel(title);
    heading->setFont(UiStyle::font(9, QFont::DemiBold));
    UiStyle::setTextRole(heading, UiStyle::Role::secondary);
    heading->setContentsMargins(10, 10, 10, 2);

    // Rows sit flush with each other, 2 px apart, the same spacing as the outer column.
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(heading);
    column->addLayout(m_rows);
}

void SidebarSection::addRow(SidebarRow *row)
{
    m_rows->addWidget(row);
}

void SidebarSection::clearRows()
{
    // Later: a row may be the one whose click led here.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // Hiding first makes the row vanish at once, since the deletion itself waits for the event
        // loop.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
}

QList<SidebarRow *> SidebarSection::rows() const
{
    QList<SidebarRow *> result;
    for (int i = 0; i < m_rows->count(); ++i) {
        // qobject_cast skips any layout item that is not a SidebarRow, so the result holds only
        // rows.
        if (auto *row = qobject_cast<SidebarRow *>(m_rows->itemAt(i)->widget()))
            result.append(row);
    }
    return result;
}
