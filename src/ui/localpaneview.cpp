/*
 * Builds the local file pane: a navigation bar with history buttons and an editable path, a
 * sidebar of favourites and volumes, and the file list. User input goes to the pane view model or
 * the transfer object, and the view model's signals come back to refresh the buttons, sidebar,
 * list content, selection and enabled actions. Selection flows both ways: list edits are written
 * into the view model, and its selection changes are copied back to the list. The constructor
 * wires everything and then runs each update once, so the widgets match the view model before any
 * signal.
 */
#include "ui/localpaneview.h"

#include "app/appviewmodel.h"
#include "app/prompts.h"
#include "app/prompttexts.h"
#include "panes/localpaneviewmodel.h"
#include "panes/panetransfer.h"
#include "ui/dragcard.h"
#include "ui/dragpayload.h"
#include "ui/elidedlabel.h"
#include "ui/iconprovider.h"
#include "ui/localfilelistmodel.h"
#include "ui/paneactions.h"
#include "ui/panelistview.h"
#include "ui/sidebarrow.h"
#include "ui/sidebarsection.h"
#include "ui/toolbariconbutton.h"
#include "ui/uistyle.h"

#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Paths of the given items, in order, for handing a selection to the transfer.
QStringList pathsOf(const QList<LocalItem> &items)
{
    QStringList paths;
    for (const LocalItem &item : items)
        paths << item.path;
    return paths;
}
} // namespace

LocalPaneView::LocalPaneView(AppViewModel &app, LocalPaneViewModel &vm, PaneTransfer &transfer,
                             QWidget *parent)
    : QWidget(parent), m_app(app), m_vm(vm), m_transfer(transfer), m_drops(transfer),
      m_back(new ToolbarIconButton("go-previous", QString())),
      m_forward(new ToolbarIconButton("go-next", QString())),
      m_up(new ToolbarIconButton("go-up", QString())),
      m_refresh(new ToolbarIconButton("view-refresh", QString())),
      m_path(new ElidedLabel(Qt::ElideMiddle)), m_pathField(new QLineEdit),
      m_favourites(new SidebarSection(tr("FAVORITES"))),
      m_volumes(new SidebarSection(tr("VOLUMES"))), m_list(new PaneListView),
      m_model(new LocalFileListModel(vm, this))
{
    UiStyle::setBackground(this, UiStyle::Role::windowBackground);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildSidebar());
    body->addWidget(UiStyle::separator(Qt::Vertical));
    body->addWidget(m_list, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildNavigationBar());
    layout->addWidget(UiStyle::separator(Qt::Horizontal));
    layout->addLayout(body, 1);

    m_list->setModel(m_model);
    m_list->setAccessibleName(tr("Local files"));
    m_list->header()->setAccessibleName(tr("Local file columns"));
    m_list->setBackgroundOutline(QColor(10, 132, 255, 204), 4);
    m_list->setFixedColumnWidths({70, 110});
    // A header click only picks the sort column; the view model's sortChanged then redraws the
    // mark through updateSortMark.
    connect(m_list->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { m_vm.setSort(LocalFileListModel::sortColumn(column)); });

    // The row argument is ignored: a drop lands in the folder shown, whatever row it falls on.
    m_list->setDropHandlers([this](const QMimeData &mime, int) { return m_drops.canDrop(mime); },
                            [this](const QMimeData &mime, int) { return m_drops.drop(mime); });
    connect(m_list, &PaneListView::rowClicked, this,
            [this](int row, selectionrules::ClickModifier modifier) {
                // Rows past the model's end are ignored before the item is fetched.
                if (row < m_model->rowCount())
                    m_vm.clickItem(m_model->at(row), modifier);
            });
    connect(m_list, &PaneListView::rowActivated, this, &LocalPaneView::activateRow);
    connect(m_list, &PaneListView::rowDragStarted, this, &LocalPaneView::startDrag);
    m_list->setMenuFillers([this](QMenu &menu, int row) { fillRowMenu(menu, row); },
                           [this](QMenu &menu) { fillBackgroundMenu(menu); });
    // Edits of the list's selection are pushed to the view model; its selectedItemsChanged then
    // calls syncSelectionToView, which lays the same selection back on the list.
    connect(m_list, &PaneListView::selectionEdited, this, [this] {
        m_vm.setSelectedItems(m_model->rowsAt(m_list->selectionModel()->selectedRows()));
    });
    // The actions are made after the list exists because they are created on it.
    createActions();

    // A change of folder closes the path field without navigating, refreshes the bar and re-marks
    // the sidebar entries that match.
    connect(&m_vm, &LocalPaneViewModel::currentPathChanged, this, [this] {
        stopEditingPath();
        updateNavigation();
        rebuildSidebar();
    });
    connect(&m_vm, &LocalPaneViewModel::historyChanged, this, &LocalPaneView::updateNavigation);
    connect(&m_vm, &LocalPaneViewModel::isLoadingChanged, this, &LocalPaneView::updateContent);
    // A new listing also restores the selection and the scroll position, which a plain content
    // update does not.
    connect(&m_vm, &LocalPaneViewModel::itemsChanged, this, &LocalPaneView::showNewListing);
    connect(&m_vm, &LocalPaneViewModel::errorMessageChanged, this, &LocalPaneView::updateContent);
    connect(&m_vm, &LocalPaneViewModel::selectedItemsChanged, this, [this] {
        syncSelectionToView();
        updateActions();
    });
    connect(&m_vm, &LocalPaneViewModel::sortChanged, this, &LocalPaneView::updateSortMark);
    // Copy and Move depend on whether a disk is open, so a disk change re-evaluates them.
    connect(&m_app, &AppViewModel::diskChanged, this, &LocalPaneView::updateActions);

    // Run once so the widgets match the view model's state before its first signal.
    updateNavigation();
    rebuildSidebar();
    updateContent();
    updateSortMark();
    updateActions();
}

