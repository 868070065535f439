/*
 * Tests the host-file pane's model: browsing history with back, forward and up, folders listed in
 * a worker thread, sorting, errors, following changes on disk and the sidebar. Each test makes its
 * folders below the fixture's temporary tree, with home as the starting folder. settle() waits for
 * the model's queued listing to finish. One test holds the global thread pool so that listings end
 * late, checking that the latest request wins.
 */
#include "panetestsupport.h"

#include <QSemaphore>
#include <QThreadPool>
#include <unistd.h>

namespace {

using SortColumn = LocalPaneViewModel::SortColumn;

QStringList itemNames(const QList<LocalItem> &items)
{
    QStringList names;
    for (const LocalItem &item : items)
        names.append(item.name);
    return names;
}

// The model takes the app from the base fixture, so TearDown destroys it before the base tears
// down.
class LocalBrowsingTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        home = path("home");
        local = std::make_unique<LocalPaneViewModel>(app.get());
    }
    void TearDown() override
    {
        local.reset();
        ModelTest::TearDown();
    }

    // Navigates and waits for the listing, so the test sees the new folder's items.
    void go(const QString &folder)
    {
        local->navigateTo(folder);
        settle({local.get()});
    }

    // Makes the folder and any missing parents under the temporary tree, then returns its path.
    QString folder(const QString &name)
    {
        const QString made = path(name);
        QDir().mkpath(made);
        return made;
    }

    QString home;
    std::unique_ptr<LocalPaneViewModel> local;
};

TEST_F(LocalBrowsingTest, StartsAtHomeWithOneStepOfHistory)
{
    writeHostFile(home + "/notes.txt", aBytes);
    EXPECT_EQ(local->currentPath(), home);
    EXPECT_EQ(local->history(), QStringList{home});
    EXPECT_EQ(local->historyIndex(), 0);
    // The first listing has started but not ended, so the pane is still loading.
    EXPECT_TRUE(local->isLoading());
    settle({local.get()});
    EXPECT_EQ(itemNames(local->items()), QStringList{"notes.txt"});
    EXPECT_FALSE(local->canGoBack());
    EXPECT_FALSE(local->canGoForward());
    // With one step of history, back and forward do nothing and queue no listing.
    local->goBack();
    local->goForward();
    EXPECT_FALSE(local->hasPendingWork());
    EXPECT_EQ(local->currentPath(), home);
}

TEST_F(LocalBrowsingTest, VisitingAfterGoingBackDropsTheForwardPart)
{
    const QString a = folder("a"), b = folder("b"), c = folder("c"), d = folder("d");
    go(a);
    go(b);
    go(c);
    // The history is home, a, b, c at index 3, so two steps back reach a.
    local->goBack();
    local->goBack();
    settle({local.get()});
    EXPECT_EQ(local->currentPath(), a);
    EXPECT_TRUE(local->canGoForward());
    local->goForward();
    settle({local.get()});
    EXPECT_EQ(local->currentPath(), b);
    local->goBack();
    // Going to d from a drops the forward part (b and c) and appends d.
    go(d);
    EXPECT_EQ(local->history(), QStringList({home, a, d}));
    EXPECT_EQ(local->historyIndex(), 2);
    EXPECT_FALSE(local->canGoForward());
    // Visiting the folder already shown still adds a step.
    go(d);
    EXPECT_EQ(local->history(), QStringList({home, a, d, d}));
}

TEST_F(LocalBrowsingTest, UpStopsAtTheTop)
{
    const QString inner = folder("outer/inner");
    go(inner);
    // Going up counts as a visit, so it appends the parent to the history.
    local->goUp();
    settle({local.get()});
    EXPECT_EQ(local->currentPath(), path("outer"));
    EXPECT_EQ(local->history().last(), path("outer"));
    go("/");
    EXPECT_FALSE(local->canGoUp());
    const int steps = int(local->history().size());
    // The root has no parent, so up queues nothing and the history keeps its length.
    local->goUp();
    EXPECT_FALSE(local->hasPendingWork());
    EXPECT_EQ(local->history().size(), steps);
}

