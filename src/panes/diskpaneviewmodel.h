#pragma once

#include "app/deferredworkmodel.h"
#include "gemdos/gemdosentry.h"
#include "panes/selectionrules.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class AppViewModel;
class GEMDOSFilesystem;
class LocalPaneViewModel;

// One step of the way from the root to the directory shown.
struct DiskBreadcrumb
{
    QString name;
    quint16 cluster = 0;
    bool operator==(const DiskBreadcrumb &) const = default;
};

// The right-hand pane: one directory of the open image, the way to it, its sort order and
// selection, and every operation that copies into, out of, or within the image. It holds no
// image data: each operation takes the application model's file system afresh.
// Operations marked "later" return at once and do their work in a later turn of the event
// loop; code right after them still sees the old state.
class DiskPaneViewModel : public DeferredWorkModel
{
    Q_OBJECT
    Q_PROPERTY(quint16 currentCluster READ currentCluster NOTIFY currentClusterChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY breadcrumbsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(
        QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(SortColumn sortColumn READ sortColumn NOTIFY sortChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortChanged)
    Q_PROPERTY(QString diskInfoString READ diskInfoString NOTIFY diskInfoStringChanged)

public:
    enum class SortColumn
    {
        name,
        size,
        date,
        attr
    };
    Q_ENUM(SortColumn)

    // Lists nothing yet. Returns to the root whenever the application model loads a disk.
    explicit DiskPaneViewModel(AppViewModel *appViewModel, QObject *parent = nullptr);
    // Removes the folders that drags exported into the temporary folder.
    ~DiskPaneViewModel() override;

    AppViewModel *appViewModel() const;

    // The directory shown, in display order, without ".", "..", labels and deleted entries.
    const QList<GEMDOSEntry> &entries() const { return m_entries; }
    std::optional<GEMDOSEntry> entryWithId(const EntryId &id) const;

    // Members are matched by id and kept in the order they were added.
    const QList<GEMDOSEntry> &selectedEntries() const { return m_selection; }
    void setSelectedEntries(const QList<GEMDOSEntry> &entries);
    bool isSelected(const EntryId &id) const;
    void clickEntry(const GEMDOSEntry &entry, selectionrules::ClickModifier modifier);

    // 0 is the root directory.
    quint16 currentCluster() const { return m_currentCluster; }
    // Never empty; starts with "/ (root)" at cluster 0 and ends at currentCluster.
    const QList<DiskBreadcrumb> &breadcrumbs() const { return m_breadcrumbs; }
    bool canGoUp() const { return m_breadcrumbs.size() > 1; }

    // True while a listing or a batch copy is under way.
    bool isLoading() const { return m_loading; }
    // Empty while there is none; the pane's alert sets it back to empty.
    const QString &errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString &message);

    SortColumn sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }

    // "702 KB free of 720 KB · 3 files, 1 dirs · DS 9s/tr – 720 KB", or "No disk loaded".
    QString diskInfoString() const;

    // Later: lists currentCluster as it is when the work runs, and empties the selection.
    void refresh();
    // Enters a directory entry; does nothing for a file.
    void openDirectory(const GEMDOSEntry &entry);
    // Cuts the trail after that position and lists it; does nothing for a bad index.
    void navigateToBreadcrumb(int index);
    void goUp();
    // The same column reverses the direction; another column sorts ascending by it.
    void setSort(SortColumn column);
    // Directories first, then by the sort column; stable.
    QList<GEMDOSEntry> sort(QList<GEMDOSEntry> entries) const;

    // Copies a host file or folder into a directory of the image under its 8.3 name, asking
    // before it replaces an entry. Links to folders are skipped, each noted in errorMessage.
    // False when it or something inside it was skipped. Marks the document unsaved when it
    // wrote anything. Throws on failure; does not list again.
    bool importFile(const QString &url, quint16 intoCluster);
    // Later: imports the items in order and lists again; stops at the first failure.
    void importFiles(const QStringList &urls, quint16 intoCluster);
    // Host files dropped on the list or on a directory row: when one of them is selected in
    // the local pane, the whole local selection is imported instead.
    void importDrop(const QStringList &urls, quint16 intoCluster,
                    const LocalPaneViewModel &localPane);
    // The local pane's "Copy to Right", later: imports each item into the directory shown,
    // going on after a failure.
    void copyToRight(const QStringList &urls);
    // "Move to Right", later: as copyToRight, then removes each item copied completely from
    // the host and lists the local pane again.
    void moveToRight(const QStringList &urls, LocalPaneViewModel &localPane);

