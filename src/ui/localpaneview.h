#pragma once

#include "panes/selectionrules.h"
#include "ui/localpanedrops.h"

#include <QWidget>

class AppViewModel;
class ElidedLabel;
class LocalFileListModel;
class LocalPaneViewModel;
class PaneListView;
class PaneTransfer;
class QAction;
class QLineEdit;
class QMenu;
class QToolButton;
class SidebarSection;
struct LocalItem;

// The left-hand pane: the host's folders with history navigation, a sidebar of favourite
// folders and volumes, and a list of the folder shown.
class LocalPaneView : public QWidget
{
    Q_OBJECT

public:
    LocalPaneView(AppViewModel &app, LocalPaneViewModel &vm, PaneTransfer &transfer,
                  QWidget *parent = nullptr);

    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *refreshButton() const { return m_refresh; }
    ElidedLabel *pathLabel() const { return m_path; }
    // The path field that Ctrl+L opens in place of the path label.
    QLineEdit *pathField() const { return m_pathField; }
    SidebarSection *favouritesSection() const { return m_favourites; }
    SidebarSection *volumesSection() const { return m_volumes; }
    PaneListView *list() const { return m_list; }
    LocalFileListModel *listModel() const { return m_model; }
    LocalPaneDrops &drops() { return m_drops; }

    // The pane's commands, each with its keys; the menus offer the same actions.
    QAction *goUpAction() const { return m_goUp; }
    QAction *goBackAction() const { return m_goBack; }
    QAction *goForwardAction() const { return m_goForward; }
    QAction *copyToRightAction() const { return m_copyToRight; }
    QAction *moveToRightAction() const { return m_moveToRight; }
    QAction *renameAction() const { return m_rename; }
    QAction *trashAction() const { return m_trash; }
    QAction *deletePermanentlyAction() const { return m_deletePermanently; }
    QAction *newFolderAction() const { return m_newFolder; }
    QAction *goToFolderAction() const { return m_goToFolder; }

    void fillRowMenu(QMenu &menu, int row);
    void fillBackgroundMenu(QMenu &menu);

    // The text under a dragged row: "5 items" when it is one of several selected items,
    // otherwise its name.
    static QString dragLabel(const LocalItem &item, const QList<LocalItem> &selection);
    // The sidebar label of a volume: its name, or its mount path when it has none.
    static QString volumeLabel(const LocalItem &volume);

public slots:
    void newFolder();
    void renameItem(const LocalItem &item);

private:
    QWidget *buildNavigationBar();
    void createActions();
    void updateActions();
    void editPath();
    void goToTypedPath();
    void stopEditingPath();
    QWidget *buildSidebar();
    void rebuildSidebar();
    void updateNavigation();
    void updateContent();
    void showNewListing();
    void updateSortMark();
    void syncSelectionToView();
    void activateRow(int row);
    void startDrag(int row);

    AppViewModel &m_app;
    LocalPaneViewModel &m_vm;
    PaneTransfer &m_transfer;
    LocalPaneDrops m_drops;
    QToolButton *m_back;
    QToolButton *m_forward;
    QToolButton *m_up;
    QToolButton *m_refresh;
    ElidedLabel *m_path;
    QLineEdit *m_pathField;
    SidebarSection *m_favourites;
    SidebarSection *m_volumes;
    PaneListView *m_list;
    LocalFileListModel *m_model;
    QAction *m_goUp = nullptr;
    QAction *m_goBack = nullptr;
    QAction *m_goForward = nullptr;
    QAction *m_copyToRight = nullptr;
    QAction *m_moveToRight = nullptr;
    QAction *m_rename = nullptr;
    QAction *m_trash = nullptr;
    QAction *m_deletePermanently = nullptr;
    QAction *m_newFolder = nullptr;
    QAction *m_goToFolder = nullptr;
    // The folder the rows shown belong to.
    QString m_listedPath;
};
