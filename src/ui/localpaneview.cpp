#include "ui/localpaneview.h"

#include "app/appviewmodel.h"
#include "app/prompts.h"
#include "panes/localpaneviewmodel.h"
#include "panes/panetransfer.h"
#include "ui/dragcard.h"
#include "ui/dragpayload.h"
#include "ui/elidedlabel.h"
#include "ui/iconprovider.h"
#include "ui/localfilelistmodel.h"
#include "ui/panelistview.h"
#include "ui/sidebarrow.h"
#include "ui/sidebarsection.h"
#include "ui/toolbariconbutton.h"
#include "ui/uistyle.h"

#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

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
      m_path(new ElidedLabel(Qt::ElideMiddle)), m_favourites(new SidebarSection(tr("FAVORITES"))),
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
    m_list->setBackgroundOutline(QColor(10, 132, 255, 204), 4);
    m_list->setFixedColumnWidths({70, 110});
    connect(m_list->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { m_vm.setSort(LocalFileListModel::sortColumn(column)); });

    m_list->setDropHandlers([this](const QMimeData &mime, int) { return m_drops.canDrop(mime); },
                            [this](const QMimeData &mime, int) { return m_drops.drop(mime); });
    connect(m_list, &PaneListView::rowClicked, this,
            [this](int row, selectionrules::ClickModifier modifier) {
                if (row < m_model->rowCount())
                    m_vm.clickItem(m_model->at(row), modifier);
            });
    connect(m_list, &PaneListView::rowActivated, this, &LocalPaneView::activateRow);
    connect(m_list, &PaneListView::rowDragStarted, this, &LocalPaneView::startDrag);
    m_list->setMenuFillers([this](QMenu &menu, int row) { fillRowMenu(menu, row); },
                           [this](QMenu &menu) { fillBackgroundMenu(menu); });
    connect(m_list, &PaneListView::selectionEdited, this, [this] {
        m_vm.setSelectedItems(m_model->rowsAt(m_list->selectionModel()->selectedRows()));
    });
    // Delete takes the selection to the Trash; with Shift it is gone for good, after a question.
    auto *trash = new QShortcut(QKeySequence(Qt::Key_Delete), m_list);
    trash->setContext(Qt::WidgetWithChildrenShortcut);
    connect(trash, &QShortcut::activated, this,
            [this] { m_vm.deleteItems(m_vm.selectedItems()); });
    auto *erase = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete), m_list);
    erase->setContext(Qt::WidgetWithChildrenShortcut);
    connect(erase, &QShortcut::activated, this,
            [this] { m_vm.deleteItemsPermanently(m_vm.selectedItems()); });

    connect(&m_vm, &LocalPaneViewModel::currentPathChanged, this, [this] {
        updateNavigation();
        rebuildSidebar();
    });
    connect(&m_vm, &LocalPaneViewModel::historyChanged, this, &LocalPaneView::updateNavigation);
    connect(&m_vm, &LocalPaneViewModel::isLoadingChanged, this, &LocalPaneView::updateContent);
    connect(&m_vm, &LocalPaneViewModel::itemsChanged, this, &LocalPaneView::showNewListing);
    connect(&m_vm, &LocalPaneViewModel::errorMessageChanged, this, &LocalPaneView::updateContent);
    connect(&m_vm, &LocalPaneViewModel::selectedItemsChanged, this,
            &LocalPaneView::syncSelectionToView);
    connect(&m_vm, &LocalPaneViewModel::sortChanged, this, &LocalPaneView::updateSortMark);

    updateNavigation();
    rebuildSidebar();
    updateContent();
    updateSortMark();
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
    row->addWidget(m_path, 1);
    row->addWidget(m_refresh);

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
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(UiStyle::scaled(140));
    UiStyle::setBackground(scroll->viewport(), UiStyle::Role::controlBackground);
    content->setAutoFillBackground(false);
    return scroll;
}

