/*
 * Drives the host pane. Navigation sets the path, moves the folder watch and asks for a listing;
 * the listing reads the folder inside postAfterWorker, and its result is applied back on the model
 * only when no newer listing has begun. Each applied listing replaces the rows and trims the
 * selection to the paths still shown. Every change the watcher reports restarts a 250 ms
 * single-shot timer whose timeout relists quietly. Host file operations send their failures to the
 * application model and then refresh.
 */
#include "panes/localpaneviewmodel.h"

#include "app/appviewmodel.h"
#include "app/hostpath.h"
#include "app/prompts.h"
#include "host/folderentries.h"
#include "host/hostfilesystem.h"
#include "panes/listingorder.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

QString cleanAbsolutePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The pane shows this instead of its rows.
QString unreadableFolderText(const QString &folder, const std::exception &error)
{
    // Only a host error carrying an error code gets the text naming the folder; any other
    // exception shows its own message.
    const auto *hostError = dynamic_cast<const host::HostError *>(&error);
    if (!hostError || !hostError->code())
        return describe(error);
    // The root is named as "/" itself rather than by its last component.
    const QString name = folder == QLatin1String("/") ? folder : lastPathComponent(folder);
    return LocalPaneViewModel::tr("Cannot read '%1': %2")
        .arg(name, QString::fromStdString(hostError->code().message()));
}

} // namespace

LocalPaneViewModel::LocalPaneViewModel(AppViewModel *appViewModel, QObject *parent)
    : DeferredWorkModel(parent), m_app(appViewModel)
{
    m_changeDelay.setSingleShot(true);
    m_changeDelay.setInterval(250);
    // Each change restarts the timer, so a burst of changes ends in one quiet relisting 250 ms
    // after the last of them.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_changeDelay,
            qOverload<>(&QTimer::start));
    connect(&m_changeDelay, &QTimer::timeout, this, [this] { relist(true); });
    // Added to the history, so the history starts with this one folder at index 0.
    navigateTo(QDir::homePath());
}

void LocalPaneViewModel::setSelectedItems(const QList<LocalItem> &items)
{
    QList<LocalItem> unique = selectionrules::withoutRepeats(items);
    // LocalItem compares by id, so setting the same members again emits nothing.
    if (unique == m_selection)
        return;
    m_selection = std::move(unique);
    emit selectedItemsChanged();
}

void LocalPaneViewModel::clickItem(const LocalItem &item, selectionrules::ClickModifier modifier)
{
    setSelectedItems(selectionrules::selectionAfterClick(m_selection, m_items, item, modifier));
}

bool LocalPaneViewModel::canGoUp() const
{
    return m_currentPath != QLatin1String("/");
}

void LocalPaneViewModel::setCurrentPath(const QString &path)
{
    if (m_currentPath == path)
        return;
    m_currentPath = path;
    // Any change of path drops m_cameFrom; goUp sets it again after its navigateTo, so only goUp's
    // own move keeps a folder to select.
    m_cameFrom.clear();
    watchCurrentFolder();
    emit currentPathChanged();
}

void LocalPaneViewModel::watchCurrentFolder()
{
    // The folder left is unwatched and a pending delayed relisting cancelled, so a change there
    // cannot relist the new folder.
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_changeDelay.stop();
    // A folder that is not there cannot be watched; its listing says so.
    if (QFileInfo(m_currentPath).isDir())
        m_watcher.addPath(m_currentPath);
}

void LocalPaneViewModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit isLoadingChanged();
}

void LocalPaneViewModel::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void LocalPaneViewModel::setItems(QList<LocalItem> items)
{
    m_items = std::move(items);
    emit itemsChanged();
    // A drag or a command must never take items the pane no longer shows.
    setSelectedItems(selectionrules::stillListed(
        m_selection, m_items,
        [](const LocalItem &a, const LocalItem &b) { return a.path == b.path; }));
}

void LocalPaneViewModel::reportError(const QString &message)
{
    if (m_app)
        m_app->reportError(message);
}

void LocalPaneViewModel::navigateTo(const QString &path, bool addToHistory)
{
    const QString folder = cleanAbsolutePath(path);
    setCurrentPath(folder);
    if (addToHistory) {
        // Example: history [A, B, C] at index 0; navigating to D keeps [A] and appends D, giving
        // [A, D] at index 1. At the start the index is -1, so nothing is cut.
        if (m_historyIndex < m_history.size() - 1)
            m_history = m_history.mid(0, m_historyIndex + 1);
        m_history.append(folder);
        m_historyIndex = int(m_history.size()) - 1;
        emit historyChanged();
    }
    refresh();
}

void LocalPaneViewModel::goBack()
{
    if (!canGoBack())
        return;
    // Back and forward only move the index; the list stays, so the other direction can return
    // along it.
    --m_historyIndex;
    emit historyChanged();
    setCurrentPath(m_history.at(m_historyIndex));
    refresh();
}

