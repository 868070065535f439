/*
 * Builds the image pane and keeps it in step with AppViewModel, DiskPaneViewModel and
 * PaneTransfer. A stacked widget shows either the entry list or a drop-zone empty state, depending
 * on whether a disk is open. Rows, selection, sort mark and the enabled state of actions are
 * refreshed from view-model signals. Clicks, drags, menu choices and bar buttons go back to the
 * view model or the transfer. Drops on both pages go through one DiskPaneDrops, given a target
 * built from the row under the pointer.
 */
#include "ui/diskpaneview.h"

#include "app/appviewmodel.h"
#include "app/prompts.h"
#include "panes/diskentrydisplay.h"
#include "panes/diskpaneviewmodel.h"
#include "panes/panetransfer.h"
#include "ui/alert.h"
#include "ui/breadcrumbbar.h"
#include "ui/diskfilelistmodel.h"
#include "ui/dragcard.h"
#include "ui/dragpayload.h"
#include "ui/dropzone.h"
#include "ui/iconprovider.h"
#include "ui/paneactions.h"
#include "ui/panelistview.h"
#include "ui/uistyle.h"

#include <QAction>
#include <QDrag>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// m_emptyState is assigned only in buildEmptyState, which the constructor calls before its first
// updateContent.
DiskPaneView::DiskPaneView(AppViewModel &app, DiskPaneViewModel &vm, PaneTransfer &transfer,
                           QWidget *parent)
    : QWidget(parent), m_app(app), m_vm(vm), m_transfer(transfer), m_drops(app, vm, transfer),
      m_bar(new BreadcrumbBar(app, vm)), m_pages(new QStackedWidget), m_list(new PaneListView),
      m_model(new DiskFileListModel(vm, this)), m_emptyState(nullptr)
{
    UiStyle::setBackground(this, UiStyle::Role::windowBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(UiStyle::separator(Qt::Horizontal));
    // Stretch factor 1 gives the pages all spare height, while the bar and separator keep their
    // own size.
    layout->addWidget(m_pages, 1);

    m_list->setModel(m_model);
    m_list->setAccessibleName(tr("Disk image entries"));
    m_list->header()->setAccessibleName(tr("Disk image columns"));
    m_list->setPlaceholderText(tr("Directory is empty"));
    QColor outline = UiStyle::color(UiStyle::Role::accent);
    outline.setAlphaF(0.5);
    m_list->setBackgroundOutline(outline, 0);
    m_list->setFixedColumnWidths({38, 76, 110});
    // A header click only asks the view model to sort; the header mark moves later, when
    // sortChanged reaches updateSortMark.
    connect(m_list->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { m_vm.setSort(DiskFileListModel::sortColumn(column)); });

    m_pages->addWidget(m_list);
    m_pages->addWidget(buildEmptyState());

    // A negative row, meaning the pointer is over no row, gives the default target: Kind::list
    // with cluster 0, which is the directory shown.
    const auto target = [this](int row) {
        return row >= 0 ? DiskDropTarget::forRow(m_model->at(row)) : DiskDropTarget{};
    };
    m_list->setDropHandlers([this, target](const QMimeData &mime,
                                           int row) { return m_drops.canDrop(mime, target(row)); },
                            [this, target](const QMimeData &mime, int row) {
                                return m_drops.drop(mime, target(row));
                            });

    connect(m_list, &PaneListView::rowClicked, this, &DiskPaneView::clickRow);
    connect(m_list, &PaneListView::rowActivated, this, &DiskPaneView::activateRow);
    connect(m_list, &PaneListView::rowDragStarted, this, &DiskPaneView::startDrag);
    m_list->setMenuFillers([this](QMenu &menu, int row) { fillRowMenu(menu, row); },
                           [this](QMenu &menu) { fillBackgroundMenu(menu); });
    // The user's selection in the view is copied into the view model; selectedEntriesChanged then
    // writes the model's selection back through syncSelectionToView.
    connect(m_list, &PaneListView::selectionEdited, this, [this] {
        m_vm.setSelectedEntries(m_model->rowsAt(m_list->selectionModel()->selectedRows()));
    });

    // The bar's button prompts with the 8.3 hint; the New Folder action, from its key or the menu,
    // prompts without it.
    connect(m_bar, &BreadcrumbBar::newFolderRequested, this, [this] { newFolder(true); });
    connect(m_bar, &BreadcrumbBar::deleteRequested, this, &DiskPaneView::confirmDelete);
    connect(m_bar, &BreadcrumbBar::renameRequested, this, &DiskPaneView::renameSelected);

    // updateContent runs whenever any of its inputs changes: a disk opens or closes, loading
    // starts or stops, or the transfer's busy state changes.
    connect(&m_app, &AppViewModel::diskChanged, this, &DiskPaneView::updateContent);
    connect(&m_vm, &DiskPaneViewModel::isLoadingChanged, this, &DiskPaneView::updateContent);
    connect(&m_transfer, &PaneTransfer::isBusyChanged, this, &DiskPaneView::updateContent);
    // New entries both refresh the page and reapply the view model's selection to the new rows.
    connect(&m_vm, &DiskPaneViewModel::entriesChanged, this, [this] {
        updateContent();
        syncSelectionToView();
    });
    connect(&m_vm, &DiskPaneViewModel::selectedEntriesChanged, this, [this] {
        syncSelectionToView();
        updateActions();
    });
    connect(&m_app, &AppViewModel::diskChanged, this, &DiskPaneView::updateActions);
    connect(&m_vm, &DiskPaneViewModel::breadcrumbsChanged, this, &DiskPaneView::updateActions);
    connect(&m_vm, &DiskPaneViewModel::sortChanged, this, &DiskPaneView::updateSortMark);
    // Queued: the alert waits for the user, the model's signal must not.
    connect(&m_vm, &DiskPaneViewModel::errorMessageChanged, this, &DiskPaneView::showErrorIfAny,
            Qt::QueuedConnection);
    // The summary of changed names is queued the same way, so its alert also waits until the
    // signal has returned.
    connect(&m_transfer, &PaneTransfer::namesChanged, this, &DiskPaneView::showNamesChanged,
            Qt::QueuedConnection);
    // Must run before any updateActions call, because updateActions dereferences the action
    // pointers, which start as null.
    createActions();
    updateContent();
    updateSortMark();
}

void DiskPaneView::createActions()
{
    using paneactions::make;
    m_goUp = make(m_list, "go-up", tr("Up"), {Qt::Key_Backspace, Qt::ALT | Qt::Key_Up});
    m_copyToLeft = make(m_list, "edit-copy", tr("Copy to Left"), {Qt::Key_F5});
    m_moveToLeft = make(m_list, "go-previous", tr("Move to Left"), {Qt::Key_F6});
    m_rename = make(m_list, "edit-rename", tr("Rename"), {Qt::Key_F2});
    // Both keys ask first: entries leave the image for good, there is no Trash here.
    QList<QKeySequence> deleteKeys = QKeySequence::keyBindings(QKeySequence::Delete);
    deleteKeys << QKeySequence(Qt::SHIFT | Qt::Key_Delete);
    m_delete = make(m_list, "edit-delete", tr("Delete"), deleteKeys);
    m_newFolder = make(m_list, "folder-new", tr("New Folder"), {Qt::Key_F7});

    connect(m_goUp, &QAction::triggered, &m_vm, &DiskPaneViewModel::goUp);
    // Copy and move read the selection at the moment they are triggered.
    connect(m_copyToLeft, &QAction::triggered, this,
            [this] { m_transfer.copyToLeft(m_vm.selectedEntries()); });
    connect(m_moveToLeft, &QAction::triggered, this,
            [this] { m_transfer.moveToLeft(m_vm.selectedEntries()); });
    connect(m_rename, &QAction::triggered, this, &DiskPaneView::renameSelected);
    connect(m_delete, &QAction::triggered, this, &DiskPaneView::confirmDelete);
    connect(m_newFolder, &QAction::triggered, this, [this] { newFolder(false); });

    // The bar's tooltips show the action text with the shortcut of the matching action made above.
    m_bar->upButton()->setToolTip(paneactions::withShortcut(tr("Up"), m_goUp));
    m_bar->newFolderButton()->setToolTip(paneactions::withShortcut(tr("New Folder"), m_newFolder));
    m_bar->deleteButton()->setToolTip(paneactions::withShortcut(tr("Delete"), m_delete));
    m_bar->renameButton()->setToolTip(paneactions::withShortcut(tr("Rename"), m_rename));
    updateActions();
}

void DiskPaneView::updateActions()
{
    // Entry commands need an open disk and at least one selected entry. New Folder needs only the
    // disk, and Up depends only on canGoUp.
    const bool hasDisk = m_app.hasDisk();
    const qsizetype selected = m_vm.selectedEntries().size();
    m_goUp->setEnabled(m_vm.canGoUp());
    m_copyToLeft->setEnabled(hasDisk && selected > 0);
    m_moveToLeft->setEnabled(hasDisk && selected > 0);
    m_rename->setEnabled(hasDisk && selected > 0);
    m_delete->setEnabled(hasDisk && selected > 0);
    m_newFolder->setEnabled(hasDisk);
}

QWidget *DiskPaneView::buildEmptyState()
{
    m_emptyState = new DropZone;
    m_emptyState->setObjectName("diskEmptyState");
    // The whole empty page is one drop target of kind emptyState, wherever the pointer is over it.
    m_emptyState->setDropHandlers(
        [this](const QMimeData &mime) {
            return m_drops.canDrop(mime, {DiskDropTarget::Kind::emptyState});
        },
        [this](const QMimeData &mime) {
            return m_drops.drop(mime, {DiskDropTarget::Kind::emptyState});
        });

    auto *icon = new QLabel;
    const int size = UiStyle::scaled(52);
    // Drawn as a disabled icon: the faded look stands for the tertiary colour.
    icon->setPixmap(IconProvider::icon("media-floppy").pixmap(size, QIcon::Disabled));
    auto *title = new QLabel(tr("No disk image open"));
    title->setFont(UiStyle::font(UiStyle::Text::title3));
    UiStyle::setTextRole(title, UiStyle::Role::secondary);
    auto *hint =
        new QLabel(tr("Use New or Open to load a disk image,\nor drag an .st / .msa file here."));
    hint->setFont(UiStyle::font(UiStyle::Text::callout));
    hint->setAlignment(Qt::AlignCenter);
    UiStyle::setTextRole(hint, UiStyle::Role::tertiary);

    auto *column = new QVBoxLayout(m_emptyState);
    column->setSpacing(16);
    column->addStretch();
    column->addWidget(icon, 0, Qt::AlignCenter);
    column->addWidget(title, 0, Qt::AlignCenter);
    column->addWidget(hint, 0, Qt::AlignCenter);
    column->addStretch();
    return m_emptyState;
}

bool DiskPaneView::showsEmptyState() const
{
    // True only while the stack shows the empty-state widget, which updateContent chooses while no
    // disk is open.
    return m_pages->currentWidget() == m_emptyState;
}

void DiskPaneView::updateContent()
{
    // The static_cast gives both branches of the conditional the common type QWidget*.
    m_pages->setCurrentWidget(m_app.hasDisk() ? static_cast<QWidget *>(m_list) : m_emptyState);
    // Passes whether loading or a transfer is under way, and whether the directory has no entries.
    m_list->showListing(m_vm.isLoading() || m_transfer.isBusy(), m_vm.entries().isEmpty());
}

void DiskPaneView::syncSelectionToView()
{
    // Selects in the view each row whose entry id the view model marks as selected.
    m_list->selectRows(m_model->selectionWhere(
        [this](const GEMDOSEntry &entry) { return m_vm.isSelected(entry.id); }));
}

void DiskPaneView::updateSortMark()
{
    // Qt draws descending order as an up arrow; the mark points up while ascending.
    m_list->header()->setSortIndicatorShown(true);
    // Example: sorting by size ascending puts the mark on the Size column with
    // Qt::DescendingOrder, which Qt draws as an up arrow.
    m_list->header()->setSortIndicator(DiskFileListModel::column(m_vm.sortColumn()),
                                       m_vm.sortAscending() ? Qt::DescendingOrder
                                                            : Qt::AscendingOrder);
}

void DiskPaneView::clickRow(int row, selectionrules::ClickModifier modifier)
{
    // Rows at or past the model's end are dropped before at() is used.
    if (row >= m_model->rowCount())
        return;
    m_vm.clickEntry(m_model->at(row), modifier);
}

void DiskPaneView::activateRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const GEMDOSEntry entry = m_model->at(row);
    // Only directories open; activating a file row does nothing.
    if (entry.isDirectory())
        m_vm.openDirectory(entry);
}

