/*
 * Assembles the main window and wires it to the application model. The constructor creates the two
 * pane models, then PaneTransfer, which takes both, then the views built on them; the initialiser
 * list follows the header's declaration order. Toolbar buttons and menu commands lead to slots
 * that either forward to AppViewModel or run modal dialogs, and the model's requests for dialogs
 * arrive queued. The image header and window titles are rebuilt from the disk's path, dirty flag
 * and volume label on every relevant change, and closing asks first about unsaved changes.
 */
#include "ui/mainwindowview.h"

#include "app/appviewmodel.h"
#include "app/hostpath.h"
#include "gemdos/gemdosfilesystem.h"
#include "panes/diskpaneviewmodel.h"
#include "panes/localpaneviewmodel.h"
#include "panes/panetransfer.h"
#include "ui/alert.h"
#include "ui/appcommands.h"
#include "ui/busyinputblocker.h"
#include "ui/diskpaneview.h"
#include "ui/diskpropertiesview.h"
#include "ui/iconprovider.h"
#include "ui/localpaneview.h"
#include "ui/maintoolbar.h"
#include "ui/newdisksheetview.h"
#include "ui/paneactions.h"
#include "ui/paneheaderstrip.h"
#include "ui/panelistview.h"
#include "ui/panesplitter.h"
#include "ui/statusbarview.h"
#include "ui/uistyle.h"
#include "ui/workprogressdialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

MainWindowView::MainWindowView(AppViewModel &app, QWidget *parent)
    : QMainWindow(parent), m_app(app), m_localVM(new LocalPaneViewModel(&app, this)),
      m_diskVM(new DiskPaneViewModel(&app, this)),
      m_transfer(new PaneTransfer(app, *m_localVM, *m_diskVM, this)),
      m_toolbar(new MainToolbar(app)), m_commands(new AppCommands(app, *menuBar(), this)),
      m_splitter(new PaneSplitter), m_localPane(new LocalPaneView(app, *m_localVM, *m_transfer)),
      m_diskPane(new DiskPaneView(app, *m_diskVM, *m_transfer)),
      m_statusBar(new StatusBarView(*m_localVM, *m_diskVM)),
      m_progressDialog(new WorkProgressDialog(app.progress(), this))
{
    // Long work runs in a worker; the window waits for it without taking commands.
    new BusyInputBlocker(app.progress(), *this);
    setMinimumSize(900, 550);
    resize(1100, 680);
    setWindowIcon(QIcon::fromTheme("floppywright", QIcon(":/floppywright.svg")));
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    m_splitter->addWidget(m_localPane);
    m_splitter->addWidget(m_diskPane);
    // 0.5 gives the two panes equal halves at the start.
    m_splitter->setSplitFraction(0.5);
    auto *headers = new PaneHeaderStrip(*m_splitter, "computer", "media-floppy");
    m_localHeader = headers->localTitle();
    // Set once, since the local title depends only on the build's operating system.
    m_localHeader->setText(localHeaderTitle());
    m_diskHeader = headers->diskTitle();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(UiStyle::separator(Qt::Horizontal));
    column->addWidget(headers);
    column->addWidget(UiStyle::separator(Qt::Horizontal));
    column->addWidget(m_splitter, 1);
    column->addWidget(UiStyle::separator(Qt::Horizontal));
    column->addWidget(m_statusBar);
    setCentralWidget(content);

    // Tab goes from one file list straight to the other.
    m_localPane->list()->setTabPartner(m_diskPane->list());
    m_diskPane->list()->setTabPartner(m_localPane->list());
    // The toolbar's buttons tell the keys of the menu commands they stand for.
    const std::pair<QToolButton *, QAction *> keyed[] = {
        {m_toolbar->newButton(), m_commands->newDiskAction()},
        {m_toolbar->openButton(), m_commands->openDiskAction()},
        {m_toolbar->saveButton(), m_commands->saveAction()},
        {m_toolbar->saveAsButton(), m_commands->saveAsAction()},
    };
    // Each tooltip joins the button's text with the matching menu action's shortcut, so one key
    // binding serves both.
    for (const auto &[button, action] : keyed)
        button->setToolTip(paneactions::withShortcut(button->text(), action));

    connect(m_toolbar, &MainToolbar::newRequested, this, &MainWindowView::newDisk);
    connect(m_toolbar, &MainToolbar::openRequested, this, &MainWindowView::openDisk);
    connect(m_toolbar, &MainToolbar::saveRequested, this, &MainWindowView::save);
    connect(m_toolbar, &MainToolbar::saveAsRequested, this, &MainWindowView::saveAs);
    connect(m_commands, &AppCommands::propertiesRequested, this, &MainWindowView::showProperties);
    // Quit goes through close so that closeEvent's unsaved-changes question also applies.
    connect(m_commands, &AppCommands::quitRequested, this, &QWidget::close);

    // Queued: each starts a dialog, which must not run inside the code that posted it.
    AppNotifications &notifications = m_app.notifications();
    connect(&notifications, &AppNotifications::showNewDisk, this, &MainWindowView::newDisk,
            Qt::QueuedConnection);
    connect(&notifications, &AppNotifications::showOpenDisk, this, &MainWindowView::openDisk,
            Qt::QueuedConnection);
    connect(&notifications, &AppNotifications::showSaveAs, this, &MainWindowView::saveAs,
            Qt::QueuedConnection);
    // Queued as well, because the alert must not run inside the code that raised the error.
    connect(&m_app, &AppViewModel::showErrorChanged, this, &MainWindowView::showErrorIfAsked,
            Qt::QueuedConnection);

    // The panels start in the local pane's folder while no image file gives them one.
    connect(m_localVM, &LocalPaneViewModel::currentPathChanged, this,
            [this] { m_app.setLocalFolder(m_localVM->currentPath()); });
    // The connection covers later changes only, so the starting folder is handed over here.
    m_app.setLocalFolder(m_localVM->currentPath());
    connect(&m_app, &AppViewModel::diskSourcePathChanged, this, &MainWindowView::updateTitles);
    connect(&m_app, &AppViewModel::isDirtyChanged, this, &MainWindowView::updateTitles);
    connect(&m_app, &AppViewModel::diskChanged, this, &MainWindowView::updateTitles);
    // Run once so the titles match the model before any change signal arrives.
    updateTitles();
}