void LocalPaneViewModel::goForward()
{
    if (!canGoForward())
        return;
    ++m_historyIndex;
    emit historyChanged();
    setCurrentPath(m_history.at(m_historyIndex));
    refresh();
}

void LocalPaneViewModel::goUp()
{
    const QString left = m_currentPath;
    // QFileInfo gives "/" as the root's own parent, so at the root parent equals left and nothing
    // happens.
    const QString parent = cleanAbsolutePath(QFileInfo(left).path());
    if (parent == left)
        return;
    navigateTo(parent);
    // Set after navigateTo, whose setCurrentPath clears it; the listing is only posted, so it
    // still finds this value when it applies.
    m_cameFrom = left;
}

void LocalPaneViewModel::refresh()
{
    relist(false);
}

void LocalPaneViewModel::relist(bool quietly)
{
    if (!quietly)
        setLoading(true);
    // The path and sort are read when the posted work runs, so several refreshes in one turn all
    // list the latest folder.
    post([this] {
        // Each listing takes a new number; a result whose number is no longer the latest is
        // dropped, so a slow listing of a folder left behind never overwrites a newer one.
        const quint64 listing = ++m_listings;
        const QString folder = m_currentPath;
        const SortColumn column = m_sortColumn;
        const bool ascending = m_sortAscending;
        postAfterWorker([=, this]() -> std::function<void()> {
            QList<LocalItem> listed;
            QString error;
            try {
                // Read and sorted with copies of the path and sort, since the model's fields may
                // change meanwhile; the returned function applies the result.
                listed = sorted(listFolder(folder), column, ascending);
            } catch (const std::exception &e) {
                // A failure becomes the pane's error text instead of rows.
                error = unreadableFolderText(folder, e);
            }
            return [=, this, listed = std::move(listed)]() mutable {
                if (listing != m_listings)
                    return;
                // If the sort was changed while the listing ran, the rows are sorted again by the
                // current column.
                if (column != m_sortColumn || ascending != m_sortAscending)
                    listed = sort(std::move(listed));
                // Selected before the rows arrive, so that the view can scroll to it at once.
                for (const LocalItem &item : listed) {
                    // Example: after goUp from /home/a/docs, the listing of /home/a selects the
                    // docs row here, and setItems keeps it because its path is listed.
                    if (!m_cameFrom.isEmpty() && item.path == m_cameFrom)
                        setSelectedItems({item});
                }
                m_cameFrom.clear();
                setErrorMessage(error);
                // On failure the rows are emptied, and setItems then drops the whole selection.
                setItems(error.isEmpty() ? std::move(listed) : QList<LocalItem>());
                setLoading(false);
            };
        });
    });
}

QList<LocalItem> LocalPaneViewModel::listFolder(const QString &folder)
{
    // One stat() per item: a folder of 20,000 files lists without a pause.
    const std::vector<host::FolderEntry> entries = host::listFolderEntries(toStdPath(folder));
    // Example: folder "/" keeps prefix "/", so "etc" becomes "/etc" and not "//etc"; "/home" gets
    // "/home/".
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    const QDateTime now = QDateTime::currentDateTime();
    QList<LocalItem> items;
    items.reserve(qsizetype(entries.size()));
    for (const host::FolderEntry &entry : entries) {
        LocalItem item;
        item.name = QFile::decodeName(entry.name.c_str());
        item.path = prefix + item.name;
        item.isDirectory = entry.isDirectory;
        item.fileSize = qint64(entry.size);
        // Kept in UTC: the list converts only the rows it shows.
        item.modifiedDate =
            entry.hasModified
                ? QDateTime::fromMSecsSinceEpoch(entry.modifiedNanoseconds / 1000000, Qt::UTC)
                : now;
        items.append(std::move(item));
    }
    return items;
}

void LocalPaneViewModel::setSort(SortColumn column)
{
    // Sorts the rows already held at once, without listing the folder again.
    chooseSortColumn(column, m_sortColumn, m_sortAscending);
    emit sortChanged();
    setItems(sort(m_items));
}

QList<LocalItem> LocalPaneViewModel::sort(QList<LocalItem> items) const
{
    return sorted(std::move(items), m_sortColumn, m_sortAscending);
}

