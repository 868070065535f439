/*
 * The view model of the disk pane: the current folder's listing, the breadcrumb trail that leads
 * to it, the selection, the sort order and an error message. Reading the listing and every edit
 * run later through post, and each fetches the filesystem again when it runs. Edits go through
 * postEdit, which wraps them in m_app->recordEdit, shows any error and then reads the listing
 * again. A new disk returns the pane to the root. A restored image keeps the deepest crumb that
 * still exists.
 */
#include "panes/diskpaneviewmodel.h"

#include "app/appviewmodel.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/gemdosfilesystem.h"
#include "gemdos/gemdostree.h"
#include "panes/batchsummary.h"
#include "panes/diskentrydisplay.h"
#include "panes/listedentries.h"
#include "panes/listingorder.h"

#include <QCollator>
#include <set>
#include <tuple>

using diskentrydisplay::displayName;

namespace {

DiskBreadcrumb rootBreadcrumb()
{
    // Cluster 0 is taken as the root throughout, as folderName shows.
    return {DiskPaneViewModel::tr("/ (root)"), 0};
}

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Counts depth first; a cluster met twice on the way down means a damaged tree.
qint64 countFiles(const GEMDOSFilesystem &fs, quint16 cluster, std::set<quint16> &path)
{
    // path holds only the clusters on the current descent, and each one is erased on the way back.
    // A folder met again on another branch passes; only a loop throws.
    if (!path.insert(cluster).second)
        throw GEMDOSError::corruptFilesystem("a folder contains itself");
    qint64 files = 0;
    for (const GEMDOSEntry &child : fs.listDirectory(cluster))
        files += child.isDirectory() ? countFiles(fs, child.startCluster, path) : 1;
    path.erase(cluster);
    return files;
}

} // namespace