void DiskPaneView::startDrag(int row)
{
    if (row >= m_model->rowCount())
        return;
    const GEMDOSEntry entry = m_model->at(row);
    // The drag is parented to the pane; exec blocks until the drop ends and offers copy or move,
    // with copy as the default.
    auto *drag = new QDrag(this);
    // The payload pairs the entry id, which DiskPaneDrops looks for, with the result of
    // PaneTransfer::prepareDragCopy.
    drag->setMimeData(DragPayload::forDiskEntry(entry.id, m_transfer.prepareDragCopy(entry)));
    // Example: dragging a selected row while 3 entries are selected labels the card "3 items";
    // dragging an unselected row shows that row's own name.
    const QString label =
        dragcard::label(diskentrydisplay::displayName(entry), m_vm.isSelected(entry.id),
                        m_vm.selectedEntries().size());
    drag->setPixmap(
        dragcard::pixmap(IconProvider::icon(diskentrydisplay::iconName(entry)), label));
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void DiskPaneView::fillRowMenu(QMenu &menu, int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const GEMDOSEntry entry = m_model->at(row);
    // The menu acts on what it was opened on: the selection, or that row alone.
    if (!m_vm.isSelected(entry.id))
        m_vm.setSelectedEntries({entry});
    // NoUpdate moves the current row without changing the selection just set; renameSelected uses
    // the current row when several entries are selected.
    m_list->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                              QItemSelectionModel::NoUpdate);
    menu.addActions({m_copyToLeft, m_moveToLeft});
    menu.addSeparator();
    menu.addActions({m_rename, m_delete});
}