void LocalPaneView::createActions()
{
    using paneactions::make;
    // Backspace goes up, as in the desktop's file managers, not back as some themes have it.
    m_goUp = make(m_list, "go-up", tr("Up"), {Qt::Key_Backspace, Qt::ALT | Qt::Key_Up});
    m_goBack = make(m_list, "go-previous", tr("Back"), {Qt::ALT | Qt::Key_Left});
    m_goForward = make(m_list, "go-next", tr("Forward"), {Qt::ALT | Qt::Key_Right});
    m_copyToRight = make(m_list, "edit-copy", tr("Copy to Right"), {Qt::Key_F5});
    m_moveToRight = make(m_list, "go-next", tr("Move to Right"), {Qt::Key_F6});
    m_rename = make(m_list, "edit-rename", tr("Rename"), {Qt::Key_F2});
    // The platform's standard Delete bindings go to deleteItems; Shift+Delete goes to the
    // permanent variant.
    m_trash =
        make(m_list, "user-trash", tr("Delete"), QKeySequence::keyBindings(QKeySequence::Delete));
    m_deletePermanently =
        make(m_list, "edit-delete", tr("Delete Permanently"), {Qt::SHIFT | Qt::Key_Delete});
    m_newFolder = make(m_list, "folder-new", tr("New Folder"), {Qt::Key_F7});
    // Wherever the focus is in the window: the field is where the typing goes.
    m_goToFolder = make(this, "document-open-folder", tr("Go to Folder"), {Qt::CTRL | Qt::Key_L});
    m_goToFolder->setShortcutContext(Qt::WindowShortcut);

    connect(m_goUp, &QAction::triggered, &m_vm, &LocalPaneViewModel::goUp);
    connect(m_goBack, &QAction::triggered, &m_vm, &LocalPaneViewModel::goBack);
    connect(m_goForward, &QAction::triggered, &m_vm, &LocalPaneViewModel::goForward);
    // Copy and Move take the view model's selection at trigger time; fillRowMenu makes that
    // selection match the row a menu was opened on.
    connect(m_copyToRight, &QAction::triggered, this,
            [this] { m_transfer.copyToRight(pathsOf(m_vm.selectedItems())); });
    connect(m_moveToRight, &QAction::triggered, this,
            [this] { m_transfer.moveToRight(pathsOf(m_vm.selectedItems())); });
    // Rename acts only on a single selection and does nothing with more or none, matching
    // updateActions, which disables it then.
    connect(m_rename, &QAction::triggered, this, [this] {
        if (m_vm.selectedItems().size() == 1)
            renameItem(m_vm.selectedItems().constFirst());
    });
    connect(m_trash, &QAction::triggered, this,
            [this] { m_vm.deleteItems(m_vm.selectedItems()); });
    connect(m_deletePermanently, &QAction::triggered, this,
            [this] { m_vm.deleteItemsPermanently(m_vm.selectedItems()); });
    connect(m_newFolder, &QAction::triggered, this, &LocalPaneView::newFolder);
    connect(m_goToFolder, &QAction::triggered, this, &LocalPaneView::editPath);

    // The buttons' tooltips name the shortcuts of the matching actions, though the clicks are
    // wired straight to the view model.
    m_back->setToolTip(paneactions::withShortcut(tr("Back"), m_goBack));
    m_forward->setToolTip(paneactions::withShortcut(tr("Forward"), m_goForward));
    m_up->setToolTip(paneactions::withShortcut(tr("Up"), m_goUp));
    m_path->setToolTip(paneactions::withShortcut(tr("Go to Folder"), m_goToFolder));
}

