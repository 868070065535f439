/*
 * Sets up a square, icon-only button, 24 scaled units wide with a 16-unit icon, whose tooltip also
 * serves as its accessible name.
 */
#include "ui/toolbariconbutton.h"

#include "ui/iconprovider.h"
#include "ui/uistyle.h"

ToolbarIconButton::ToolbarIconButton(const QString &icon, const QString &tooltip, QWidget *parent)
    : QToolButton(parent)
{
    setIcon(IconProvider::icon(icon));
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(UiStyle::scaled(16), UiStyle::scaled(16)));
    setFixedSize(UiStyle::scaled(24), UiStyle::scaled(24));
    // Focus comes by Tab only; a click leaves focus where it was.
    setFocusPolicy(Qt::TabFocus);
}