    // Copies an entry (a directory with its tree) into a host folder under its display name,
    // asking before it replaces a host item. Entries whose names could leave the folder are
    // refused into errorMessage while the rest goes on. False when something was skipped or
    // refused. Throws on failure.
    bool extractEntry(const GEMDOSEntry &entry, const QString &folder);
    // Exports a fresh copy of the entry into <temporary folder>/<entry id>/ for a drag; the
    // copy's path, or nothing (with one line on standard output) when it cannot be made.
    std::optional<QString> prepareDragURL(const GEMDOSEntry &entry);
    // Writes a directory's tree into an existing host folder without asking. Throws.
    void exportDirectory(const GEMDOSEntry &directory, const QString &folder);
    // The image pane's "Copy to Left", later: extracts each entry into the local pane's folder
    // as it is now, going on after a failure, then lists the local pane again.
    void copyToLeft(const QList<GEMDOSEntry> &entries, LocalPaneViewModel &localPane);
    // "Move to Left", later: as copyToLeft, then removes each entry copied completely from the
    // image with everything inside it.
    void moveToLeft(const QList<GEMDOSEntry> &entries, LocalPaneViewModel &localPane);
    // True when a path dropped on the local pane is the exported copy of a selected entry.
    bool isDragOfSelection(const QString &droppedPath) const;
    // Extracts every selected entry into the folder now; failures go to the application's
    // error alert.
    void exportSelectionTo(const QString &folder);

    // Later: removes every selected entry with everything inside it.
    void deleteSelected();
    // Later: renames an entry; a name already used in the directory shown is refused.
    void rename(const GEMDOSEntry &entry, const QString &newName);
    // Later: creates a directory in the directory shown when the work runs.
    void createDirectory(const QString &name);
    // Later: moves an entry (a directory with its tree) into another directory of the image.
    // A directory dropped on itself stays.
    void moveEntry(const GEMDOSEntry &entry, quint16 intoCluster);
    // A dragged row dropped on a directory row: moves the listed entry with that id, if any.
    void moveEntryWithId(const EntryId &id, quint16 intoCluster);
    // Moves every child of one directory into another. Throws.
    void moveDirectoryContents(quint16 fromCluster, quint16 toCluster);

signals:
    void entriesChanged();
    void selectedEntriesChanged();
    void currentClusterChanged();
    void breadcrumbsChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void sortChanged();
    void diskInfoStringChanged();

private:
    using ProblemReport = std::function<void(const QString &)>;

    std::shared_ptr<GEMDOSFilesystem> filesystem() const;
    // Asks the overwrite prompt with the clashing name.
    std::function<bool(const std::string &)> overwriteQuestion() const;
    void removeDragFolders();
    // Runs the work later with the file system of now; nothing when there is none.
    void postEdit(std::function<void(GEMDOSFilesystem &)> work);
    void markDirty();
    void setEntries(QList<GEMDOSEntry> entries);
    void setLoading(bool loading);
    void setCurrentCluster(quint16 cluster);
    void setBreadcrumbs(QList<DiskBreadcrumb> breadcrumbs);
    bool extract(const GEMDOSEntry &entry, const QString &folder, const ProblemReport &report);
    void copyEntriesToLeft(const QList<GEMDOSEntry> &entries, LocalPaneViewModel &localPane,
                           bool removeCopied);
    void copyItemsToRight(const QStringList &urls, LocalPaneViewModel *localPane);

    QPointer<AppViewModel> m_app;
    QList<GEMDOSEntry> m_entries;
    QList<GEMDOSEntry> m_selection;
    quint16 m_currentCluster = 0;
    QList<DiskBreadcrumb> m_breadcrumbs;
    bool m_loading = false;
    QString m_errorMessage;
    SortColumn m_sortColumn = SortColumn::name;
    bool m_sortAscending = true;
    QStringList m_dragFolders;
};