void LocalPaneView::updateActions()
{
    const qsizetype selected = m_vm.selectedItems().size();
    // Copying needs an open disk to copy into and at least one selected item.
    m_copyToRight->setEnabled(m_app.hasDisk() && selected > 0);
    // The host items would go into an image that cannot be saved where it came from.
    m_moveToRight->setEnabled(m_app.hasDisk() && !m_app.isReadOnlySource() && selected > 0);
    // Rename needs exactly one item; the delete actions need any.
    m_rename->setEnabled(selected == 1);
    m_trash->setEnabled(selected > 0);
    m_deletePermanently->setEnabled(selected > 0);
}

// Swaps the path label for the editable field, filled with the current folder and fully selected
// so that typing replaces it.
void LocalPaneView::editPath()
{
    m_pathField->setText(m_vm.currentPath());
    m_path->hide();
    m_pathField->show();
    m_pathField->setFocus(Qt::ShortcutFocusReason);
    m_pathField->selectAll();
}

void LocalPaneView::goToTypedPath()
{
    // A lone ~ or a leading ~/ becomes the home folder, e.g. '~/Music' becomes home + '/Music';
    // '~user' is left as typed.
    QString typed = m_pathField->text().trimmed();
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
        typed = QDir::homePath() + typed.mid(1);
    // A relative entry is resolved against the current folder, e.g. 'docs' in /home/a gives
    // /home/a/docs; an absolute one is taken as is.
    const QFileInfo folder(QDir(m_vm.currentPath()).filePath(typed));
    // On an error the field stays open with the typed text so it can be corrected; an empty entry
    // counts as missing.
    if (typed.isEmpty() || !folder.exists()) {
        m_app.reportError(tr("The folder '%1' does not exist.").arg(typed));
        return;
    }
    if (!folder.isDir()) {
        m_app.reportError(tr("'%1' is not a folder.").arg(typed));
        return;
    }
    // stopEditingPath returns early once the field is hidden, so the later call from the
    // currentPathChanged handler has nothing left to do.
    stopEditingPath();
    m_vm.navigateTo(folder.absoluteFilePath(), true);
    // Focus returns to the list so keyboard navigation continues there.
    m_list->setFocus(Qt::OtherFocusReason);
}

void LocalPaneView::stopEditingPath()
{
    // Returning early when the field is hidden lets this run on every folder change.
    if (!m_pathField->isVisible())
        return;
    m_pathField->hide();
    m_path->show();
}

