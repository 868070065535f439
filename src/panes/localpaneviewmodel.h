#pragma once

#include "app/deferredworkmodel.h"
#include "app/hosttrash.h"
#include "panes/localitem.h"
#include "panes/selectionrules.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class AppViewModel;

// A sidebar entry: a folder that exists, with the freedesktop icon of its role.
struct Favourite
{
    QString name;
    QString path;
    QString iconName;
};

// The left-hand pane: one folder of the host with its sorted listing, the selection, a back
// and forward history, the sidebar lists, and the host-side file operations. Failures of
// those operations go to the application's error alert. The folder shown is watched: changes
// made by other programs are listed shortly after, keeping the selection.
class LocalPaneViewModel : public DeferredWorkModel
{
    Q_OBJECT
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY currentPathChanged)
    Q_PROPERTY(int historyIndex READ historyIndex NOTIFY historyChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY historyChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY historyChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY currentPathChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(SortColumn sortColumn READ sortColumn NOTIFY sortChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortChanged)

public:
    // kind orders like name.
    enum class SortColumn
    {
        name,
        size,
        date,
        kind
    };
    Q_ENUM(SortColumn)

    // Starts in the home folder and lists it (later).
    explicit LocalPaneViewModel(AppViewModel *appViewModel, QObject *parent = nullptr);

    // Absolute path of the folder shown.
    const QString &currentPath() const { return m_currentPath; }
    // The folder's listing in display order, hidden items left out.
    const QList<LocalItem> &items() const { return m_items; }

    // Members are matched by id and kept in the order they were added. A new listing keeps
    // the members whose paths it still shows, with its own ids, and drops the rest.
    const QList<LocalItem> &selectedItems() const { return m_selection; }
    void setSelectedItems(const QList<LocalItem> &items);
    bool isSelected(const QUuid &id) const { return selectionrules::containsId(m_selection, id); }
    void clickItem(const LocalItem &item, selectionrules::ClickModifier modifier);

    // Folders visited, oldest first; historyIndex is the position of currentPath (-1 if none).
    const QStringList &history() const { return m_history; }
    int historyIndex() const { return m_historyIndex; }
    bool canGoBack() const { return m_historyIndex >= 1; }
    bool canGoForward() const { return m_historyIndex < m_history.size() - 1; }
    bool canGoUp() const;

    bool isLoading() const { return m_loading; }
    // Why the folder shown could not be listed ("Cannot read 'x': Permission denied"); empty
    // after a listing that worked.
    const QString &errorMessage() const { return m_errorMessage; }
    SortColumn sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }

    // Shows a folder; with addToHistory the forward part of the history is dropped first.
    void navigateTo(const QString &path, bool addToHistory = true);
    void goBack();
    void goForward();
    // Shows the parent folder with the folder left selected.
    void goUp();
    // Later: lists currentPath as it is when the work runs.
    void refresh();
    void setSort(SortColumn column);
    QList<LocalItem> sort(QList<LocalItem> items) const;
    static QList<LocalItem> sorted(QList<LocalItem> items, SortColumn column, bool ascending);

    // Home, then the user's Desktop, Documents and Downloads folders as the system names and
    // places them, each only when it exists and is not the home folder itself.
    QList<Favourite> favourites() const;
    // One item per mounted volume, as the host lists them.
    QList<LocalItem> sidebarVolumes() const;

    // Renames in place; an empty name does nothing, a name holding "/" is refused.
    void renameItem(const LocalItem &item, const QString &newName);
    // Moves each item to the Trash, going on after a failure; what the Trash cannot take is
    // deleted for good only after a question naming it.
    void deleteItems(const QList<LocalItem> &items);
    // Deletes the items for good after a question naming them and how many files each folder
    // holds.
    void deleteItemsPermanently(const QList<LocalItem> &items);
    // Creates the folder in currentPath; an existing folder is no error. Empty does nothing.
    void createFolder(const QString &name);

signals:
    void currentPathChanged();
    void itemsChanged();
    void selectedItemsChanged();
    void historyChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void sortChanged();

private:
    void setCurrentPath(const QString &path);
    void setLoading(bool loading);
    void setErrorMessage(const QString &message);
    void setItems(QList<LocalItem> items);
    static QList<LocalItem> listFolder(const QString &folder);
    // Lists currentPath later, in a worker thread so that a large folder does not hold up the
    // window; quietly leaves isLoading alone, so that the rows stay in view.
    void relist(bool quietly);
    void watchCurrentFolder();
    void reportError(const QString &message);
    // Shows what could not be removed, and lists the folder again.
    void finishRemoval(const HostTrash::Outcome &outcome);

    QPointer<AppViewModel> m_app;
    QString m_currentPath;
    // Counts listings begun; one that ends after a newer one began is dropped.
    quint64 m_listings = 0;
    QList<LocalItem> m_items;
    QList<LocalItem> m_selection;
    QStringList m_history;
    int m_historyIndex = -1;
    bool m_loading = false;
    QString m_errorMessage;
    SortColumn m_sortColumn = SortColumn::name;
    bool m_sortAscending = true;
    // The folder goUp() came from, to be selected once the parent is listed.
    QString m_cameFrom;
    QFileSystemWatcher m_watcher;
    // Gathers a burst of changes (a copy writing many files) into one listing.
    QTimer m_changeDelay;
};
