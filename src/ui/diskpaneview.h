#pragma once

#include "panes/selectionrules.h"
#include "ui/diskpanedrops.h"

#include <QWidget>

class AppViewModel;
class BreadcrumbBar;
class DiskFileListModel;
class DiskPaneViewModel;
class DropZone;
class PaneListView;
class PaneTransfer;
class QAction;
class QMenu;
class QStackedWidget;
struct GEMDOSEntry;

// The right-hand pane: one directory of the open image with its breadcrumb bar, or an empty
// state inviting to open an image.
class DiskPaneView : public QWidget
{
    Q_OBJECT

public:
    DiskPaneView(AppViewModel &app, DiskPaneViewModel &vm, PaneTransfer &transfer,
                 QWidget *parent = nullptr);

    BreadcrumbBar *breadcrumbBar() const { return m_bar; }
    PaneListView *list() const { return m_list; }
    DiskFileListModel *listModel() const { return m_model; }
    // The page shown: the list, or the empty state while no image is open.
    bool showsEmptyState() const;
    DropZone *emptyState() const { return m_emptyState; }
    DiskPaneDrops &drops() { return m_drops; }

    // The pane's commands, each with its keys; the menus and the bar's buttons do the same.
    QAction *goUpAction() const { return m_goUp; }
    QAction *copyToLeftAction() const { return m_copyToLeft; }
    QAction *moveToLeftAction() const { return m_moveToLeft; }
    QAction *renameAction() const { return m_rename; }
    QAction *deleteAction() const { return m_delete; }
    QAction *newFolderAction() const { return m_newFolder; }

    // The context menus, filled for a row or for the list's background; shown by the pane.
    void fillRowMenu(QMenu &menu, int row);
    void fillBackgroundMenu(QMenu &menu);

public slots:
    // The text prompt, then a new directory in the directory shown. The bar's prompt explains
    // the 8.3 rule, the list menu's does not.
    void newFolder(bool withHint = true);
    void renameEntry(const GEMDOSEntry &entry);
    // Renames the one selected entry, or the current row when it is one of several selected.
    void renameSelected();
    // "Delete 'NAME'?" or "Delete N items?", then removes the selection.
    void confirmDelete();

private:
    QWidget *buildEmptyState();
    void createActions();
    void updateActions();
    void updateContent();
    void syncSelectionToView();
    void updateSortMark();
    void clickRow(int row, selectionrules::ClickModifier modifier);
    void activateRow(int row);
    void startDrag(int row);
    void showErrorIfAny();
    void showNamesChanged(const QString &summary);

    AppViewModel &m_app;
    DiskPaneViewModel &m_vm;
    PaneTransfer &m_transfer;
    DiskPaneDrops m_drops;
    BreadcrumbBar *m_bar;
    QStackedWidget *m_pages;
    PaneListView *m_list;
    DiskFileListModel *m_model;
    DropZone *m_emptyState;
    bool m_showingError = false;
    QAction *m_goUp = nullptr;
    QAction *m_copyToLeft = nullptr;
    QAction *m_moveToLeft = nullptr;
    QAction *m_rename = nullptr;
    QAction *m_delete = nullptr;
    QAction *m_newFolder = nullptr;
};
