/*
 * Builds the image pane's top bar and rebuilds its trail of directory buttons whenever the pane
 * model's breadcrumbs change. Up and Refresh call the model directly, while New Folder, Delete and
 * Rename are only re-emitted as signals. The trail sits in a scroll area with no scroll bars, so
 * after each rebuild it is scrolled to its end and a long path is clipped at the root side.
 * updateEnabled() ties the buttons to the open disk, whether the pane can go up, and the
 * selection's size; it runs after each rebuild and on selection and disk changes.
 */
#include "ui/breadcrumbbar.h"

#include "app/appviewmodel.h"
#include "panes/diskpaneviewmodel.h"
#include "ui/iconprovider.h"
#include "ui/toolbariconbutton.h"
#include "ui/uistyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

BreadcrumbBar::BreadcrumbBar(AppViewModel &app, DiskPaneViewModel &vm, QWidget *parent)
    : QWidget(parent), m_app(app), m_vm(vm), m_up(new ToolbarIconButton("go-up", QString())),
      m_trailArea(new QScrollArea), m_trail(nullptr), m_trailLayout(nullptr),
      m_newFolder(new ToolbarIconButton("folder-new", tr("New Folder"))),
      m_delete(new ToolbarIconButton("edit-delete", tr("Delete"))),
      m_rename(new ToolbarIconButton("edit-rename", tr("Rename"))),
      m_refresh(new ToolbarIconButton("view-refresh", tr("Refresh")))
{
    UiStyle::setBackground(this, UiStyle::Role::barBackground);
    // Up shows no label, so it needs a name of its own for accessibility.
    m_up->setAccessibleName(tr("Up"));

    m_trailArea->setWidgetResizable(true);
    m_trailArea->setFrameShape(QFrame::NoFrame);
    // Both scroll bars are hidden; the trail is only ever scrolled from code.
    m_trailArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_trailArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_trailArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_trailArea->setFixedHeight(UiStyle::scaled(24));
    // The viewport does not paint, so the bar's background shows through the trail.
    m_trailArea->viewport()->setAutoFillBackground(false);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(4);
    row->addWidget(m_up);
    // Stretch factor 1 gives the trail all spare width and keeps the action buttons at the right
    // edge.
    row->addWidget(m_trailArea, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (QToolButton *button : {m_newFolder, m_delete, m_rename, m_refresh})
        buttons->addWidget(button);
    row->addLayout(buttons);

    connect(m_up, &QToolButton::clicked, &m_vm, &DiskPaneViewModel::goUp);
    connect(m_refresh, &QToolButton::clicked, &m_vm, &DiskPaneViewModel::refresh);
    connect(m_newFolder, &QToolButton::clicked, this, &BreadcrumbBar::newFolderRequested);
    connect(m_delete, &QToolButton::clicked, this, &BreadcrumbBar::deleteRequested);
    connect(m_rename, &QToolButton::clicked, this, &BreadcrumbBar::renameRequested);

    connect(&m_vm, &DiskPaneViewModel::breadcrumbsChanged, this, &BreadcrumbBar::rebuildTrail);
    connect(&m_vm, &DiskPaneViewModel::selectedEntriesChanged, this,
            &BreadcrumbBar::updateEnabled);
    connect(&m_app, &AppViewModel::diskChanged, this, &BreadcrumbBar::updateEnabled);
    // Builds the first trail and enablement before any change signal arrives.
    rebuildTrail();
}

QList<QToolButton *> BreadcrumbBar::trailButtons() const
{
    // Only direct children, in the order they were added, which is root first; the chevrons are
    // labels and never match.
    return m_trail->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
}

void BreadcrumbBar::rebuildTrail()
{
    // The old trail goes later: this runs inside the click of one of its buttons.
    if (QWidget *old = m_trailArea->takeWidget())
        old->deleteLater();
    // A new container each time, since the old one was handed back by takeWidget().
    m_trail = new QWidget;
    m_trail->setAutoFillBackground(false);
    m_trailLayout = new QHBoxLayout(m_trail);
    m_trailLayout->setContentsMargins(0, 0, 0, 0);
    m_trailLayout->setSpacing(2);
    const QList<DiskBreadcrumb> &crumbs = m_vm.breadcrumbs();
    const int chevronSize = UiStyle::scaled(9);
    // For crumbs root, A, B this adds root, chevron, A, chevron, B, with only B in the primary
    // text role.
    for (int i = 0; i < crumbs.size(); ++i) {
        if (i > 0) {
            auto *chevron = new QLabel;
            chevron->setPixmap(IconProvider::icon("go-next").pixmap(chevronSize, QIcon::Disabled));
            m_trailLayout->addWidget(chevron);
        }
        auto *crumb = new QToolButton;
        crumb->setText(UiStyle::literal(crumbs[i].name));
        crumb->setAutoRaise(true);
        crumb->setFont(UiStyle::monospaced(11));
        const bool last = i == crumbs.size() - 1;
        UiStyle::setTextRole(crumb, last ? UiStyle::Role::primary : UiStyle::Role::secondary);
        // The crumb's position is captured, not its name; the trail is rebuilt on every breadcrumb
        // change, so the positions match the current trail.
        connect(crumb, &QToolButton::clicked, this, [this, i] { m_vm.navigateToBreadcrumb(i); });
        m_trailLayout->addWidget(crumb);
    }
    // The stretch keeps the crumbs packed to the left.
    m_trailLayout->addStretch();
    m_trailArea->setWidget(m_trail);
    // Keep the deepest part of a long trail in view.
    QTimer::singleShot(0, this, [this] {
        m_trailArea->horizontalScrollBar()->setValue(
            m_trailArea->horizontalScrollBar()->maximum());
    });
    // canGoUp depends on the directory shown, which has just changed.
    updateEnabled();
}

void BreadcrumbBar::updateEnabled()
{
    m_up->setEnabled(m_vm.canGoUp());
    // New Folder needs only an open disk; Delete needs one or more selected entries, Rename
    // exactly one.
    m_newFolder->setEnabled(m_app.hasDisk());
    m_delete->setEnabled(!m_vm.selectedEntries().isEmpty());
    m_rename->setEnabled(m_vm.selectedEntries().size() == 1);
}