QWidget *LocalPaneView::buildNavigationBar()
{
    auto *bar = new QWidget;
    UiStyle::setBackground(bar, UiStyle::Role::barBackground);
    m_back->setAccessibleName(tr("Back"));
    m_forward->setAccessibleName(tr("Forward"));
    m_up->setAccessibleName(tr("Up"));
    m_refresh->setAccessibleName(tr("Refresh"));
    m_path->setFont(UiStyle::monospaced(11));
    m_path->setTextColor(UiStyle::color(UiStyle::Role::secondary));

    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    row->addWidget(m_back);
    row->addWidget(m_forward);
    row->addWidget(m_up);
    row->addWidget(UiStyle::separator(Qt::Vertical, 14));
    // The label and the field take the same stretch, and only one of them is visible at a time.
    row->addWidget(m_path, 1);
    row->addWidget(m_pathField, 1);
    row->addWidget(m_refresh);
    m_pathField->hide();
    m_pathField->setFont(UiStyle::monospaced(11));
    m_pathField->setAccessibleName(tr("Folder path"));
    m_path->setAccessibleName(tr("Folder path"));
    connect(m_pathField, &QLineEdit::returnPressed, this, &LocalPaneView::goToTypedPath);
    // The platform's Cancel key, only while the field has focus, abandons the edit without
    // navigating and returns focus to the list.
    auto *cancel = new QShortcut(QKeySequence::Cancel, m_pathField);
    cancel->setContext(Qt::WidgetShortcut);
    connect(cancel, &QShortcut::activated, this, [this] {
        stopEditingPath();
        m_list->setFocus(Qt::OtherFocusReason);
    });

    // The buttons call the same view-model slots as the matching actions, so a click and a
    // shortcut behave alike.
    connect(m_back, &QToolButton::clicked, &m_vm, &LocalPaneViewModel::goBack);
    connect(m_forward, &QToolButton::clicked, &m_vm, &LocalPaneViewModel::goForward);
    connect(m_up, &QToolButton::clicked, &m_vm, &LocalPaneViewModel::goUp);
    connect(m_refresh, &QToolButton::clicked, &m_vm, &LocalPaneViewModel::refresh);
    return bar;
}

QWidget *LocalPaneView::buildSidebar()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 0, 4, 8);
    column->setSpacing(0);
    column->addWidget(m_favourites);
    column->addSpacing(6);
    column->addWidget(UiStyle::separator(Qt::Horizontal));
    column->addWidget(m_volumes);
    column->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The sidebar has a fixed width and no horizontal scroll bar; only vertical scrolling appears
    // when favourites and volumes overflow.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(UiStyle::scaled(140));
    UiStyle::setBackground(scroll->viewport(), UiStyle::Role::controlBackground);
    // QScrollArea::setWidget switches on the content's background filling; turning it off here
    // lets the viewport's colour show through.
    content->setAutoFillBackground(false);
    return scroll;
}

void LocalPaneView::rebuildSidebar()
{
    // Rows are rebuilt on every folder change. Favourites are marked by an exact path match and
    // volumes by a path prefix, e.g. a current /media/usb/docs marks a volume at /media/usb.
    const QString current = m_vm.currentPath();
    m_favourites->clearRows();
    for (const Favourite &favourite : m_vm.favourites()) {
        auto *row = new SidebarRow(favourite.iconName, favourite.name);
        row->setToolTip(favourite.path);
        row->setSelected(current == favourite.path);
        // The path is copied into a local so the lambda keeps its own value rather than a
        // reference to the loop variable.
        const QString path = favourite.path;
        connect(row, &QToolButton::clicked, this, [this, path] { m_vm.navigateTo(path, true); });
        m_favourites->addRow(row);
    }
    m_volumes->clearRows();
    for (const LocalItem &volume : m_vm.sidebarVolumes()) {
        auto *row = new SidebarRow("drive-harddisk", volumeLabel(volume));
        row->setToolTip(volume.path);
        row->setSelected(current.startsWith(volume.path));
        const QString path = volume.path;
        connect(row, &QToolButton::clicked, this, [this, path] { m_vm.navigateTo(path, true); });
        m_volumes->addRow(row);
    }
}

void LocalPaneView::updateNavigation()
{
    m_back->setEnabled(m_vm.canGoBack());
    m_forward->setEnabled(m_vm.canGoForward());
    m_up->setEnabled(m_vm.canGoUp());
    m_path->setText(m_vm.currentPath());
}

void LocalPaneView::updateContent()
{
    // An error message, when there is one, replaces the empty-folder placeholder.
    m_list->setPlaceholderText(m_vm.errorMessage().isEmpty() ? tr("Empty folder")
                                                             : m_vm.errorMessage());
    m_list->showListing(m_vm.isLoading(), m_vm.items().isEmpty());
}

