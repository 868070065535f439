/*
 * Lays out a title strip in two halves, one above each splitter pane, with a divider between them.
 * The left half takes the first pane's width and the divider takes the splitter handle's width,
 * both as fixed widths; the right half stretches over the rest. The strip filters the first pane's
 * events and copies both widths again on each resize, so the titles follow the split as it moves.
 */
#include "ui/paneheaderstrip.h"

#include "ui/iconprovider.h"
#include "ui/uistyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>

namespace {

// Builds one half: a 13-point scaled icon beside the given label, which the half's layout then
// holds.
QWidget *headerHalf(const QString &icon, QLabel *text)
{
    auto *half = new QWidget;
    auto *row = new QHBoxLayout(half);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);
    auto *image = new QLabel;
    const int size = UiStyle::scaled(13);
    image->setPixmap(IconProvider::icon(icon).pixmap(size, size));
    text->setFont(UiStyle::font(11, QFont::Medium));
    // File names and volume labels come from outside: never markup.
    text->setTextFormat(Qt::PlainText);
    UiStyle::setTextRole(text, UiStyle::Role::secondary);
    // A long title must not push the strip wider than the pane below it.
    text->setMinimumWidth(0);
    // With an Ignored horizontal policy the layout may shrink the label below the width of its
    // text.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(image);
    row->addWidget(text, 1);
    return half;
}

} // namespace

PaneHeaderStrip::PaneHeaderStrip(QSplitter &panes, const QString &localIcon,
                                 const QString &diskIcon, QWidget *parent)
    : QWidget(parent), m_panes(panes), m_localTitle(new QLabel), m_diskTitle(new QLabel),
      m_localHalf(headerHalf(localIcon, m_localTitle)), m_divider(new QWidget)
{
    UiStyle::setBackground(this, UiStyle::Role::controlBackground);
    auto *centred = new QHBoxLayout(m_divider);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addWidget(UiStyle::separator(Qt::Vertical, 16), 0, Qt::AlignHCenter);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(0);
    row->addWidget(m_localHalf);
    row->addWidget(m_divider);
    row->addWidget(headerHalf(diskIcon, m_diskTitle), 1);

    // Only the first pane is watched, because its width alone decides the left half; the right
    // half takes whatever remains.
    if (m_panes.count() > 0)
        m_panes.widget(0)->installEventFilter(this);
    followPanes();
}

int PaneHeaderStrip::localWidth() const
{
    return m_localHalf->width();
}

bool PaneHeaderStrip::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on, not consumed, so the pane still handles its own resize.
    if (event->type() == QEvent::Resize)
        followPanes();
    return QWidget::eventFilter(watched, event);
}

void PaneHeaderStrip::followPanes()
{
    // The divider matches the handle, so the right half starts exactly where the right pane
    // starts.
    m_divider->setFixedWidth(m_panes.handleWidth());
    if (m_panes.count() > 0)
        m_localHalf->setFixedWidth(m_panes.widget(0)->width());
}
