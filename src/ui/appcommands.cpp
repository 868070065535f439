/*
 * Fills the given menu bar with the File, Edit and Disk menus and keeps their state in step with
 * the application model. Each action calls the model directly (save, undo, redo, close), asks the
 * notifications object to show a dialog (new, save as, open), runs a folder flow, or re-emits a
 * signal of this object (quit, properties) for the window. updateEnabled() runs once at the end of
 * construction and again when the dirty flag, the disk or the edit history changes.
 */
#include "ui/appcommands.h"

#include "app/appviewmodel.h"
#include "app/folderdiskflow.h"
#include "ui/iconprovider.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// The desktop's own binding where it has one; some platforms define none for Save As or Quit.
QList<QKeySequence> shortcut(QKeySequence::StandardKey key, const QKeySequence &fallback)
{
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    // If keyBindings(SaveAs) is empty the list holds only Ctrl+Shift+S; otherwise every platform
    // binding is kept and the fallback is dropped.
    return bindings.isEmpty() ? QList<QKeySequence>{fallback} : bindings;
}

} // namespace

AppCommands::AppCommands(AppViewModel &app, QMenuBar &menuBar, QObject *parent)
    : QObject(parent), m_app(app)
{
    AppNotifications &notifications = app.notifications();

    QMenu *file = menuBar.addMenu(tr("&File"));
    m_newDisk = file->addAction(IconProvider::icon("document-new"), tr("New Disk Image\u2026"),
                                &notifications, &AppNotifications::showNewDisk);
    m_newDisk->setShortcuts(shortcut(QKeySequence::New, Qt::CTRL | Qt::Key_N));
    m_newDiskFromFolder =
        file->addAction(IconProvider::icon("folder-new"), tr("New Disk from Folder\u2026"), this,
                        [this] { FolderDiskFlow(m_app).run(); });
    // Set directly, not through shortcut(): there is no standard key to look it up by.
    m_newDiskFromFolder->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_N);
    file->addSeparator();
    m_save = file->addAction(IconProvider::icon("document-save"), tr("Save"), &m_app,
                             &AppViewModel::save);
    m_save->setShortcuts(shortcut(QKeySequence::Save, Qt::CTRL | Qt::Key_S));
    m_saveAs = file->addAction(IconProvider::icon("document-save-as"), tr("Save As\u2026"),
                               &notifications, &AppNotifications::showSaveAs);
    m_saveAs->setShortcuts(shortcut(QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    file->addSeparator();
    // Quit only emits quitRequested; closing is left to whoever listens.
    m_quit = file->addAction(tr("Quit"), this, &AppCommands::quitRequested);
    m_quit->setShortcuts(shortcut(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q));
    // The quit role lets Qt place the action in the application menu on platforms that have one.
    m_quit->setMenuRole(QAction::QuitRole);

    QMenu *edit = menuBar.addMenu(tr("&Edit"));
    m_undo =
        edit->addAction(IconProvider::icon("edit-undo"), tr("Undo"), &m_app, &AppViewModel::undo);
    m_undo->setShortcuts(shortcut(QKeySequence::Undo, Qt::CTRL | Qt::Key_Z));
    m_redo =
        edit->addAction(IconProvider::icon("edit-redo"), tr("Redo"), &m_app, &AppViewModel::redo);
    m_redo->setShortcuts(shortcut(QKeySequence::Redo, Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

    QMenu *disk = menuBar.addMenu(tr("&Disk"));
    m_openDisk = disk->addAction(IconProvider::icon("document-open"), tr("Open Disk Image\u2026"),
                                 &notifications, &AppNotifications::showOpenDisk);
    m_openDisk->setShortcuts(shortcut(QKeySequence::Open, Qt::CTRL | Qt::Key_O));
    disk->addSeparator();
    // Close Disk and Disk Properties get no shortcut.
    m_closeDisk = disk->addAction(tr("Close Disk"), &m_app, &AppViewModel::closeDisk);
    m_properties =
        disk->addAction(tr("Disk Properties\u2026"), this, &AppCommands::propertiesRequested);

    connect(&m_app, &AppViewModel::isDirtyChanged, this, &AppCommands::updateEnabled);
    connect(&m_app, &AppViewModel::diskChanged, this, &AppCommands::updateEnabled);
    connect(&m_app.history(), &EditHistory::changed, this, &AppCommands::updateEnabled);
    // Without this first call Save, Close Disk and Undo would keep their default enabled state
    // until the model first signals.
    updateEnabled();
}

void AppCommands::updateEnabled()
{
    m_save->setEnabled(m_app.isDirty());
    m_closeDisk->setEnabled(m_app.hasDisk());
    m_properties->setEnabled(m_app.hasDisk());
    const EditHistory &history = m_app.history();
    m_undo->setEnabled(history.canUndo());
    // The history's text replaces the title given at construction, so the menu names the step it
    // will undo.
    m_undo->setText(history.undoText());
    m_redo->setEnabled(history.canRedo());
    m_redo->setText(history.redoText());
}
