/*
 * Declares the object that creates the menu bar's actions and keeps their enablement in step with
 * the application model. The accessors hand out those actions for reuse elsewhere, and the two
 * signals carry the commands the window answers itself.
 */
#pragma once

#include <QObject>

class AppViewModel;
class QAction;
class QMenuBar;

// The menu bar's commands. They call the application model or post its notifications; the
// window answers those. Enablement follows the model.
class AppCommands : public QObject
{
    Q_OBJECT

public:
    AppCommands(AppViewModel &app, QMenuBar &menuBar, QObject *parent = nullptr);

    QAction *newDiskAction() const { return m_newDisk; }
    QAction *newDiskFromFolderAction() const { return m_newDiskFromFolder; }
    QAction *saveAction() const { return m_save; }
    QAction *saveAsAction() const { return m_saveAs; }
    QAction *quitAction() const { return m_quit; }
    QAction *openDiskAction() const { return m_openDisk; }
    QAction *closeDiskAction() const { return m_closeDisk; }
    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    QAction *propertiesAction() const { return m_properties; }

signals:
    void propertiesRequested();
    void quitRequested();

private:
    void updateEnabled();

    // The model must outlive this object; no ownership is taken.
    AppViewModel &m_app;
    // Set in the constructor; each action is created by, and belongs to, its menu.
    QAction *m_newDisk;
    QAction *m_newDiskFromFolder;
    QAction *m_save;
    QAction *m_saveAs;
    QAction *m_quit;
    QAction *m_openDisk;
    QAction *m_closeDisk;
    QAction *m_undo;
    QAction *m_redo;
    QAction *m_properties;
};
