#pragma once

#include <QObject>

// The application-wide notifications. Menus and the application model emit them, the main
// window listens. They carry no payload.
class AppNotifications : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // Start the New flow: the unsaved-changes question, then the new-disk sheet.
    void showNewDisk();
    // Start the Open flow: the unsaved-changes question, then the open panel.
    void showOpenDisk();
    // Start the Save As flow: the save panel, then AppViewModel::saveAs().
    void showSaveAs();
    // A disk was opened or created: the disk pane returns to its root.
    void diskLoaded();
    // Undo or Redo wrote sectors back: listings are stale, and a folder shown may be gone.
    void imageRestored();
};
