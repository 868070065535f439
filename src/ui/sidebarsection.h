/*
 * Declares a titled widget whose rows live in their own inner layout, so they can be cleared and
 * re-added under the heading.
 */
#pragma once

#include <QWidget>

class QVBoxLayout;
class SidebarRow;

// A titled group of sidebar rows.
class SidebarSection : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarSection(const QString &title, QWidget *parent = nullptr);

    void addRow(SidebarRow *row);
    void clearRows();
    QList<SidebarRow *> rows() const;

private:
    QVBoxLayout *m_rows;
};
