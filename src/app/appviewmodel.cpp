/*
 * Holds the open disk image and its mounted GEMDOS volume, and runs the document flows around
 * them: open, new, save, save as, close, undo and redo. Most actions are handed to post(), and the
 * work inside may ask the user questions through Prompts before it changes any state. setDocument
 * swaps the image, the volume and the source path together and restarts the file watcher. Edits go
 * through recordEdit, whose journal feeds EditHistory, and every history change drives the dirty
 * flag. Saves consult the watcher so that a file changed by another program is not written over
 * without asking.
 */
#include "app/appviewmodel.h"

#include "app/hostpath.h"
#include "app/hosttrash.h"
#include "app/prompts.h"
#include "base/sizetext.h"
#include "gemdos/gemdosfilesystem.h"
#include "gemdos/partitionlisting.h"
#include "host/filelock.h"
#include "host/hostfilesystem.h"
#include "image/diskimagefiles.h"
#include "image/sectorjournal.h"

#include <QDir>
#include <QFileInfo>

namespace {

// An empty path uses the platform's default settings store; any other path gives an INI file at
// that path.
std::unique_ptr<QSettings> makeSettings(const QString &settingsPath)
{
    if (settingsPath.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(settingsPath, QSettings::IniFormat);
}

QString absolutePath(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

// m_recentFiles is built from *m_settings, so m_settings must be initialised before it; replaced
// items go to the host trash through the same prompts.
AppViewModel::AppViewModel(Prompts &prompts, const QString &settingsPath, QObject *parent)
    : DeferredWorkModel(parent), m_prompts(prompts), m_settings(makeSettings(settingsPath)),
      m_recentFiles(*m_settings), m_replacedItems([this](const std::filesystem::path &oldItem) {
          HostTrash(m_prompts).removeReplacedItem(oldItem);
      })
{
    // Every history change recomputes the dirty flag, so undoing back to the clean point clears
    // it.
    connect(&m_history, &EditHistory::changed, this, &AppViewModel::updateDirty);
    loadRecentFiles();
    // hasChanged() is checked again when the posted work runs, so a change no longer reported by
    // then asks nothing; false means this is not part of a save.
    connect(&m_fileWatcher, &DiskFileWatcher::changedOnDisk, this, [this] {
        post([this] {
            if (m_fileWatcher.hasChanged())
                resolveChangeOnDisk(false);
        });
    });
}

AppViewModel::~AppViewModel() = default;

QString AppViewModel::formatName() const
{
    return m_image ? QString::fromStdString(m_image->formatName()) : QString();
}

bool AppViewModel::isReadOnlySource() const
{
    return m_image && ::isReadOnlySource(m_image->format());
}

// m_dirty is not set here: both branches act on the history, and the flag follows it through
// updateDirty.
void AppViewModel::setDirty(bool dirty)
{
    if (!dirty)
        m_history.setClean();
    else if (m_history.isClean() && !m_recording) // a recorded step marks it by itself
        m_history.forgetClean();
}

// Emits only on a real transition, so listeners get one notification for each change of state.
void AppViewModel::updateDirty()
{
    const bool dirty = !m_history.isClean();
    if (m_dirty == dirty)
        return;
    m_dirty = dirty;
    emit isDirtyChanged();
}

// Nested calls, or calls with no image, run the work unrecorded, so an edit built from other
// recorded edits becomes a single undo step. The step is pushed even when the work throws, before
// the exception is rethrown, and m_recording is reset on both paths so that later edits are
// recorded again.
void AppViewModel::recordEdit(const QString &name, const std::function<void()> &work)
{
    if (!m_image || m_recording) {
        work();
        return;
    }
    SectorJournal journal(*m_image);
    m_recording = true;
    const auto keep = [&] {
        m_recording = false;
        m_history.push(name, journal.finish());
    };
    try {
        work();
    } catch (...) {
        keep();
        throw;
    }
    keep();
}

void AppViewModel::undo()
{
    post([this] { restoreStep([this](DiskImage &image) { m_history.undo(image); }); });
}

void AppViewModel::redo()
{
    post([this] { restoreStep([this](DiskImage &image) { m_history.redo(image); }); });
}

// The volume is remounted after every step. If the step or the remount throws, the error is shown,
// but diskChanged and imageRestored are still emitted so that views reload whatever state the
// image is left in.
void AppViewModel::restoreStep(const std::function<void(DiskImage &)> &walk)
{
    if (!m_image)
        return;
    try {
        walk(*m_image);
        // The mounted volume holds the allocation table the step may have changed.
        m_filesystem = std::make_shared<GEMDOSFilesystem>(m_image);
    } catch (const std::exception &error) {
        reportError(QString::fromUtf8(error.what()));
    }
    emit diskChanged();
    emit m_notifications.imageRestored();
}

void AppViewModel::setShowError(bool show)
{
    if (m_showError == show)
        return;
    m_showError = show;
    emit showErrorChanged();
}

// The text is set before the flag is raised, so a view that reacts to showErrorChanged already
// reads the new message.
void AppViewModel::reportError(const QString &message)
{
    setErrorMessage(message);
    setShowError(true);
}

void AppViewModel::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void AppViewModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit isLoadingChanged();
}

// Member and partition are cleared here, so a caller that keeps them must set them after this
// call. diskChanged comes before the path change, and the watcher restarts last with the new path
// and the image's stamp.
void AppViewModel::setDocument(std::shared_ptr<DiskImage> image,
                               std::shared_ptr<GEMDOSFilesystem> filesystem,
                               const QString &sourcePath)
{
    m_image = std::move(image);
    m_filesystem = std::move(filesystem);
    m_sourceMember.reset();
    m_sourcePartition.reset();
    emit diskChanged();
    if (m_sourcePath != sourcePath) {
        m_sourcePath = sourcePath;
        emit diskSourcePathChanged();
    }
    watchSource();
}

void AppViewModel::watchSource()
{
    m_fileWatcher.watch(m_sourcePath, m_image ? m_image->sourceStamp() : std::nullopt);
}

// Returns true when the caller may drop the current disk: nothing is unsaved, the user chose
// Discard, or the save succeeded. Cancel, or any other answer, returns false.
bool AppViewModel::confirmDiscardIfDirty()
{
    if (!m_dirty)
        return true;
    switch (m_prompts.askUnsavedChanges()) {
    case UnsavedChangesChoice::save:
        return saveBeforeLeaving();
    case UnsavedChangesChoice::discard:
        return true;
    case UnsavedChangesChoice::cancel:
        break;
    }
    return false;
}

// Saves in place when the source can be written, and otherwise asks for a new name. Both paths
// report their own errors rather than returning them, so success is read afterwards from the dirty
// flag.
bool AppViewModel::saveBeforeLeaving()
{
    if (!m_sourcePath.isEmpty() && !isReadOnlySource())
        saveToSource(false);
    else
        saveAsWithPanel();
    // Whatever did not work has been reported, and the changes are still here to keep.
    return m_image && !m_dirty;
}

// This overload always asks about unsaved changes first.
void AppViewModel::openDisk(const QString &path)
{
    openDisk(path, true);
}

// The loading state is shown and the old error cleared at once. The path is made absolute before
// posting, so a later change of working directory cannot alter it.
void AppViewModel::openDisk(const QString &path, bool askFirst)
{
    setLoading(true);
    setErrorMessage(QString());
    post([this, askFirst, path = absolutePath(path)] {
        if (askFirst && !confirmDiscardIfDirty()) {
            setLoading(false);
            return;
        }
        loadDocument(path);
    });
}

// Returns false only when the user cancels. With one disk image it is taken without a question,
// and with none the member stays empty and the load decides. Example: names {A.ST, B.MSA} are
// listed, and choosing index 1 sets member to B.MSA.
bool AppViewModel::chooseArchiveMember(const QString &path, std::optional<std::string> &member)
{
    const std::vector<std::string> names = diskImagesInArchive(toStdPath(path));
    if (names.size() < 2) {
        if (!names.empty())
            member = names.front();
        return true;
    }
    QStringList items;
    for (const std::string &name : names)
        items << QString::fromStdString(name);
    const auto chosen = chooseOne(tr("Choose Disk Image"),
                                  tr("'%1' holds several disk images. Which one should be opened?")
                                      .arg(lastPathComponent(path)),
                                  items);
    if (!chosen)
        return false;
    member = names[*chosen];
    return true;
}

std::optional<std::size_t> AppViewModel::chooseOne(const QString &title, const QString &text,
                                                   const QStringList &items)
{
    // For three items, answers 0 to 2 come back as indexes, while -1 or 3 give nullopt.
    const std::optional<int> chosen = m_prompts.chooseItem(title, text, items);
    // An answer outside the list counts as Cancel.
    if (!chosen || *chosen < 0 || *chosen >= items.size())
        return std::nullopt;
    return std::size_t(*chosen);
}

// Only partitions that may hold GEMDOS are offered, and partition receives the chosen partition's
// own number rather than its place in the list. Example: if partitions 1 and 3 are usable,
// choosing the second item sets 3.
bool AppViewModel::choosePartition(const QString &path, std::optional<int> &partition)
{
    if (!isPartitionedImage(toStdPath(path)))
        return true;
    std::vector<PartitionSummary> usable;
    for (PartitionSummary &summary : listDiskPartitions(toStdPath(path)))
        if (summary.partition.mayHoldGEMDOS)
            usable.push_back(std::move(summary));
    // With none, the open says why; with one, it is taken.
    if (usable.size() < 2)
        return true;
    QStringList items;
    for (const PartitionSummary &s : usable) {
        QString item = tr("Partition %1: %2, %3")
                           .arg(s.partition.number)
                           .arg(QString::fromStdString(s.partition.id),
                                QString::fromStdString(sizeText(s.partition.byteCount())));
        // The label is appended only when the volume has one.
        if (!s.volumeLabel.empty())
            item += QStringLiteral(", ") + QString::fromStdString(s.volumeLabel);
        items << item;
    }
    const auto chosen = chooseOne(tr("Choose Partition"),
                                  tr("'%1' holds several partitions. Which one should be opened?")
                                      .arg(lastPathComponent(path)),
                                  items);
    if (!chosen)
        return false;
    partition = usable[*chosen].partition.number;
    return true;
}

// A member or partition already given, as on a reload, skips its question. Loading and mounting
// both finish before any state changes, so a failure only reports and leaves the current disk
// open.
void AppViewModel::loadDocument(const QString &path, std::optional<std::string> member,
                                std::optional<int> partition)
{
    std::shared_ptr<DiskImage> image;
    std::shared_ptr<GEMDOSFilesystem> filesystem;
    try {
        // Short-circuit: the partition question is asked only once the archive question was
        // answered or not needed.
        if ((!member && !chooseArchiveMember(path, member)) ||
            (!partition && !choosePartition(path, partition))) {
            setLoading(false);
            return;
        }
        image = loadDiskImage(toStdPath(path), member, partition);
        filesystem = std::make_shared<GEMDOSFilesystem>(image);
    } catch (const std::exception &error) {
        reportError(QString::fromUtf8(error.what()));
        setLoading(false);
        return;
    }
    setDocument(std::move(image), std::move(filesystem), path);
    // Restored after setDocument, which clears them, so that Reload opens the same member and
    // partition again.
    m_sourceMember = member;
    m_sourcePartition = partition;
    m_history.clear();
    addToRecentFiles(path);
    setLoading(false);
    emit m_notifications.diskLoaded();
    // The read-only notice comes after diskLoaded and shows the format's extension in upper case.
    if (isReadOnlySource())
        m_prompts.showReadOnlyNotice(
            QString::fromUtf8(fileExtension(m_image->format())).toUpper());
}

// A failure to create or format the disk is only reported, and the current disk stays open.
void AppViewModel::newDisk(DiskFormat format, const QString &volumeName)
{
    post([this, format, volumeName] {
        try {
            auto image = blankDiskImage(DiskImageFormat::st, geometry(format));
            installNewDisk(image,
                           GEMDOSFilesystem::format(image, format, volumeName.toStdString()));
        } catch (const std::exception &error) {
            reportError(QString::fromUtf8(error.what()));
        }
    });
}

void AppViewModel::newDisk(const DiskGeometry &geometry, const QString &volumeName)
{
    post([this, geometry, volumeName] {
        try {
            auto image = blankDiskImage(DiskImageFormat::st, geometry);
            installNewDisk(image,
                           GEMDOSFilesystem::format(image, geometry, volumeName.toStdString()));
        } catch (const std::exception &error) {
            reportError(QString::fromUtf8(error.what()));
        }
    });
}

// Clearing the history and then forgetting the clean point leaves a new disk dirty, and with no
// source path, Save asks for a name.
void AppViewModel::installNewDisk(std::shared_ptr<DiskImage> image,
                                  std::shared_ptr<GEMDOSFilesystem> filesystem)
{
    setDocument(std::move(image), std::move(filesystem), QString());
    m_history.clear();
    m_history.forgetClean();
    emit m_notifications.diskLoaded();
}

void AppViewModel::save()
{
    if (!m_image)
        return;
    // A disk that was never saved, or came from a format that cannot be written, needs a name.
    if (m_sourcePath.isEmpty() || isReadOnlySource()) {
        emit m_notifications.showSaveAs();
        return;
    }
    // The image and path are checked again inside, because either may be gone by the time the
    // posted work runs.
    post([this] {
        if (m_image && !m_sourcePath.isEmpty())
            saveToSource(false);
    });
}

// Unless overwriteChanges is set, a change reported by the watcher goes to the user first:
// Overwrite carries on with this save, while Reload or Cancel ends it. When overwriting, the
// image's stamp is cleared for the save and put back only if the save fails. A lock is taken only
// on a file that already exists.
void AppViewModel::saveToSource(bool overwriteChanges)
{
    if (!overwriteChanges && m_fileWatcher.hasChanged()) {
        if (!resolveChangeOnDisk(true))
            return;
        overwriteChanges = true;
    }
    const std::filesystem::path path = toStdPath(m_sourcePath);
    const auto loadedStamp = m_image->sourceStamp();
    try {
        if (overwriteChanges)
            m_image->setSourceStamp(std::nullopt);
        // Other copies of this program wait for the save, or this one for theirs.
        m_progress.run(tr("Saving '%1'").arg(lastPathComponent(m_sourcePath)), 1, false, [&] {
            std::optional<host::FileLock> lock;
            if (host::exists(path))
                lock.emplace(path);
            m_image->save(path);
        });
        // Marks the history clean, and that clears the dirty flag through updateDirty.
        setDirty(false);
    } catch (const host::HostError &error) {
        // Not saved: the next save must still notice the other program's version.
        m_image->setSourceStamp(loadedStamp);
        // A read-only target offers Save As instead of showing the error.
        if (error.reason() != host::HostErrorReason::readOnly)
            reportError(QString::fromUtf8(error.what()));
        else if (m_prompts.offerSaveAs(QString::fromUtf8(error.what())))
            saveAsWithPanel();
    } catch (const std::exception &error) {
        m_image->setSourceStamp(loadedStamp);
        reportError(QString::fromUtf8(error.what()));
    }
    // The watcher restarts in every case with the image's current stamp.
    watchSource();
}

// Returns true only when saving and the user chose Overwrite, so that the caller carries on.
// Reload discards edits without a further question. Overwrite outside a save saves at once with
// overwriteChanges true, which skips the check, so the question is never asked twice.
bool AppViewModel::resolveChangeOnDisk(bool saving)
{
    switch (m_prompts.askChangedOnDisk(lastPathComponent(m_sourcePath))) {
    case ChangedOnDiskChoice::reload:
        loadDocument(m_sourcePath, m_sourceMember, m_sourcePartition);
        return false;
    case ChangedOnDiskChoice::overwrite:
        if (saving)
            return true;
        saveToSource(true);
        break;
    case ChangedOnDiskChoice::cancel:
        break;
    }
    return false;
}

void AppViewModel::saveAs(const QString &path)
{
    if (!m_image)
        return;
    // The path is made absolute before posting, and any failure is reported from the posted work.
    post([this, path = absolutePath(path)] {
        if (!m_image)
            return;
        try {
            writeDocument(path);
        } catch (const std::exception &error) {
            reportError(QString::fromUtf8(error.what()));
        }
    });
}

// Exceptions from saving reach the caller before any state changes. Afterwards the new path
// becomes the watched source, and member and partition are cleared by setDocument.
void AppViewModel::writeDocument(const QString &path)
{
    std::shared_ptr<DiskImage> saved;
    m_progress.run(tr("Saving '%1'").arg(lastPathComponent(path)), 1, false,
                   [&] { saved = saveDiskImageAs(m_image, toStdPath(path)); });
    // Later edits must reach the image that was saved: a new one is mounted anew.
    auto filesystem = saved == m_image ? m_filesystem : std::make_shared<GEMDOSFilesystem>(saved);
    setDocument(std::move(saved), std::move(filesystem), path);
    setDirty(false);
    addToRecentFiles(path);
}

void AppViewModel::closeDisk()
{
    post([this] {
        // Nothing is closed if the user cancels the unsaved-changes question.
        if (!confirmDiscardIfDirty())
            return;
        setDocument(nullptr, nullptr, QString());
        m_history.clear();
    });
}

void AppViewModel::openDiskWithPanel()
{
    post([this] {
        if (!confirmDiscardIfDirty())
            return;
        // The question was asked once, before the panel.
        if (const auto path = m_prompts.chooseFileToOpen(panelFolder()))
            openDisk(*path, false);
    });
}

// Runs at once rather than through post(), because saveBeforeLeaving reads the dirty flag straight
// after this call. The suggested name is the current file's name, or NewDisk.st for a disk that
// was never saved.
void AppViewModel::saveAsWithPanel()
{
    if (!m_image)
        return;
    const QString suggested =
        m_sourcePath.isEmpty() ? QStringLiteral("NewDisk.st") : lastPathComponent(m_sourcePath);
    const auto path = m_prompts.chooseFileToSave(suggested, panelFolder());
    if (!path)
        return;
    try {
        writeDocument(absolutePath(*path));
    } catch (const std::exception &error) {
        reportError(QString::fromUtf8(error.what()));
    }
}

void AppViewModel::setLocalFolder(const QString &folder)
{
    m_localFolder = folder;
}

// Panels open in the current file's folder, or else in the folder given to setLocalFolder, or else
// in the home folder.
QString AppViewModel::panelFolder() const
{
    if (!m_sourcePath.isEmpty())
        return QFileInfo(m_sourcePath).absolutePath();
    return m_localFolder.isEmpty() ? QDir::homePath() : m_localFolder;
}

void AppViewModel::loadRecentFiles()
{
    m_recentFiles.load();
    emit recentFilesChanged();
}

// Each addition is written to the settings at once.
void AppViewModel::addToRecentFiles(const QString &path)
{
    m_recentFiles.add(path);
    emit recentFilesChanged();
    saveRecentFiles();
}

void AppViewModel::saveRecentFiles()
{
    m_recentFiles.save();
}

void AppViewModel::clearRecentFiles()
{
    m_recentFiles.clear();
    emit recentFilesChanged();
}