// Empty for a file, when there is no filesystem, or when listing or counting throws.
std::optional<qint64> DiskPaneViewModel::filesInside(const GEMDOSEntry &entry) const
{
    const auto fs = m_app ? m_app->filesystem() : nullptr;
    if (!entry.isDirectory() || !fs)
        return std::nullopt;
    try {
        std::set<quint16> path;
        return countFiles(*fs, entry.startCluster, path);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

DiskPaneViewModel::DiskPaneViewModel(AppViewModel *appViewModel, QObject *parent)
    : DeferredWorkModel(parent), m_app(appViewModel), m_breadcrumbs{rootBreadcrumb()}
{
    // Without an AppViewModel, the model never reacts to disk changes.
    if (m_app) {
        connect(m_app, &AppViewModel::diskChanged, this,
                &DiskPaneViewModel::diskInfoStringChanged);
        // A newly loaded disk clears the selection and returns to the root, since the old clusters
        // mean nothing on it.
        connect(&m_app->notifications(), &AppNotifications::diskLoaded, this, [this] {
            setSelectedEntries({});
            navigateToBreadcrumb(0);
        });
        connect(&m_app->notifications(), &AppNotifications::imageRestored, this,
                &DiskPaneViewModel::returnToExistingFolder);
    }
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

// Searches only the current listing, so an entry in another folder gives nothing.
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
    // Signals only when the selection actually changes.
    QList<GEMDOSEntry> unique = selectionrules::withoutRepeats(entries);
    if (unique == m_selection)
        return;
    m_selection = std::move(unique);
    emit selectedEntriesChanged();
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

// Callers always pass at least the root crumb, and the current cluster follows the last one.
void DiskPaneViewModel::setBreadcrumbs(QList<DiskBreadcrumb> breadcrumbs)
{
    m_breadcrumbs = std::move(breadcrumbs);
    emit breadcrumbsChanged();
    setCurrentCluster(m_breadcrumbs.last().cluster);
}

// The file and folder counts cover only the current listing. Free and total space are whole KB
// rounded down, so 1536 free bytes show as 1.
QString DiskPaneViewModel::diskInfoString() const
{
    const auto fs = filesystem();
    if (!fs)
        return tr("No disk loaded");
    const VolumeUsage usage = fs->usage();
    // Neither folders nor the volume label count as files.
    const auto files = std::count_if(m_entries.begin(), m_entries.end(), [](const auto &entry) {
        return !entry.attributes.contains(FileAttributes::directory) &&
               !entry.attributes.contains(FileAttributes::volumeLabel);
    });
    const auto directories = std::count_if(m_entries.begin(), m_entries.end(),
                                           [](const auto &entry) { return entry.isDirectory(); });
    return tr("%1 KB free of %2 KB \u00B7 %3, %4 \u00B7 %5")
        .arg(QString::number(usage.freeBytes / 1024), QString::number(usage.totalBytes / 1024),
             tr("%n files", nullptr, int(files)), tr("%n dirs", nullptr, int(directories)),
             QString::fromStdString(fs->image().geometry().description()));
}

void DiskPaneViewModel::refresh()
{
    // With no filesystem, the listing and selection are cleared at once instead of later.
    if (!filesystem()) {
        setEntries({});
        setSelectedEntries({});
        return;
    }
    setLoading(true);
    post([this] {
        // Undo mounts the volume anew, so the one of now may differ from the one of the call.
        const auto fs = filesystem();
        try {
            const std::vector<GEMDOSEntry> listed =
                fs ? fs->list(m_currentCluster) : std::vector<GEMDOSEntry>();
            // The entries are sorted before they are stored. The selection then keeps only those
            // entries isSameEntry finds in the new listing. On an error the old listing stays and
            // the message is shown.
            setEntries(sort(QList<GEMDOSEntry>(listed.begin(), listed.end())));
            setSelectedEntries(
                selectionrules::stillListed(m_selection, m_entries, listedentries::isSameEntry));
        } catch (const std::exception &error) {
            setErrorMessage(describe(error));
        }
        setLoading(false);
    });
}

// Walks down from the root and keeps each next crumb only while its parent still lists a folder
// with the same cluster and name. With root/A/B and A renamed, the walk stops at the root.
void DiskPaneViewModel::returnToExistingFolder()
{
    const auto fs = filesystem();
    qsizetype deepest = 0;
    try {
        while (fs && deepest + 1 < m_breadcrumbs.size()) {
            const DiskBreadcrumb &next = m_breadcrumbs[deepest + 1];
            const std::vector<GEMDOSEntry> listed = fs->list(m_breadcrumbs[deepest].cluster);
            const bool there = std::any_of(listed.begin(), listed.end(), [&](const auto &entry) {
                return entry.isDirectory() && entry.startCluster == next.cluster &&
                       displayName(entry) == next.name;
            });
            if (!there)
                break;
            ++deepest;
        }
    } catch (const std::exception &) {
        // A folder that cannot be listed is no place to stay in.
    }
    navigateToBreadcrumb(int(deepest));
}

void DiskPaneViewModel::openDirectory(const GEMDOSEntry &entry)
{
    if (!entry.isDirectory())
        return;
    // Appends the folder's crumb, then reads the listing of its cluster.
    QList<DiskBreadcrumb> breadcrumbs = m_breadcrumbs;
    breadcrumbs.append({displayName(entry), entry.startCluster});
    setBreadcrumbs(std::move(breadcrumbs));
    refresh();
}

void DiskPaneViewModel::navigateToBreadcrumb(int index)
{
    // An index outside the trail is ignored. Index 0 keeps only the root.
    if (index < 0 || index >= m_breadcrumbs.size())
        return;
    setBreadcrumbs(m_breadcrumbs.mid(0, index + 1));
    refresh();
}

void DiskPaneViewModel::goUp()
{
    // Does nothing at the root.
    if (m_breadcrumbs.size() <= 1)
        return;
    setBreadcrumbs(m_breadcrumbs.mid(0, m_breadcrumbs.size() - 1));
    refresh();
}

void DiskPaneViewModel::setSort(SortColumn column)
{
    // chooseSortColumn updates m_sortColumn and m_sortAscending. The current entries are then
    // re-sorted without being read again.
    chooseSortColumn(column, m_sortColumn, m_sortAscending);
    emit sortChanged();
    setEntries(sort(m_entries));
}

QList<GEMDOSEntry> DiskPaneViewModel::sort(QList<GEMDOSEntry> entries) const
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names compare without case, and dates compare by date, then time.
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
        // Reached only for a column value outside the enumerators.
        return false;
    };
    // The isDirectory predicate and the comparison both go to sortedListing, which orders the
    // list.
    return sortedListing(
        std::move(entries), m_sortAscending,
        [](const GEMDOSEntry &entry) { return entry.isDirectory(); }, less);
}

void DiskPaneViewModel::postEdit(const QString &stepName,
                                 std::function<void(GEMDOSFilesystem &)> work)
{
    // Without a filesystem at call time, the edit is dropped.
    if (!filesystem())
        return;
    post([this, stepName, work = std::move(work)] {
        const auto fs = filesystem();
        if (!fs || !m_app)
            return;
        try {
            // work runs inside m_app->recordEdit under stepName.
            m_app->recordEdit(stepName, [&] { work(*fs); });
        } catch (const std::exception &error) {
            setErrorMessage(describe(error));
        }
        // Whatever was done before a failure stays done and must be seen.
        emit diskInfoStringChanged();
        // The listing is read again whether the edit succeeded or not.
        refresh();
    });
}

namespace {

// The entry as the directory lists it now; throws fileNotFound when it is gone.
GEMDOSEntry findAgain(const GEMDOSFilesystem &fs, quint16 directory, const GEMDOSEntry &entry)
{
    // Looks up the entry as the directory lists it now, not as the stale row holds it.
    const auto found = listedentries::findAgain(fs, directory, {entry});
    if (found.entries.isEmpty())
        throw GEMDOSError::fileNotFound(entry.displayName());
    return found.entries.constFirst();
}

} // namespace

QString DiskPaneViewModel::folderName(quint16 cluster) const
{
    // Folders are quoted by crumb name or listing name. An unknown cluster gives an empty string,
    // and batchsummary then omits the place.
    if (cluster == 0)
        return tr("the root folder");
    const auto named = [](const QString &name) { return QStringLiteral("'%1'").arg(name); };
    for (const DiskBreadcrumb &crumb : m_breadcrumbs) {
        if (crumb.cluster == cluster)
            return named(crumb.name);
    }
    for (const GEMDOSEntry &entry : m_entries) {
        if (entry.isDirectory() && entry.startCluster == cluster)
            return named(displayName(entry));
    }
    return {};
}

void DiskPaneViewModel::deleteSelected()
{
    // The selection, directory and folder name are captured now, because the work runs later,
    // after they may have changed.
    postEdit(tr("Delete"), [this, selection = m_selection, directory = m_currentCluster,
                            folder = folderName(m_currentCluster)](GEMDOSFilesystem &fs) {
        // found.gone holds the names no longer listed. They are reported only after the others are
        // deleted.
        const listedentries::Found found = listedentries::findAgain(fs, directory, selection);
        qsizetype deleted = 0;
        try {
            for (const GEMDOSEntry &entry : found.entries) {
                gemdostree::deleteTree(fs, entry);
                ++deleted;
            }
        } catch (const std::exception &error) {
            // The total is the whole selection, gone entries included. Deleting 2 of 4 before a
            // failure reports "Deleted 2 of 4 items from 'DOCS'." and the cause.
            throw std::runtime_error(batchsummary::message(batchsummary::Verb::deleted, deleted,
                                                           selection.size(), describe(error),
                                                           folder)
                                         .toStdString());
        }
        if (!found.gone.isEmpty()) {
            const QString gone = tr("No longer there: %1.").arg(found.gone.join(u", "));
            throw std::runtime_error(batchsummary::message(batchsummary::Verb::deleted, deleted,
                                                           selection.size(), gone, folder)
                                         .toStdString());
        }
    });
}

void DiskPaneViewModel::rename(const GEMDOSEntry &entry, const QString &newName)
{
    postEdit(tr("Rename"), [entry, newName, directory = m_currentCluster](GEMDOSFilesystem &fs) {
        // findAgain throws fileNotFound when the entry has gone, so nothing is renamed.
        fs.rename(findAgain(fs, directory, entry), newName.toStdString(), directory);
    });
}

void DiskPaneViewModel::createDirectory(const QString &name)
{
    postEdit(tr("New Folder"), [this, name](GEMDOSFilesystem &fs) {
        // Unlike the other edits, this one reads m_currentCluster when the work runs, not when it
        // is posted.
        fs.createDirectory(name.toStdString(), m_currentCluster);
    });
}

void DiskPaneViewModel::moveEntry(const GEMDOSEntry &entry, quint16 intoCluster)
{
    // An entry is never moved into its own start cluster.
    if (entry.startCluster == intoCluster)
        return;
    postEdit(tr("Move"), [entry, intoCluster, directory = m_currentCluster](GEMDOSFilesystem &fs) {
        gemdostree::moveEntry(fs, findAgain(fs, directory, entry), intoCluster);
    });
}

void DiskPaneViewModel::moveEntryWithId(const EntryId &id, quint16 intoCluster)
{
    // Ids that are not in the current listing are ignored.
    if (const auto entry = entryWithId(id))
        moveEntry(*entry, intoCluster);
}
