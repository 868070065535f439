#pragma once

#include <QToolButton>

// A frameless icon-only button with a tooltip.
class ToolbarIconButton : public QToolButton
{
    Q_OBJECT

public:
    ToolbarIconButton(const QString &icon, const QString &tooltip, QWidget *parent = nullptr);
};