TEST_F(LocalBrowsingTest, ListsWithoutHiddenItemsInTheChosenOrder)
{
    const QString shown = folder("shown");
    writeHostFile(shown + "/b.txt", Bytes(3));
    writeHostFile(shown + "/A.txt", Bytes(10));
    writeHostFile(shown + "/.hidden", Bytes(1));
    writeHostFile(shown + "/zdir/inside.txt", Bytes(1));
    go(shown);
    // Dot files are hidden, folders come first, and names sort regardless of case, so A.txt comes
    // before b.txt.
    EXPECT_EQ(itemNames(local->items()), QStringList({"zdir", "A.txt", "b.txt"}));
    const LocalItem dir = local->items().first();
    EXPECT_TRUE(dir.isDirectory);
    EXPECT_EQ(dir.fileSize, 0);
    EXPECT_EQ(dir.path, shown + "/zdir");

    struct Case
    {
        SortColumn click;
        QStringList order;
    };
    // Clicking the column already sorted on reverses it, and folders stay first throughout. By
    // size, b.txt (3 bytes) comes before A.txt (10 bytes), and a second click on size flips them.
    const Case clicks[] = {
        {SortColumn::name, {"zdir", "b.txt", "A.txt"}},
        {SortColumn::size, {"zdir", "b.txt", "A.txt"}},
        {SortColumn::size, {"zdir", "A.txt", "b.txt"}},
        {SortColumn::kind, {"zdir", "A.txt", "b.txt"}},
    };
    for (const Case &c : clicks) {
        local->setSort(c.click);
        // Sorting reorders the rows in place without a new listing.
        EXPECT_FALSE(local->hasPendingWork());
        EXPECT_EQ(itemNames(local->items()), c.order);
    }
}

TEST_F(LocalBrowsingTest, RefreshSeesChangesOnlyInALaterTurn)
{
    settle({local.get()});
    writeHostFile(home + "/new.txt", aBytes);
    // The refresh is queued: until it settles, the pane still shows the empty listing it had.
    local->refresh();
    EXPECT_TRUE(local->items().isEmpty());
    settle({local.get()});
    EXPECT_EQ(itemNames(local->items()), QStringList{"new.txt"});
    EXPECT_EQ(local->items().first().fileSize, qint64(aBytes.size()));
}

// Folders are listed in a worker thread: what the user did meanwhile wins over a listing that
// ends late.
TEST_F(LocalBrowsingTest, ALateListingGivesWayToWhatWasAskedSince)
{
    const QString first = folder("first");
    const QString second = folder("second");
    writeHostFile(first + "/one.txt", Bytes(1));
    writeHostFile(second + "/small.txt", Bytes(2));
    writeHostFile(second + "/Alpha.txt", Bytes(30));

    // The only worker is held, so that both listings end after the click on the size column.
    QThreadPool &pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    // The pool gets one worker, taken by a task that blocks on the semaphore, so both listings
    // wait in the queue.
    pool.setMaxThreadCount(1);
    QSemaphore held;
    pool.start([&held] { held.acquire(); });
    local->navigateTo(first);
    local->navigateTo(second);
    // A few event turns let both navigations reach the pool before the sort changes.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    local->setSort(SortColumn::size);
    held.release();
    settle({local.get()});
    // Restored so that later tests get the pool's own thread count.
    pool.setMaxThreadCount(threads);
    EXPECT_EQ(local->currentPath(), second);
    // The second folder wins, sorted by size ascending: small.txt (2 bytes) comes before Alpha.txt
    // (30 bytes), the reverse of name order.
    EXPECT_EQ(itemNames(local->items()), QStringList({"small.txt", "Alpha.txt"}));
    EXPECT_FALSE(local->isLoading());
}

TEST_F(LocalBrowsingTest, AnUnlistableFolderEmptiesThePaneAndSaysWhy)
{
    writeHostFile(home + "/notes.txt", aBytes);
    settle({local.get()});
    go(path("missing"));
    EXPECT_TRUE(local->items().isEmpty());
    // The error goes to the pane's own message, not the app's error dialog.
    EXPECT_EQ(local->errorMessage(), "Cannot read 'missing': No such file or directory");
    EXPECT_FALSE(local->isLoading());
    EXPECT_FALSE(app->showError());

    // The system lets the superuser read any folder.
    if (::geteuid() != 0) {
        const QString locked = folder("locked");
        // Write-only, so the folder cannot be listed. Full owner rights are restored right after
        // so the tree can be cleaned up.
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        go(locked);
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        EXPECT_EQ(local->errorMessage(), "Cannot read 'locked': Permission denied");
    }

    go(home);
    EXPECT_EQ(itemNames(local->items()), QStringList{"notes.txt"});
    // A folder that lists again clears the message.
    EXPECT_TRUE(local->errorMessage().isEmpty());
}