void LocalPaneView::showNewListing()
{
    updateContent();
    // The model connected to itemsChanged earlier, in its own constructor, so its rows are already
    // replaced here and the selection can be laid onto them.
    syncSelectionToView();
    // A folder listed again after a change stays where it was scrolled to.
    m_list->placeAfterListing(m_listedPath == m_vm.currentPath());
    // Recorded after the comparison, so the first listing of each folder counts as new.
    m_listedPath = m_vm.currentPath();
}

void LocalPaneView::updateSortMark()
{
    // Only the Name header carries the mark; Qt draws descending order as an up arrow.
    QHeaderView *header = m_list->header();
    const bool byName = m_vm.sortColumn() == LocalPaneViewModel::SortColumn::name;
    header->setSortIndicatorShown(byName);
    // Other sort columns show no mark at all; -1 clears the indicator section.
    header->setSortIndicator(byName ? int(LocalFileListModel::name) : -1,
                             m_vm.sortAscending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void LocalPaneView::syncSelectionToView()
{
    // Selects the rows whose item ids the view model holds as selected; matching by id lets this
    // survive the rows being rebuilt.
    m_list->selectRows(m_model->selectionWhere(
        [this](const LocalItem &item) { return m_vm.isSelected(item.id); }));
}

void LocalPaneView::activateRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const LocalItem item = m_model->at(row);
    // Folders open in place, and files whose lower-cased extension is in the open panel's list
    // open as disks, e.g. 'IMAGE.XYZ' is tested as 'xyz'; anything else is ignored.
    if (item.isDirectory)
        m_vm.navigateTo(item.path, true);
    else if (prompttexts::openPanelExtensions.contains(QFileInfo(item.path).suffix().toLower()))
        m_app.openDisk(item.path);
}

void LocalPaneView::startDrag(int row)
{
    if (row >= m_model->rowCount())
        return;
    const LocalItem item = m_model->at(row);
    auto *drag = new QDrag(this);
    // Only the pressed row's path goes into the payload, even when that row is part of a larger
    // selection; the card's label still counts the whole selection.
    drag->setMimeData(DragPayload::forLocalItem(item));
    drag->setPixmap(dragcard::pixmap(IconProvider::icon(item.iconName()),
                                     dragLabel(item, m_vm.selectedItems())));
    // exec runs a nested event loop until the drop ends, and only copying is offered.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void LocalPaneView::fillRowMenu(QMenu &menu, int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const LocalItem item = m_model->at(row);
    // The menu acts on what it was opened on: the selection, or that row alone.
    if (!m_vm.isSelected(item.id))
        m_vm.setSelectedItems({item});
    // These shared actions keep their own enabled state and act on the view model's selection when
    // triggered.
    menu.addActions({m_copyToRight, m_moveToRight});
    menu.addSeparator();
    menu.addActions({m_rename, m_trash, m_deletePermanently});
}

void LocalPaneView::fillBackgroundMenu(QMenu &menu)
{
    menu.addAction(m_newFolder);
}

void LocalPaneView::newFolder()
{
    // A cancelled prompt gives no value, and then no folder is made.
    if (const auto name =
            m_app.prompts().askText({tr("New Folder"), "", tr("New Folder"), "", tr("Create")}))
        m_vm.createFolder(*name);
}

void LocalPaneView::renameItem(const LocalItem &item)
{
    // A cancelled prompt gives no value, and the item is left as it is.
    if (const auto name =
            m_app.prompts().askText({tr("Rename"), "", item.name, item.name, tr("Rename")}))
        m_vm.renameItem(item, *name);
}

QString LocalPaneView::dragLabel(const LocalItem &item, const QList<LocalItem> &selection)
{
    // The selection is counted only when the dragged item is part of it, e.g. dragging one of 3
    // selected rows gives '3 items', while an unselected row shows just its name.
    return dragcard::label(item.name, selectionrules::indexOfId(selection, item) >= 0,
                           selection.size());
}

QString LocalPaneView::volumeLabel(const LocalItem &volume)
{
    // A volume without a name is labelled by its path.
    return volume.name.isEmpty() ? volume.path : volume.name;
}
