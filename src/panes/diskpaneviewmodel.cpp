#include "panes/diskpaneviewmodel.h"

#include "app/appviewmodel.h"
#include "app/hostpath.h"
#include "app/prompts.h"
#include "gemdos/filename83.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/gemdosfilesystem.h"
#include "gemdos/gemdostree.h"
#include "gemdos/hosttransfer.h"
#include "host/hostfilesystem.h"
#include "panes/diskentrydisplay.h"
#include "panes/listingorder.h"
#include "panes/localpaneviewmodel.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <tuple>

using diskentrydisplay::displayName;

namespace {

const DiskBreadcrumb rootBreadcrumb{QStringLiteral("/ (root)"), 0};

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Tells whether anything was written to the image while it lived, without changing what the
// image's own flag says afterwards.
class ImageWriteWatch
{
public:
    explicit ImageWriteWatch(DiskImage &image) : m_image(image), m_wasModified(image.isModified())
    {
        m_image.setModified(false);
    }
    ~ImageWriteWatch() { m_image.setModified(m_wasModified || m_image.isModified()); }
    ImageWriteWatch(const ImageWriteWatch &) = delete;
    ImageWriteWatch &operator=(const ImageWriteWatch &) = delete;

    bool wroteAnything() const { return m_image.isModified(); }

private:
    DiskImage &m_image;
    bool m_wasModified;
};

void printDragFailure(const QString &description)
{
    QTextStream(stdout) << "Failed to prepare drag URL: " << description << Qt::endl;
}

} // namespace

AppViewModel *DiskPaneViewModel::appViewModel() const
{
    return m_app;
}

DiskPaneViewModel::DiskPaneViewModel(AppViewModel *appViewModel, QObject *parent)
    : DeferredWorkModel(parent), m_app(appViewModel), m_breadcrumbs{rootBreadcrumb}
{
    if (m_app) {
        connect(m_app, &AppViewModel::diskChanged, this,
                &DiskPaneViewModel::diskInfoStringChanged);
        connect(&m_app->notifications(), &AppNotifications::diskLoaded, this, [this] {
            setSelectedEntries({});
            navigateToBreadcrumb(0);
        });
    }
    // The drag copies are of no use once the program ends.
    if (auto *application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this,
                &DiskPaneViewModel::removeDragFolders);
    }
}

DiskPaneViewModel::~DiskPaneViewModel()
{
    removeDragFolders();
}

void DiskPaneViewModel::removeDragFolders()
{
    for (const QString &folder : std::as_const(m_dragFolders)) {
        try {
            host::remove(toStdPath(folder));
        } catch (const std::exception &) {
            // Nothing more can be done about a copy the system will not let go.
        }
    }
    m_dragFolders.clear();
}

std::shared_ptr<GEMDOSFilesystem> DiskPaneViewModel::filesystem() const
{
    return m_app ? m_app->filesystem() : nullptr;
}

void DiskPaneViewModel::markDirty()
{
    if (m_app)
        m_app->setDirty(true);
    // The free space has changed even when the listing is not read again.
    emit diskInfoStringChanged();
}

std::function<bool(const std::string &)> DiskPaneViewModel::overwriteQuestion() const
{
    return [app = m_app](const std::string &name) {
        return app && app->prompts().askOverwrite(QString::fromStdString(name));
    };
}

std::optional<GEMDOSEntry> DiskPaneViewModel::entryWithId(const EntryId &id) const
{
    for (const GEMDOSEntry &entry : m_entries) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

void DiskPaneViewModel::setSelectedEntries(const QList<GEMDOSEntry> &entries)
{
    QList<GEMDOSEntry> unique;
    for (const GEMDOSEntry &entry : entries) {
        if (selectionrules::indexOfId(unique, entry) < 0)
            unique.append(entry);
    }
    if (unique == m_selection)
        return;
    m_selection = unique;
    emit selectedEntriesChanged();
}

bool DiskPaneViewModel::isSelected(const EntryId &id) const
{
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [&](const GEMDOSEntry &entry) { return entry.id == id; });
}

void DiskPaneViewModel::clickEntry(const GEMDOSEntry &entry,
                                   selectionrules::ClickModifier modifier)
{
    setSelectedEntries(
        selectionrules::selectionAfterClick(m_selection, m_entries, entry, modifier));
}

void DiskPaneViewModel::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void DiskPaneViewModel::setEntries(QList<GEMDOSEntry> entries)
{
    m_entries = std::move(entries);
    emit entriesChanged();
    emit diskInfoStringChanged();
}

void DiskPaneViewModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit isLoadingChanged();
}

void DiskPaneViewModel::setCurrentCluster(quint16 cluster)
{
    if (m_currentCluster == cluster)
        return;
    m_currentCluster = cluster;
    emit currentClusterChanged();
}

void DiskPaneViewModel::setBreadcrumbs(QList<DiskBreadcrumb> breadcrumbs)
{
    m_breadcrumbs = std::move(breadcrumbs);
    emit breadcrumbsChanged();
    setCurrentCluster(m_breadcrumbs.last().cluster);
}

QString DiskPaneViewModel::diskInfoString() const
{
    const auto fs = filesystem();
    if (!fs)
        return QStringLiteral("No disk loaded");
    const BootSector &boot = fs->fat().bootSector();
    const std::int64_t freeBytes =
        fs->fat().freeClusterCount() * boot.sectorsPerCluster * boot.bytesPerSector;
    const DiskGeometry &geometry = fs->image().geometry();
    const auto files = std::count_if(m_entries.begin(), m_entries.end(), [](const auto &entry) {
        return !entry.attributes.contains(FileAttributes::directory) &&
               !entry.attributes.contains(FileAttributes::volumeLabel);
    });
    const auto directories = std::count_if(m_entries.begin(), m_entries.end(),
                                           [](const auto &entry) { return entry.isDirectory(); });
    return QStringLiteral("%1 KB free of %2 KB \u00B7 %3 files, %4 dirs \u00B7 %5")
        .arg(freeBytes / 1024)
        .arg(geometry.totalBytes() / 1024)
        .arg(files)
        .arg(directories)
        .arg(QString::fromStdString(geometry.description()));
}

void DiskPaneViewModel::refresh()
{
    const auto fs = filesystem();
    if (!fs) {
        setEntries({});
        return;
    }
    setLoading(true);
    post([this, fs] {
        try {
            const std::vector<GEMDOSEntry> listed = fs->list(m_currentCluster);
            setEntries(sort(QList<GEMDOSEntry>(listed.begin(), listed.end())));
            // The new ids match nothing selected before, and old slots may have been reused.
            setSelectedEntries({});
        } catch (const std::exception &error) {
            setErrorMessage(describe(error));
        }
        setLoading(false);
    });
}

void DiskPaneViewModel::openDirectory(const GEMDOSEntry &entry)
{
    if (!entry.isDirectory())
        return;
    QList<DiskBreadcrumb> breadcrumbs = m_breadcrumbs;
    breadcrumbs.append({displayName(entry), entry.startCluster});
    setBreadcrumbs(std::move(breadcrumbs));
    refresh();
}

void DiskPaneViewModel::navigateToBreadcrumb(int index)
{
    if (index < 0 || index >= m_breadcrumbs.size())
        return;
    setBreadcrumbs(m_breadcrumbs.mid(0, index + 1));
    refresh();
}

void DiskPaneViewModel::goUp()
{
    if (m_breadcrumbs.size() <= 1)
        return;
    setBreadcrumbs(m_breadcrumbs.mid(0, m_breadcrumbs.size() - 1));
    refresh();
}

void DiskPaneViewModel::setSort(SortColumn column)
{
    chooseSortColumn(column, m_sortColumn, m_sortAscending);
    emit sortChanged();
    setEntries(sort(m_entries));
}

QList<GEMDOSEntry> DiskPaneViewModel::sort(QList<GEMDOSEntry> entries) const
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto less = [&](const GEMDOSEntry &a, const GEMDOSEntry &b) {
        switch (m_sortColumn) {
        case SortColumn::name:
            return collator.compare(displayName(a), displayName(b)) < 0;
        case SortColumn::size:
            return a.fileSize < b.fileSize;
        case SortColumn::date:
            return std::tie(a.fatDate, a.fatTime) < std::tie(b.fatDate, b.fatTime);
        case SortColumn::attr:
            return a.attributes.rawValue < b.attributes.rawValue;
        }
        return false;
    };
    return sortedListing(
        std::move(entries), m_sortAscending,
        [](const GEMDOSEntry &entry) { return entry.isDirectory(); }, less);
}

bool DiskPaneViewModel::importFile(const QString &url, quint16 intoCluster)
{
    const auto fs = filesystem();
    if (!fs)
        return false;
    ImageWriteWatch watch(fs->image());
    const hosttransfer::Report report =
        hosttransfer::importItem(*fs, toStdPath(url), intoCluster, overwriteQuestion());
    for (const std::string &skipped : report.problems)
        setErrorMessage(QString::fromStdString(skipped));
    // An item declined at its own overwrite question leaves the image as it was.
    if (watch.wroteAnything())
        markDirty();
    report.rethrowFailure();
    return report.complete;
}

