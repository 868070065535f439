#pragma once

#include <QToolButton>

// A frameless toolbar button: icon above a small label, the label doubling as tooltip.
class ToolbarButton : public QToolButton
{
    Q_OBJECT

public:
    ToolbarButton(const QString &icon, const QString &label, QWidget *parent = nullptr);
};
