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

// One step of the way from the root to the directory shown.
struct DiskBreadcrumb
{
    QString name;
    quint16 cluster = 0;
    bool operator==(const DiskBreadcrumb &) const = default;
};

// The right-hand pane: one directory of the open image, the way to it, its sort order and
// selection, and the edits within the image. It holds no image data: each operation takes the
// application model's file system afresh. Copies to and from the host belong to PaneTransfer.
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

    // The directory shown, in display order, without ".", "..", labels and deleted entries.
    const QList<GEMDOSEntry> &entries() const { return m_entries; }
    std::optional<GEMDOSEntry> entryWithId(const EntryId &id) const;

    // Members are matched by id and kept in the order they were added.
    const QList<GEMDOSEntry> &selectedEntries() const { return m_selection; }
    void setSelectedEntries(const QList<GEMDOSEntry> &entries);
    bool isSelected(const EntryId &id) const
    {
        return selectionrules::containsId(m_selection, id);
    }
    void clickEntry(const GEMDOSEntry &entry, selectionrules::ClickModifier modifier);

    // 0 is the root directory.
    quint16 currentCluster() const { return m_currentCluster; }
    // Never empty; starts with "/ (root)" at cluster 0 and ends at currentCluster.
    const QList<DiskBreadcrumb> &breadcrumbs() const { return m_breadcrumbs; }
    // How messages name a directory of the image: "'DOCS'", "the root folder"; empty when the
    // pane neither shows it nor lists it.
    QString folderName(quint16 cluster) const;
    bool canGoUp() const { return m_breadcrumbs.size() > 1; }

    // True while a listing is under way.
    bool isLoading() const { return m_loading; }
    // Empty while there is none; the pane's alert sets it back to empty.
    const QString &errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString &message);

    SortColumn sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }

    // "702 KB free of 720 KB · 3 files, 1 dirs · DS 9s/tr – 720 KB", or "No disk loaded".
    QString diskInfoString() const;

    // Later: lists currentCluster as it is when the work runs; the selection keeps the members
    // still listed.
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

    // Each edit below is one step of the document's history, and lists the directory again
    // afterwards, also when it failed part-way. Entries are looked up again when the work runs;
    // those no longer there are refused.

    // Later: removes every selected entry with everything inside it.
    void deleteSelected();
    // Later: renames an entry of the directory shown; a name already used there is refused.
    void rename(const GEMDOSEntry &entry, const QString &newName);
    // Later: creates a directory in the directory shown when the work runs.
    void createDirectory(const QString &name);
    // Later: moves an entry of the directory shown (a directory with its tree) into another
    // directory of the image. A directory dropped on itself stays.
    void moveEntry(const GEMDOSEntry &entry, quint16 intoCluster);
    // A dragged row dropped on a directory row: moves the listed entry with that id, if any.
    void moveEntryWithId(const EntryId &id, quint16 intoCluster);

    // How many files a directory entry holds, at any depth; nothing for a file, or when the
    // tree cannot be read to the end.
    std::optional<qint64> filesInside(const GEMDOSEntry &entry) const;

    // Marks the document unsaved after a write to the image; the free space changed with it.
    void markDirty();
    // Lists the deepest folder of the trail that is still there, after Undo or Redo.
    void returnToExistingFolder();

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
    std::shared_ptr<GEMDOSFilesystem> filesystem() const;
    // Runs the work later, as one step named stepName, with the file system of then; nothing
    // when there is none.
    void postEdit(const QString &stepName, std::function<void(GEMDOSFilesystem &)> work);
    void setEntries(QList<GEMDOSEntry> entries);
    void setLoading(bool loading);
    void setCurrentCluster(quint16 cluster);
    void setBreadcrumbs(QList<DiskBreadcrumb> breadcrumbs);

    QPointer<AppViewModel> m_app;
    QList<GEMDOSEntry> m_entries;
    QList<GEMDOSEntry> m_selection;
    quint16 m_currentCluster = 0;
    QList<DiskBreadcrumb> m_breadcrumbs;
    bool m_loading = false;
    QString m_errorMessage;
    SortColumn m_sortColumn = SortColumn::name;
    bool m_sortAscending = true;
};
