#pragma once

#include "app/appnotifications.h"
#include "app/deferredworkmodel.h"
#include "app/diskfilewatcher.h"
#include "app/edithistory.h"
#include "app/guithreadprompts.h"
#include "app/recentfiles.h"
#include "app/workprogress.h"
#include "host/replaceditemhandlerscope.h"
#include "image/diskgeometry.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class DiskImage;
class GEMDOSFilesystem;
class Prompts;

// The document: the one open disk image and the file system mounted on it, where it came from,
// whether it has unsaved changes, the last error for the error alert, and the recent files.
// Operations marked "later" return at once and finish in a later turn of the event loop.
class AppViewModel : public DeferredWorkModel
{
    Q_OBJECT
    Q_PROPERTY(bool hasDisk READ hasDisk NOTIFY diskChanged)
    Q_PROPERTY(QString formatName READ formatName NOTIFY diskChanged)
    Q_PROPERTY(QString diskSourcePath READ diskSourcePath NOTIFY diskSourcePathChanged)
    Q_PROPERTY(bool isDirty READ isDirty WRITE setDirty NOTIFY isDirtyChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool showError READ showError WRITE setShowError NOTIFY showErrorChanged)
    Q_PROPERTY(QStringList recentFiles READ recentFiles NOTIFY recentFilesChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    // settingsPath: an INI file for the preferences; empty uses the user's own store.
    explicit AppViewModel(Prompts &prompts, const QString &settingsPath = QString(),
                          QObject *parent = nullptr);
    ~AppViewModel() override;

    // Callable from a worker thread too: the questions are put on the GUI thread.
    Prompts &prompts() { return m_prompts; }
    // The long work under way (a batch of copies, a save), shown by the window.
    WorkProgress &progress() { return m_progress; }
    AppNotifications &notifications() { return m_notifications; }

    // Set and cleared together; the file system writes through to the image.
    const std::shared_ptr<DiskImage> &openDiskImage() const { return m_image; }
    const std::shared_ptr<GEMDOSFilesystem> &filesystem() const { return m_filesystem; }
    bool hasDisk() const { return m_image != nullptr; }
    // "ST (raw)", "MSA (Magic Shadow Archiver)", ...; empty without a disk.
    QString formatName() const;
    // Absolute path; empty for a new disk that was never saved.
    const QString &diskSourcePath() const { return m_sourcePath; }
    // True when the image came from a .dim, .ahd or archive file, which is never written back.
    bool isReadOnlySource() const;

    // Unsaved changes: the history is away from the position that matches the file.
    bool isDirty() const { return m_dirty; }
    // True marks a change the history does not hold; false makes the current position the
    // saved one.
    void setDirty(bool dirty);

    // The steps Undo and Redo walk; emptied whenever another disk is opened, created or closed.
    EditHistory &history() { return m_history; }
    // Runs work, which writes to the image, and keeps all that it wrote as one step named after
    // what the user did, also when it fails part-way (the failure goes on to the caller).
    // Inside another recording it adds to that step.
    void recordEdit(const QString &name, const std::function<void()> &work);
    // Later: takes back or makes again the latest step and mounts the volume anew.
    void undo();
    void redo();

    // Empty while there is none.
    const QString &errorMessage() const { return m_errorMessage; }
    bool showError() const { return m_showError; }
    // The error alert calls this with false when it is dismissed.
    void setShowError(bool show);
    // Puts the text into errorMessage and asks the window to show it.
    void reportError(const QString &message);

    bool isLoading() const { return m_loading; }

    // Later: asks about unsaved changes, then loads and mounts the file. A failure keeps the
    // open document.
    void openDisk(const QString &path);
    // The same, asking about unsaved changes only when askFirst is true: for flows that asked
    // before their panels.
    void openDisk(const QString &path, bool askFirst);
    // Later: a blank formatted disk with no source; it counts as unsaved. Does not ask about
    // unsaved changes: the window asks before it shows the new-disk sheet.
    void newDisk(DiskFormat format, const QString &volumeName);
    void newDisk(const DiskGeometry &geometry, const QString &volumeName);
    // Writes the image back to its source. A disk with no source, or a read-only source,
    // emits showSaveAs instead. When the file was changed by another program since it was read,
    // asks first whether to reload, overwrite or cancel; a file that may not be written, or
    // that another program holds, keeps the document unsaved, and a read-only file offers
    // Save As.
    void save();
    // Later: writes the image to a new file, converting the container when the extension
    // (".st" or ".msa") asks for another one; other names are refused. Later edits reach the
    // image saved here.
    void saveAs(const QString &path);
    // Later: asks about unsaved changes, then closes the image.
    void closeDisk();

    // True without unsaved changes; otherwise asks: true after "Discard", or after "Save" once
    // the changes are saved (in place, or through the save panel for a disk without a file it
    // may write); false after "Cancel" or a save that did not happen.
    bool confirmDiscardIfDirty();
    // The window's Open flow, later: the question, the open panel, then openDisk().
    void openDiskWithPanel();
    // The window's Save As flow: the save panel (suggesting the source's file name, or
    // "NewDisk.st"), then the save, at once. Nothing without a disk.
    void saveAsWithPanel();

    // The folder the local pane shows, where the panels start without an image file.
    void setLocalFolder(const QString &folder);
    // Where the Open and Save panels start: the open image's folder, else the local pane's.
    QString panelFolder() const;

    const QStringList &recentFiles() const { return m_recentFiles.paths(); }
    void loadRecentFiles();
    void addToRecentFiles(const QString &path);
    void saveRecentFiles();
    // "Clear Menu": forgets every recent file.
    void clearRecentFiles();

signals:
    // openDiskImage and filesystem (and with them formatName) were replaced or cleared.
    void diskChanged();
    void diskSourcePathChanged();
    void isDirtyChanged();
    void errorMessageChanged();
    void showErrorChanged();
    void recentFilesChanged();
    void isLoadingChanged();

private:
    void setDocument(std::shared_ptr<DiskImage> image,
                     std::shared_ptr<GEMDOSFilesystem> filesystem, const QString &sourcePath);
    void setErrorMessage(const QString &message);
    void setLoading(bool loading);
    // Without a member, the disk image of an archive is asked for when it holds several; without
    // a partition, the partition of a hard disk likewise.
    void loadDocument(const QString &path, std::optional<std::string> member = {},
                      std::optional<int> partition = std::nullopt);
    // The disk image of the archive at path to open: nothing for another container or an
    // archive with none; false for a cancelled choice.
    bool chooseArchiveMember(const QString &path, std::optional<std::string> &member);
    // The partition of the hard-disk image at path to open: nothing for another container or a
    // disk with at most one that may hold a GEMDOS volume; false for a cancelled choice.
    bool choosePartition(const QString &path, std::optional<int> &partition);
    // Asks for one of the items; its index, or nothing on Cancel.
    std::optional<std::size_t> chooseOne(const QString &title, const QString &text,
                                         const QStringList &items);
    void installNewDisk(std::shared_ptr<DiskImage> image,
                        std::shared_ptr<GEMDOSFilesystem> filesystem);
    void writeDocument(const QString &path);
    void restoreStep(const std::function<void(DiskImage &)> &walk);
    void updateDirty();
    void saveToSource(bool overwriteChanges);
    // The answer "Save" to the unsaved-changes question; true when nothing is left unsaved.
    bool saveBeforeLeaving();
    // Answers a change of the open file on disk as the user chooses; false for cancel.
    bool resolveChangeOnDisk(bool saving);
    void watchSource();

    GuiThreadPrompts m_prompts;
    WorkProgress m_progress;
    AppNotifications m_notifications;
    std::unique_ptr<QSettings> m_settings;
    RecentFiles m_recentFiles;
    std::shared_ptr<DiskImage> m_image;
    std::shared_ptr<GEMDOSFilesystem> m_filesystem;
    QString m_sourcePath;
    // The disk image of an archive source, opened again by a reload.
    std::optional<std::string> m_sourceMember;
    // The partition of a hard-disk source, likewise.
    std::optional<int> m_sourcePartition;
    QString m_localFolder;
    EditHistory m_history;
    bool m_recording = false;
    bool m_dirty = false;
    QString m_errorMessage;
    bool m_showError = false;
    bool m_loading = false;
    DiskFileWatcher m_fileWatcher;
    // Host items that copies replace go to the Trash, or for good only after a yes.
    host::ReplacedItemHandlerScope m_replacedItems;
};
