#pragma once

#include <QWidget>

class AppViewModel;
class DiskPaneViewModel;
class QHBoxLayout;
class QScrollArea;
class QToolButton;

// The image pane's top bar: up, the trail from the root to the directory shown, and the
// buttons for a new folder, delete, rename and refresh.
class BreadcrumbBar : public QWidget
{
    Q_OBJECT

public:
    BreadcrumbBar(AppViewModel &app, DiskPaneViewModel &vm, QWidget *parent = nullptr);

    QToolButton *upButton() const { return m_up; }
    QToolButton *newFolderButton() const { return m_newFolder; }
    QToolButton *deleteButton() const { return m_delete; }
    QToolButton *renameButton() const { return m_rename; }
    QToolButton *refreshButton() const { return m_refresh; }
    // The trail's buttons, root first.
    QList<QToolButton *> trailButtons() const;

signals:
    void newFolderRequested();
    void deleteRequested();
    void renameRequested();

private:
    void rebuildTrail();
    void updateEnabled();

    AppViewModel &m_app;
    DiskPaneViewModel &m_vm;
    QToolButton *m_up;
    QScrollArea *m_trailArea;
    QWidget *m_trail;
    QHBoxLayout *m_trailLayout;
    QToolButton *m_newFolder;
    QToolButton *m_delete;
    QToolButton *m_rename;
    QToolButton *m_refresh;
};