void DiskPaneView::fillBackgroundMenu(QMenu &menu)
{
    // With no disk, the background menu gets no entries.
    if (!m_app.hasDisk())
        return;
    menu.addAction(m_newFolder);
}

void DiskPaneView::newFolder(bool withHint)
{
    // The field is prefilled with NEWDIR; a cancelled prompt returns no name, and nothing is
    // created.
    const auto name = m_app.prompts().askText(
        {tr("New Folder"),
         withHint ? tr("Folder name (max. 8 characters, GEMDOS 8.3 format)") : "", "NEWDIR", "",
         tr("Create")});
    // The filesystem is checked after the prompt returns, so nothing is created once the image no
    // longer has one.
    if (name && m_app.filesystem())
        m_vm.createDirectory(*name);
}

void DiskPaneView::renameEntry(const GEMDOSEntry &entry)
{
    const QString current = diskentrydisplay::displayName(entry);
    const auto name = m_app.prompts().askText({tr("Rename"), "", current, current, tr("Rename")});
    if (name && m_app.filesystem())
        m_vm.rename(entry, *name);
}

void DiskPaneView::renameSelected()
{
    const QList<GEMDOSEntry> &selected = m_vm.selectedEntries();
    // With exactly one entry selected, that entry is renamed whatever the current row. With
    // several, only the current row can be renamed, and only if it is among them. With none
    // selected, nothing happens.
    if (selected.size() == 1) {
        renameEntry(selected.constFirst());
        return;
    }
    const QModelIndex current = m_list->currentIndex();
    if (current.isValid() && current.row() < m_model->rowCount() &&
        m_vm.isSelected(m_model->at(current.row()).id))
        renameEntry(m_model->at(current.row()));
}

