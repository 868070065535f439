/*
 * Builds a flat sidebar button with a small scaled icon beside its label, and restyles it through
 * a stylesheet whenever its selection flag changes. Selection changes only the colours: while
 * selected it has an accent background with white text; otherwise it is transparent and shows the
 * faint fill on hover.
 */
#include "ui/sidebarrow.h"

#include "ui/iconprovider.h"
#include "ui/uistyle.h"

SidebarRow::SidebarRow(const QString &icon, const QString &label, QWidget *parent)
    : QToolButton(parent)
{
    // The label goes through literal, so an "&" in a name is shown rather than marking a shortcut;
    // the tooltip takes the raw text.
    setText(UiStyle::literal(label));
    setToolTip(label);
    setIcon(IconProvider::icon(icon));
    setIconSize(QSize(UiStyle::scaled(14), UiStyle::scaled(14)));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setFont(UiStyle::font(12));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Applies the unselected stylesheet at once; the member default alone would leave the button
    // without these colours.
    setSelected(false);
}

void SidebarRow::setSelected(bool selected)
{
    m_selected = selected;
    const QString background =
        selected ? UiStyle::color(UiStyle::Role::accent).name() : QStringLiteral("transparent");
    // A selected row keeps its accent colour on hover. The fill colour needs HexArgb, because
    // plain name() would drop its faint alpha.
    const QString hover =
        selected ? background : UiStyle::color(UiStyle::Role::fill).name(QColor::HexArgb);
    const QString text =
        selected ? QStringLiteral("white") : UiStyle::color(UiStyle::Role::primary).name();
    setStyleSheet(QString("QToolButton { background: %1; color: %2; border: none;"
                          " border-radius: 5px; padding: 4px 10px; }"
                          "QToolButton:hover { background: %3; }")
                      .arg(background, text, hover));
}
