/*
 * Sets up a text-under-icon toolbar button whose label doubles as its tooltip and accessible name;
 * the icon, font and minimum width are all scaled to the application font.
 */
#include "ui/toolbarbutton.h"

#include "ui/iconprovider.h"
#include "ui/uistyle.h"

ToolbarButton::ToolbarButton(const QString &icon, const QString &label, QWidget *parent)
    : QToolButton(parent)
{
    setIcon(IconProvider::icon(icon));
    setText(label);
    setToolTip(label);
    setAccessibleName(label);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(UiStyle::scaled(18), UiStyle::scaled(18)));
    setFont(UiStyle::font(10));
    setMinimumWidth(UiStyle::scaled(44));
    // Tab focus only, so a click does not pull keyboard focus away from the widget that had it.
    setFocusPolicy(Qt::TabFocus);
}
