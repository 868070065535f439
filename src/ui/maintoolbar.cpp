/*
 * Builds the fixed top toolbar and keeps it matching the application model. The four file buttons
 * only re-emit their clicks as signals for the window to handle. The Recent button and the unsaved
 * marker are added with addWidget, so they are shown and hidden through the returned actions
 * rather than through the widgets, and isShown reads those actions. The model's disk, dirty and
 * recent-files signals drive updateState and rebuildRecentMenu, and the constructor runs both
 * once.
 */
#include "ui/maintoolbar.h"

#include "app/appviewmodel.h"
#include "ui/iconprovider.h"
#include "ui/toolbarbutton.h"
#include "ui/uistyle.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

namespace {

// Draws the circle at the primary screen's pixel ratio so it stays sharp; diameter 8 at ratio 2
// makes a 16×16 pixmap that lays out as 8×8. Without a primary screen the ratio is 1. The
// half-pixel inset keeps the antialiased edge inside the pixmap.
QPixmap dot(const QColor &color, int diameter)
{
    const qreal ratio = QGuiApplication::primaryScreen()
                            ? QGuiApplication::primaryScreen()->devicePixelRatio()
                            : 1.0;
    QPixmap pixmap(QSize(diameter, diameter) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0.5, 0.5, diameter - 1, diameter - 1));
    return pixmap;
}

// A blank of fixed width that keeps a gap in the toolbar's row.
QWidget *spacer(int width)
{
    auto *space = new QWidget;
    space->setFixedWidth(width);
    return space;
}

} // namespace

MainToolbar::MainToolbar(AppViewModel &app, QWidget *parent)
    : QToolBar(tr("Toolbar"), parent), m_app(app),
      m_new(new ToolbarButton("document-new", tr("New"))),
      m_open(new ToolbarButton("document-open", tr("Open"))),
      m_save(new ToolbarButton("document-save", tr("Save"))),
      m_saveAs(new ToolbarButton("document-save-as", tr("Save As"))), m_recent(new QToolButton),
      m_unsaved(new QLabel)
{
    setObjectName("mainToolbar");
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    layout()->setSpacing(6);
    setContentsMargins(12, 2, 12, 2);

    addWidget(buildTitleGroup());
    addWidget(spacer(8));
    addWidget(UiStyle::separator(Qt::Vertical, 20));
    for (QToolButton *button : {m_new, m_open, m_save, m_saveAs})
        addWidget(button);

    m_recent->setText(tr("Recent"));
    m_recent->setIcon(IconProvider::icon("document-open-recent"));
    m_recent->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_recent->setAutoRaise(true);
    m_recent->setPopupMode(QToolButton::InstantPopup);
    m_recent->setFont(UiStyle::font(12));
    // The menu is parented to the button, and rebuildRecentMenu clears and refills this same menu.
    m_recent->setMenu(new QMenu(m_recent));
    // A toolbar hides an added widget only through the action it returns, so that action is kept
    // for setVisible.
    m_recentAction = addWidget(m_recent);

    // This expanding blank pushes the unsaved marker to the toolbar's right end.
    auto *flexible = new QWidget;
    flexible->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(flexible);

    m_unsaved->setPixmap(dot(QColor(255, 149, 0), UiStyle::scaled(8)));
    m_unsaved->setToolTip(tr("Unsaved changes"));
    m_unsaved->setAccessibleName(tr("Unsaved changes"));
    m_unsavedAction = addWidget(m_unsaved);

    connect(m_new, &QToolButton::clicked, this, &MainToolbar::newRequested);
    connect(m_open, &QToolButton::clicked, this, &MainToolbar::openRequested);
    connect(m_save, &QToolButton::clicked, this, &MainToolbar::saveRequested);
    connect(m_saveAs, &QToolButton::clicked, this, &MainToolbar::saveAsRequested);
    connect(&m_app, &AppViewModel::diskChanged, this, &MainToolbar::updateState);
    connect(&m_app, &AppViewModel::isDirtyChanged, this, &MainToolbar::updateState);
    connect(&m_app, &AppViewModel::recentFilesChanged, this, &MainToolbar::rebuildRecentMenu);
    // Run once here so the toolbar matches the model before any change signal arrives.
    rebuildRecentMenu();
    updateState();
}

QWidget *MainToolbar::buildTitleGroup()
{
    auto *group = new QWidget;
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *icon = new QLabel;
    const int size = UiStyle::scaled(22);
    icon->setPixmap(IconProvider::icon("media-floppy").pixmap(size, size));
    auto *name = new QLabel("Floppywright");
    name->setFont(UiStyle::font(14, QFont::DemiBold));
    row->addWidget(icon);
    row->addWidget(name);
    return group;
}

// The Recent button and the marker answer through their actions; any other widget answers with its
// visibility relative to the toolbar.
bool MainToolbar::isShown(QWidget *item) const
{
    if (item == m_recent)
        return m_recentAction->isVisible();
    if (item == m_unsaved)
        return m_unsavedAction->isVisible();
    return item->isVisibleTo(this);
}

// Each recent file becomes one entry whose lambda captures its own path by value. The separator
// and Clear Menu are always added, and the button is hidden while the list is empty.
void MainToolbar::rebuildRecentMenu()
{
    QMenu *menu = m_recent->menu();
    menu->clear();
    for (const QString &path : m_app.recentFiles()) {
        QAction *item =
            menu->addAction(UiStyle::literal(RecentFiles::menuTitle(path, QDir::homePath())), this,
                            [this, path] { m_app.openDisk(path); });
        item->setToolTip(path);
    }
    menu->addSeparator();
    menu->addAction(tr("Clear Menu"), &m_app, &AppViewModel::clearRecentFiles);
    m_recentAction->setVisible(!m_app.recentFiles().isEmpty());
}

// Save and Save As need a disk; the marker is visible only while the model reports unsaved
// changes.
void MainToolbar::updateState()
{
    m_save->setEnabled(m_app.hasDisk());
    m_saveAs->setEnabled(m_app.hasDisk());
    m_unsavedAction->setVisible(m_app.isDirty());
}