void DiskPaneViewModel::importFiles(const QStringList &urls, quint16 intoCluster)
{
    post([this, urls, intoCluster] {
        setLoading(true);
        for (const QString &url : urls) {
            try {
                importFile(url, intoCluster);
            } catch (const std::exception &error) {
                setErrorMessage(describe(error));
                setLoading(false);
                return;
            }
        }
        refresh();
        setLoading(false);
    });
}

void DiskPaneViewModel::importDrop(const QStringList &urls, quint16 intoCluster,
                                   const LocalPaneViewModel &localPane)
{
    QStringList selected;
    for (const LocalItem &item : localPane.selectedItems())
        selected.append(QDir::cleanPath(item.url));
    const bool dragsSelection = std::any_of(urls.begin(), urls.end(), [&](const QString &url) {
        return selected.contains(QDir::cleanPath(url));
    });
    importFiles(dragsSelection ? selected : urls, intoCluster);
}

void DiskPaneViewModel::copyToRight(const QStringList &urls)
{
    copyItemsToRight(urls, nullptr);
}

void DiskPaneViewModel::moveToRight(const QStringList &urls, LocalPaneViewModel &localPane)
{
    copyItemsToRight(urls, &localPane);
}

void DiskPaneViewModel::copyItemsToRight(const QStringList &urls, LocalPaneViewModel *movingFrom)
{
    post([this, urls, localPane = QPointer<LocalPaneViewModel>(movingFrom),
          moving = movingFrom != nullptr] {
        setLoading(true);
        for (const QString &url : urls) {
            try {
                const bool complete = importFile(url, m_currentCluster);
                if (complete && moving) {
                    try {
                        host::remove(toStdPath(url));
                    } catch (const std::exception &) {
                        // The copy is in the image; the item simply stays on the host too.
                    }
                }
            } catch (const std::exception &error) {
                setErrorMessage(describe(error));
            }
        }
        refresh();
        if (localPane)
            localPane->refresh();
        setLoading(false);
    });
}

bool DiskPaneViewModel::extract(const GEMDOSEntry &entry, const QString &folder,
                                const ProblemReport &report)
{
    const auto fs = filesystem();
    if (!fs)
        return false;
    const hosttransfer::Report extracted =
        hosttransfer::extractEntry(*fs, entry, toStdPath(folder), overwriteQuestion());
    for (const std::string &problem : extracted.problems)
        report(QString::fromStdString(problem));
    extracted.rethrowFailure();
    return extracted.complete;
}

bool DiskPaneViewModel::extractEntry(const GEMDOSEntry &entry, const QString &folder)
{
    return extract(entry, folder, [this](const QString &problem) { setErrorMessage(problem); });
}

std::optional<QString> DiskPaneViewModel::prepareDragURL(const GEMDOSEntry &entry)
{
    const auto fs = filesystem();
    if (!fs)
        return std::nullopt;
    try {
        const QString folder =
            QDir(QDir::tempPath()).filePath(QString::fromStdString(entry.id.toString()));
        if (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink()) {
            try {
                host::remove(toStdPath(folder));
            } catch (const std::exception &) {
                // A stale copy that cannot be removed is overwritten below where possible.
            }
        }
        host::createDirectories(toStdPath(folder));
        if (!m_dragFolders.contains(folder))
            m_dragFolders.append(folder);
        // A drag never asks: the folder starts empty, and twins inside a damaged folder
        // simply replace each other.
        const hosttransfer::Report report = hosttransfer::extractEntry(
            *fs, entry, toStdPath(folder), [](const std::string &) { return true; });
        for (const std::string &problem : report.problems)
            printDragFailure(QString::fromStdString(problem));
        report.rethrowFailure();
        if (!hosttransfer::isSafeHostName(entry.displayName()))
            return std::nullopt;
        return QDir(folder).filePath(displayName(entry));
    } catch (const std::exception &error) {
        printDragFailure(describe(error));
        return std::nullopt;
    }
}

void DiskPaneViewModel::exportDirectory(const GEMDOSEntry &directory, const QString &folder)
{
    const auto fs = filesystem();
    if (!fs)
        return;
    const hosttransfer::Report report =
        hosttransfer::exportDirectory(*fs, directory, toStdPath(folder));
    for (const std::string &problem : report.problems)
        printDragFailure(QString::fromStdString(problem));
    report.rethrowFailure();
}