TEST_F(LocalBrowsingTest, GoingUpSelectsTheFolderLeft)
{
    folder("outer/first");
    const QString inner = folder("outer/inner");
    go(inner);
    local->goUp();
    settle({local.get()});
    // Going up selects the folder just left. inner sorts after first, so it is row 1.
    ASSERT_EQ(local->selectedItems().size(), 1);
    EXPECT_EQ(local->selectedItems().first().path, inner);
    EXPECT_TRUE(local->isSelected(local->items().at(1).id));

    // Going back is no way up: nothing is picked out.
    local->setSelectedItems({});
    go(inner);
    local->goBack();
    settle({local.get()});
    EXPECT_TRUE(local->selectedItems().isEmpty());
}

TEST_F(LocalBrowsingTest, FollowsChangesOnDiskKeepingTheSelection)
{
    writeHostFile(home + "/kept.txt", aBytes);
    writeHostFile(home + "/gone.txt", aBytes);
    settle({local.get()});
    local->setSelectedItems(local->items());

    // The files are then changed without any refresh call, so the pane must notice the change
    // itself.
    QSignalSpy listed(local.get(), &LocalPaneViewModel::itemsChanged);
    QSignalSpy loading(local.get(), &LocalPaneViewModel::isLoadingChanged);
    writeHostFile(home + "/saved.txt", bBytes);
    QFile::remove(home + "/gone.txt");
    ASSERT_TRUE(listed.wait(5000));
    EXPECT_EQ(itemNames(local->items()), QStringList({"kept.txt", "saved.txt"}));
    // gone.txt has left both the folder and the selection, while kept.txt stays selected.
    EXPECT_EQ(itemNames(local->selectedItems()), QStringList{"kept.txt"});
    // Quietly: the rows stay in view rather than giving way to a busy indicator.
    EXPECT_TRUE(loading.isEmpty());

    // Only the folder shown is followed.
    const QString other = folder("other");
    go(other);
    listed.clear();
    writeHostFile(home + "/unseen.txt", bBytes);
    // A change in the folder no longer shown gives no new listing within 400 ms.
    EXPECT_FALSE(listed.wait(400));
    writeHostFile(other + "/seen.txt", bBytes);
    ASSERT_TRUE(listed.wait(5000));
    EXPECT_EQ(itemNames(local->items()), QStringList{"seen.txt"});
}

TEST_F(LocalBrowsingTest, SidebarLists)
{
    const auto shown = [this] {
        QStringList names;
        for (const Favourite &favourite : local->favourites())
            names << favourite.name + " " + favourite.path + " " + favourite.iconName;
        return names;
    };
    // With no user-dirs file, only Home is listed, with its icon name.
    EXPECT_EQ(shown(), QStringList{"Home " + home + " user-home"});

    // The places as the user's system names them; the desktop is the home folder itself here.
    const std::string places = "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                               "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    // The file names the desktop as home itself, so the Desktop folder made below is not shown.
    // Downloads is listed even though the file does not name it.
    writeHostFile(home + "/.config/user-dirs.dirs", Bytes(places.begin(), places.end()));
    folder("home/Dokumente");
    folder("home/Downloads");
    folder("home/Desktop");
    EXPECT_EQ(shown(), QStringList({"Home " + home + " user-home",
                                    "Dokumente " + home + "/Dokumente folder-documents",
                                    "Downloads " + home + "/Downloads folder-download"}));

    const QList<LocalItem> volumes = local->sidebarVolumes();
    ASSERT_FALSE(volumes.isEmpty());
    const auto root = std::find_if(volumes.begin(), volumes.end(),
                                   [](const LocalItem &item) { return item.path == "/"; });
    ASSERT_NE(root, volumes.end());
    // The root volume is listed with an empty name.
    EXPECT_TRUE(root->name.isEmpty());
    EXPECT_TRUE(root->isDirectory);
}

TEST(LocalItemTest, SizeTexts)
{
    // Sizes step up by 1024 and show one decimal. 1048575 bytes is 1023.999 KB, shown as 1024.0
    // KB, and 5000000 bytes is about 4.77 MB, shown as 4.8 MB.
    const std::pair<qint64, QString> cases[] = {
        {0, "0 B"},          {1023, "1023 B"},       {1024, "1.0 KB"},
        {1536, "1.5 KB"},    {1048575, "1024.0 KB"}, {1048576, "1.0 MB"},
        {5000000, "4.8 MB"},
    };
    for (const auto &[size, text] : cases) {
        LocalItem item;
        item.fileSize = size;
        EXPECT_EQ(item.sizeString(), text);
    }
    LocalItem folder;
    folder.isDirectory = true;
    folder.fileSize = 4096;
    // Folders show no size, whatever fileSize holds.
    EXPECT_TRUE(folder.sizeString().isEmpty());
}

} // namespace