void LocalPaneView::rebuildSidebar()
{
    const QString current = m_vm.currentPath();
    m_favourites->clearRows();
    for (const Favourite &favourite : m_vm.favourites()) {
        auto *row = new SidebarRow(favourite.iconName, favourite.name);
        row->setToolTip(favourite.path);
        row->setSelected(current == favourite.path);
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
    m_list->setPlaceholderText(m_vm.errorMessage().isEmpty() ? tr("Empty folder")
                                                             : m_vm.errorMessage());
    m_list->showListing(m_vm.isLoading(), m_vm.items().isEmpty());
}

void LocalPaneView::showNewListing()
{
    updateContent();
    syncSelectionToView();
    // A folder listed again after a change stays where it was scrolled to.
    m_list->placeAfterListing(m_listedPath == m_vm.currentPath());
    m_listedPath = m_vm.currentPath();
}

void LocalPaneView::updateSortMark()
{
    // Only the Name header carries the mark; Qt draws descending order as an up arrow.
    QHeaderView *header = m_list->header();
    const bool byName = m_vm.sortColumn() == LocalPaneViewModel::SortColumn::name;
    header->setSortIndicatorShown(byName);
    header->setSortIndicator(byName ? int(LocalFileListModel::name) : -1,
                             m_vm.sortAscending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void LocalPaneView::syncSelectionToView()
{
    m_list->selectRows(m_model->selectionWhere(
        [this](const LocalItem &item) { return m_vm.isSelected(item.id); }));
}

void LocalPaneView::activateRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const LocalItem item = m_model->at(row);
    if (item.isDirectory)
        m_vm.navigateTo(item.path, true);
}

void LocalPaneView::startDrag(int row)
{
    if (row >= m_model->rowCount())
        return;
    const LocalItem item = m_model->at(row);
    auto *drag = new QDrag(this);
    drag->setMimeData(DragPayload::forLocalItem(item));
    drag->setPixmap(dragcard::pixmap(IconProvider::icon(item.iconName()),
                                     dragLabel(item, m_vm.selectedItems())));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void LocalPaneView::fillRowMenu(QMenu &menu, int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const LocalItem item = m_model->at(row);
    auto targets = [this, item] {
        return selectionrules::commandTargets(m_vm.selectedItems(), item);
    };
    QAction *copy =
        menu.addAction(IconProvider::icon("edit-copy"), tr("Copy to Right"), this,
                       [this, targets] { m_transfer.copyToRight(pathsOf(targets())); });
    QAction *move =
        menu.addAction(IconProvider::icon("go-next"), tr("Move to Right"), this,
                       [this, targets] { m_transfer.moveToRight(pathsOf(targets())); });
    copy->setEnabled(m_app.hasDisk());
    move->setEnabled(m_app.hasDisk());
    menu.addSeparator();
    menu.addAction(IconProvider::icon("edit-rename"), tr("Rename"), this,
                   [this, item] { renameItem(item); });
    menu.addAction(IconProvider::icon("user-trash"), tr("Delete"), this,
                   [this, targets] { m_vm.deleteItems(targets()); });
    menu.addAction(IconProvider::icon("edit-delete"), tr("Delete Permanently"), this,
                   [this, targets] { m_vm.deleteItemsPermanently(targets()); });
}

void LocalPaneView::fillBackgroundMenu(QMenu &menu)
{
    menu.addAction(IconProvider::icon("folder-new"), tr("New Folder"), this,
                   &LocalPaneView::newFolder);
}

void LocalPaneView::newFolder()
{
    if (const auto name =
            m_app.prompts().askText({tr("New Folder"), "", tr("New Folder"), "", tr("Create")}))
        m_vm.createFolder(*name);
}

void LocalPaneView::renameItem(const LocalItem &item)
{
    if (const auto name =
            m_app.prompts().askText({tr("Rename"), "", item.name, item.name, tr("Rename")}))
        m_vm.renameItem(item, *name);
}

QString LocalPaneView::dragLabel(const LocalItem &item, const QList<LocalItem> &selection)
{
    return dragcard::label(item.name, selectionrules::indexOfId(selection, item) >= 0,
                           selection.size());
}

QString LocalPaneView::volumeLabel(const LocalItem &volume)
{
    return volume.name.isEmpty() ? volume.path : volume.name;
}