QList<LocalItem> LocalPaneViewModel::sorted(QList<LocalItem> items, SortColumn column,
                                            bool ascending)
{
    const auto isDirectory = [](const LocalItem &item) { return item.isDirectory; };
    switch (column) {
    case SortColumn::size:
        return sortedListing(
            std::move(items), ascending, isDirectory,
            [](const LocalItem &a, const LocalItem &b) { return a.fileSize < b.fileSize; });
    case SortColumn::date:
        return sortedListing(std::move(items), ascending, isDirectory,
                             [](const LocalItem &a, const LocalItem &b) {
                                 return a.modifiedDate < b.modifiedDate;
                             });
    case SortColumn::name:
    // kind has no order of its own and falls through to the name order below.
    case SortColumn::kind:
        break;
    }
    // Each name's collation key is made once: comparing keys is far cheaper than collating
    // the names at every comparison.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct Keyed
    {
        LocalItem item;
        QCollatorSortKey key;
    };
    QList<Keyed> keyed;
    keyed.reserve(items.size());
    for (LocalItem &item : items) {
        // Collation ignores case, so "readme" and "README" get equal keys and keep the folder's
        // order in the stable sort.
        QCollatorSortKey key = collator.sortKey(item.name);
        keyed.append({std::move(item), std::move(key)});
    }
    keyed = sortedListing(
        std::move(keyed), ascending, [](const Keyed &k) { return k.item.isDirectory; },
        [](const Keyed &a, const Keyed &b) { return a.key.compare(b.key) < 0; });
    QList<LocalItem> sorted;
    sorted.reserve(keyed.size());
    for (Keyed &k : keyed)
        sorted.append(std::move(k.item));
    return sorted;
}

QList<Favourite> LocalPaneViewModel::favourites() const
{
    const QString home = cleanAbsolutePath(QDir::homePath());
    // Home always comes first; the other places are added only under the tests below.
    QList<Favourite> favourites{{tr("Home"), home, QStringLiteral("user-home")}};
    const std::pair<QStandardPaths::StandardLocation, const char *> places[] = {
        {QStandardPaths::DesktopLocation, "user-desktop"},
        {QStandardPaths::DocumentsLocation, "folder-documents"},
        {QStandardPaths::DownloadLocation, "folder-download"},
    };
    for (const auto &[place, icon] : places) {
        const QString folder = QStandardPaths::writableLocation(place);
        // Unset places fall back to the home folder, which is listed already.
        if (folder.isEmpty() || !QFileInfo(folder).isDir() || cleanAbsolutePath(folder) == home)
            continue;
        favourites.append(
            {lastPathComponent(folder), cleanAbsolutePath(folder), QString::fromLatin1(icon)});
    }
    return favourites;
}

QList<LocalItem> LocalPaneViewModel::sidebarVolumes() const
{
    QList<LocalItem> volumes;
    // Each volume's name is the last component of its root path; volumes have no date of their
    // own, so they show the current time.
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        LocalItem item;
        item.path = volume.rootPath();
        item.name = lastPathComponent(item.path);
        item.isDirectory = true;
        item.modifiedDate = QDateTime::currentDateTime();
        volumes.append(item);
    }
    return volumes;
}

void LocalPaneViewModel::renameItem(const LocalItem &item, const QString &newName)
{
    if (newName.isEmpty())
        return;
    // A name that is a path would move the item somewhere else.
    if (newName.contains(QLatin1Char('/')) || newName.contains(QChar(0)) ||
        newName == QLatin1String(".") || newName == QLatin1String("..")) {
        reportError(tr("Invalid filename: %1").arg(newName));
        return;
    }
    // The target is the item's own folder joined with the new name, so the item stays where it is.
    const QString target = QFileInfo(item.path).dir().filePath(newName);
    // A failed move leaves the listing as it was and reports the host's message.
    try {
        host::move(toStdPath(item.path), toStdPath(target));
    } catch (const std::exception &error) {
        reportError(describe(error));
        return;
    }
    refresh();
}

void LocalPaneViewModel::deleteItems(const QList<LocalItem> &items)
{
    if (!m_app)
        return;
    QStringList paths;
    for (const LocalItem &item : items)
        paths << item.path;
    // HostTrash asks its questions through the application's prompts; its outcome goes to
    // finishRemoval.
    finishRemoval(HostTrash(m_app->prompts()).moveToTrash(paths));
}

void LocalPaneViewModel::deleteItemsPermanently(const QList<LocalItem> &items)
{
    if (!m_app || items.isEmpty())
        return;
    QStringList paths;
    for (const LocalItem &item : items)
        paths << item.path;
    finishRemoval(HostTrash(m_app->prompts()).deletePermanently(paths));
}

void LocalPaneViewModel::finishRemoval(const HostTrash::Outcome &outcome)
{
    // All failures are shown in one alert, one per line; the folder is listed again either way,
    // since some items may have gone.
    if (!outcome.failures.isEmpty())
        reportError(outcome.failures.join(QLatin1Char('\n')));
    refresh();
}

void LocalPaneViewModel::createFolder(const QString &name)
{
    if (name.isEmpty())
        return;
    try {
        // The name is joined to the folder shown; a relative name holding "/" creates the folders
        // along it.
        host::createDirectories(toStdPath(QDir(m_currentPath).filePath(name)));
    } catch (const std::exception &error) {
        reportError(describe(error));
        return;
    }
    refresh();
}