MainWindowView::~MainWindowView() = default;

// An empty path gives the generic title; otherwise the name from lastPathComponent, plus " ●" when
// dirty, so a dirty disk named "game.st" reads "game.st ●".
QString MainWindowView::headerTitle(const QString &diskSourcePath, bool isDirty)
{
    if (diskSourcePath.isEmpty())
        return tr("Atari ST Disk Image");
    return lastPathComponent(diskSourcePath) + (isDirty ? " \u25CF" : "");
}

// Chosen at compile time; other systems fall back to QSysInfo::productType.
QString MainWindowView::localHeaderTitle()
{
#if defined(Q_OS_LINUX)
    const QString system = "Linux";
#elif defined(Q_OS_MACOS)
    const QString system = "macOS";
#elif defined(Q_OS_WIN)
    const QString system = "Windows";
#else
    const QString system = QSysInfo::productType();
#endif
    return tr("Local %1 Filesystem").arg(system);
}

void MainWindowView::updateTitles()
{
    QString diskTitle = headerTitle(m_app.diskSourcePath(), m_app.isDirty());
    // The volume label is appended only when a filesystem is present and its label is non-empty,
    // giving "name — LABEL".
    if (const auto &filesystem = m_app.filesystem()) {
        const QString label = QString::fromStdString(filesystem->volumeLabel());
        if (!label.isEmpty())
            diskTitle += QStringLiteral(" \u2014 ") + label;
    }
    m_diskHeader->setText(diskTitle);
    if (!m_app.hasDisk()) {
        setWindowTitle("Floppywright");
    } else {
        const QString name = m_app.diskSourcePath().isEmpty()
                                 ? tr("Atari ST Disk Image")
                                 : lastPathComponent(m_app.diskSourcePath());
        // Qt replaces [*] by its own modified mark while the window is modified.
        setWindowTitle(name + "[*] \u2014 Floppywright");
    }
    // The mark is set only with a disk, so the plain "Floppywright" title never shows as modified.
    setWindowModified(m_app.hasDisk() && m_app.isDirty());
}

void MainWindowView::newDisk()
{
    // Declining the discard question leaves the current disk and skips the sheet.
    if (!m_app.confirmDiscardIfDirty())
        return;
    NewDiskSheetView sheet(m_app, this);
    // The sheet runs modally and calls the model's newDisk itself when Create is pressed.
    sheet.exec();
}

void MainWindowView::openDisk()
{
    m_app.openDiskWithPanel();
}

void MainWindowView::save()
{
    m_app.save();
}

void MainWindowView::saveAs()
{
    m_app.saveAsWithPanel();
}

void MainWindowView::showProperties()
{
    // Without a disk there is nothing to describe, so no dialog opens.
    if (!m_app.hasDisk())
        return;
    DiskPropertiesView properties(m_app, this);
    properties.exec();
}

void MainWindowView::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open with its unsaved disk.
    if (m_app.confirmDiscardIfDirty())
        event->accept();
    else
        event->ignore();
}

void MainWindowView::showErrorIfAsked()
{
    // The flag is set around Alert::run, so a call that arrives while the alert is running returns
    // early instead of stacking a second alert.
    if (m_showingError || !m_app.showError())
        return;
    m_showingError = true;
    const QString message =
        m_app.errorMessage().isEmpty() ? tr("An unknown error occurred.") : m_app.errorMessage();
    Alert::run(Alert::Style::warning, tr("Error"), message, {{tr("OK")}});
    m_showingError = false;
    // The request is cleared only after the alert closes.
    m_app.setShowError(false);
}
