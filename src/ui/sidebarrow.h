#pragma once

#include <QToolButton>

// One entry of the local pane's sidebar: icon and label on a rounded accent-coloured
// background while selected.
class SidebarRow : public QToolButton
{
    Q_OBJECT

public:
    SidebarRow(const QString &icon, const QString &label, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

private:
    bool m_selected = false;
};