void DiskPaneView::confirmDelete()
{
    const QList<GEMDOSEntry> selected = m_vm.selectedEntries();
    if (selected.isEmpty())
        return;
    QList<prompttexts::DeletedItem> items;
    // Each entry becomes its display name plus the filesInside count for the alert text; only
    // result 0 goes on to delete.
    for (const GEMDOSEntry &entry : selected)
        items.append({diskentrydisplay::displayName(entry), m_vm.filesInside(entry)});
    if (Alert::run(Alert::Style::warning, prompttexts::deleteItems(items)) == 0)
        m_vm.deleteSelected();
}

void DiskPaneView::showNamesChanged(const QString &summary)
{
    // The first line says what the others list.
    const qsizetype end = summary.indexOf(u'\n');
    Alert::run(Alert::Style::informational, summary.left(end),
               end < 0 ? QString() : summary.mid(end + 1), {{tr("OK")}});
}

void DiskPaneView::showErrorIfAny()
{
    // m_showingError stops a second alert from opening while one is shown. The message is cleared
    // only after the user dismisses the alert, so the errorMessageChanged that the clearing emits
    // finds it empty and returns.
    if (m_showingError || m_vm.errorMessage().isEmpty())
        return;
    m_showingError = true;
    Alert::run(Alert::Style::warning, m_vm.errorMessage(), QString(), {{tr("OK")}});
    m_showingError = false;
    m_vm.setErrorMessage(QString());
}