void DiskPaneViewModel::copyToLeft(const QList<GEMDOSEntry> &entries,
                                   LocalPaneViewModel &localPane)
{
    copyEntriesToLeft(entries, localPane, false);
}

void DiskPaneViewModel::moveToLeft(const QList<GEMDOSEntry> &entries,
                                   LocalPaneViewModel &localPane)
{
    copyEntriesToLeft(entries, localPane, true);
}

void DiskPaneViewModel::copyEntriesToLeft(const QList<GEMDOSEntry> &entries,
                                          LocalPaneViewModel &localPane, bool removeCopied)
{
    post([this, entries, destination = localPane.currentURL(),
          localPane = QPointer<LocalPaneViewModel>(&localPane), removeCopied] {
        setLoading(true);
        for (const GEMDOSEntry &entry : entries) {
            try {
                const bool complete = extractEntry(entry, destination);
                const auto fs = filesystem();
                if (complete && removeCopied && fs) {
                    gemdostree::deleteTree(*fs, entry);
                    markDirty();
                }
            } catch (const std::exception &error) {
                setErrorMessage(describe(error));
            }
        }
        if (removeCopied)
            refresh();
        if (localPane)
            localPane->refresh();
        setLoading(false);
    });
}

bool DiskPaneViewModel::isDragOfSelection(const QString &droppedPath) const
{
    if (!droppedPath.contains(QDir::tempPath()))
        return false;
    const QString name = lastPathComponent(droppedPath);
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [&](const GEMDOSEntry &entry) { return displayName(entry) == name; });
}

void DiskPaneViewModel::exportSelectionTo(const QString &folder)
{
    const auto report = [app = m_app](const QString &problem) {
        if (app)
            app->reportError(problem);
    };
    setLoading(true);
    for (const GEMDOSEntry &entry : std::as_const(m_selection)) {
        try {
            extract(entry, folder, report);
        } catch (const std::exception &error) {
            report(describe(error));
        }
    }
    setLoading(false);
}

void DiskPaneViewModel::postEdit(std::function<void(GEMDOSFilesystem &)> work)
{
    const auto fs = filesystem();
    if (!fs)
        return;
    post([this, fs, work = std::move(work)] {
        try {
            work(*fs);
        } catch (const std::exception &error) {
            setErrorMessage(describe(error));
        }
    });
}

void DiskPaneViewModel::deleteSelected()
{
    postEdit([this, selection = m_selection](GEMDOSFilesystem &fs) {
        for (const GEMDOSEntry &entry : selection)
            gemdostree::deleteTree(fs, entry);
        setSelectedEntries({});
        markDirty();
        refresh();
    });
}

void DiskPaneViewModel::rename(const GEMDOSEntry &entry, const QString &newName)
{
    postEdit([this, entry, newName](GEMDOSFilesystem &fs) {
        // The file system's rename does not know the entry's directory, so look for a clash
        // in the listing of it.
        const QString sanitised =
            QString::fromStdString(Filename83::sanitise(newName.toStdString()));
        for (const GEMDOSEntry &other : std::as_const(m_entries)) {
            const bool sameSlot = other.directorySector == entry.directorySector &&
                                  other.directoryOffset == entry.directoryOffset;
            if (!sameSlot && displayName(other).toUpper() == sanitised.toUpper())
                throw GEMDOSError::fileAlreadyExists(sanitised.toStdString());
        }
        fs.rename(entry, newName.toStdString());
        markDirty();
        refresh();
    });
}

void DiskPaneViewModel::createDirectory(const QString &name)
{
    postEdit([this, name](GEMDOSFilesystem &fs) {
        fs.createDirectory(name.toStdString(), m_currentCluster);
        markDirty();
        refresh();
    });
}

void DiskPaneViewModel::moveEntry(const GEMDOSEntry &entry, quint16 intoCluster)
{
    if (entry.startCluster == intoCluster)
        return;
    postEdit([this, entry, intoCluster](GEMDOSFilesystem &fs) {
        gemdostree::moveEntry(fs, entry, intoCluster);
        markDirty();
        refresh();
    });
}

void DiskPaneViewModel::moveEntryWithId(const EntryId &id, quint16 intoCluster)
{
    if (const auto entry = entryWithId(id))
        moveEntry(*entry, intoCluster);
}

void DiskPaneViewModel::moveDirectoryContents(quint16 fromCluster, quint16 toCluster)
{
    if (const auto fs = filesystem())
        gemdostree::moveDirectoryContents(*fs, fromCluster, toCluster);
}
