#pragma once

#include <QToolBar>

class AppViewModel;
class QLabel;
class QToolButton;

// The window's toolbar: the program's name, New, Open, Save, Save As, the recent files and
// the unsaved-changes marker.
class MainToolbar : public QToolBar
{
    Q_OBJECT

public:
    explicit MainToolbar(AppViewModel &app, QWidget *parent = nullptr);

    QToolButton *newButton() const { return m_new; }
    QToolButton *openButton() const { return m_open; }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *saveAsButton() const { return m_saveAs; }
    QToolButton *recentButton() const { return m_recent; }
    QLabel *unsavedMarker() const { return m_unsaved; }
    // Whether the toolbar shows the item (hidden items keep their widgets).
    bool isShown(QWidget *item) const;

signals:
    void newRequested();
    void openRequested();
    void saveRequested();
    void saveAsRequested();

private:
    QWidget *buildTitleGroup();
    void rebuildRecentMenu();
    void updateState();

    AppViewModel &m_app;
    QToolButton *m_new;
    QToolButton *m_open;
    QToolButton *m_save;
    QToolButton *m_saveAs;
    QToolButton *m_recent;
    QAction *m_recentAction;
    QLabel *m_unsaved;
    QAction *m_unsavedAction;
};
