/*
 * Builds a card with a bold monospaced value centred over a small secondary caption; the accessors
 * read and write those two labels directly.
 */
#include "ui/infobadge.h"

#include "ui/uistyle.h"

#include <QLabel>
#include <QVBoxLayout>

InfoBadge::InfoBadge(const QString &label, const QString &value, QWidget *parent)
    : QFrame(parent), m_value(new QLabel(value)), m_label(new QLabel(label))
{
    UiStyle::makeCard(this);
    QFont valueFont = UiStyle::monospaced(13);
    valueFont.setWeight(QFont::DemiBold);
    m_value->setFont(valueFont);
    m_label->setFont(UiStyle::font(UiStyle::Text::caption2));
    UiStyle::setTextRole(m_label, UiStyle::Role::secondary);

    // Adding the parentless labels to this layout makes them children of the card, so the card
    // deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(2);
    layout->addWidget(m_value, 0, Qt::AlignHCenter);
    layout->addWidget(m_label, 0, Qt::AlignHCenter);
}

QString InfoBadge::label() const
{
    return m_label->text();
}

QString InfoBadge::value() const
{
    return m_value->text();
}

void InfoBadge::setValue(const QString &value)
{
    m_value->setText(value);
}
