/*
 * Tests DiskPaneViewModel's browsing of the fixture image. Its root holds DOCS (with SUB, A.TXT
 * and B.TXT) and three files. Listings are read later: a call sets hasPendingWork or isLoading,
 * and settleAll delivers the new entries while the old ones stay visible until then. Breadcrumbs,
 * going up, failed reads, the summary line, sorting with folders first and click selection are
 * each checked against these asynchronous updates.
 */
#include "panetestsupport.h"

namespace {

using SortColumn = DiskPaneViewModel::SortColumn;

// The root breadcrumb pairs its label with cluster 0.
const QList<DiskBreadcrumb> rootTrail{{"/ (root)", 0}};

class DiskBrowsingTest : public PaneTest
{
};

TEST_F(DiskBrowsingTest, ANewModelListsNothing)
{
    // A model built without a listing having been delivered is empty and sits at the root.
    DiskPaneViewModel fresh(app.get());
    EXPECT_TRUE(fresh.entries().isEmpty());
    EXPECT_EQ(fresh.breadcrumbs(), rootTrail);
    EXPECT_EQ(fresh.currentCluster(), 0);
    EXPECT_FALSE(fresh.hasPendingWork());
    EXPECT_FALSE(fresh.canGoUp());
}

TEST_F(DiskBrowsingTest, ALoadedDiskIsListedFromItsRootWithFoldersFirst)
{
    EXPECT_EQ(disk->breadcrumbs(), rootTrail);
    EXPECT_EQ(namesOf(disk->entries()),
              QStringList({"DOCS", "EMPTY.DAT", "GAME.PRG", "README.TXT"}));
    EXPECT_FALSE(disk->isLoading());
    EXPECT_FALSE(app->isDirty());
}

// Reopening the image resets the pane to the root and drops the selection made in DOCS.
TEST_F(DiskBrowsingTest, ALoadedDiskReturnsToTheRootAndDropsTheSelection)
{
    disk->openDirectory(listed("DOCS"));
    settleAll();
    disk->setSelectedEntries({listed("A.TXT")});
    openDisk(imageFile);
    settleAll();
    EXPECT_EQ(disk->breadcrumbs(), rootTrail);
    EXPECT_TRUE(disk->selectedEntries().isEmpty());
    EXPECT_TRUE(namesOf(disk->entries()).contains("GAME.PRG"));
}

TEST_F(DiskBrowsingTest, RefreshDeliversTheListingInALaterTurn)
{
    disk->setSelectedEntries({listed("GAME.PRG")});
    fs().writeFile("NEW.TXT", patternBytes(10), 0);
    const QList<GEMDOSEntry> before = disk->entries();
    disk->refresh();
    EXPECT_TRUE(disk->isLoading());
    // While the refresh is pending, the old entries are still shown.
    EXPECT_EQ(disk->entries(), before);
    settleAll();
    EXPECT_FALSE(disk->isLoading());
    EXPECT_TRUE(namesOf(disk->entries()).contains("NEW.TXT"));
    // Every listing makes new identities; the selection follows them.
    EXPECT_NE(listed("GAME.PRG").id, before[2].id);
    EXPECT_EQ(disk->selectedEntries(), QList<GEMDOSEntry>{listed("GAME.PRG")});
}

TEST_F(DiskBrowsingTest, DirectoriesAreEnteredAndLeftByTheTrail)
{
    const GEMDOSEntry docs = listed("DOCS");
    disk->openDirectory(docs);
    // The current cluster changes at once; the breadcrumbs and entries follow only after settling.
    EXPECT_EQ(disk->currentCluster(), docs.startCluster);
    settleAll();
    EXPECT_EQ(disk->breadcrumbs(),
              (QList<DiskBreadcrumb>{{"/ (root)", 0}, {"DOCS", docs.startCluster}}));
    EXPECT_EQ(namesOf(disk->entries()), QStringList({"SUB", "A.TXT", "B.TXT"}));

    const GEMDOSEntry sub = listed("SUB");
    disk->openDirectory(sub);
    settleAll();
    EXPECT_EQ(disk->breadcrumbs().size(), 3);
    EXPECT_EQ(namesOf(disk->entries()), QStringList{"C.TXT"});

    // Choosing the crumb already current still schedules a reread.
    disk->navigateToBreadcrumb(2);
    EXPECT_TRUE(disk->hasPendingWork());
    settleAll();
    EXPECT_EQ(disk->breadcrumbs().size(), 3);

    // Indexes outside 0 to 2 are ignored and schedule nothing.
    for (int outside : {3, -1}) {
        disk->navigateToBreadcrumb(outside);
        EXPECT_FALSE(disk->hasPendingWork());
        EXPECT_EQ(disk->breadcrumbs().size(), 3);
    }

    disk->goUp();
    settleAll();
    EXPECT_EQ(disk->currentCluster(), docs.startCluster);
    EXPECT_EQ(namesOf(disk->entries()), QStringList({"SUB", "A.TXT", "B.TXT"}));

    disk->navigateToBreadcrumb(0);
    settleAll();
    EXPECT_EQ(disk->breadcrumbs(), rootTrail);
    // Going up from the root does nothing.
    disk->goUp();
    EXPECT_FALSE(disk->hasPendingWork());
    EXPECT_EQ(disk->breadcrumbs(), rootTrail);
}

TEST_F(DiskBrowsingTest, OpeningAFileChangesNothing)
{
    disk->openDirectory(listed("GAME.PRG"));
    EXPECT_FALSE(disk->hasPendingWork());
    EXPECT_EQ(disk->breadcrumbs(), rootTrail);
}

TEST_F(DiskBrowsingTest, AFailedListingKeepsThePreviousOne)
{
    const QList<GEMDOSEntry> before = disk->entries();
    disk->setSelectedEntries({before.first()});
    // A folder whose clusters lie past the end of the disk.
    GEMDOSEntry broken = syntheticEntry("BROKEN", "", FileAttributes::directory);
    // The folder's start cluster is past the end of the 720 KB disk, so the read fails. The old
    // entries and selection stay.
    broken.startCluster = 1500;
    disk->openDirectory(broken);
    settleAll();
    EXPECT_FALSE(disk->errorMessage().isEmpty());
    EXPECT_EQ(disk->entries(), before);
    EXPECT_EQ(disk->selectedEntries().size(), 1);
    EXPECT_FALSE(disk->isLoading());
}

TEST_F(DiskBrowsingTest, WithoutADiskRefreshEmptiesTheListing)
{
    app->closeDisk();
    settleAll();
    // Closing the disk leaves the stale listing in place until a refresh clears it.
    EXPECT_FALSE(disk->entries().isEmpty());
    disk->refresh();
    EXPECT_TRUE(disk->entries().isEmpty());
    EXPECT_FALSE(disk->isLoading());
    EXPECT_EQ(disk->diskInfoString(), "No disk loaded");
}

TEST_F(DiskBrowsingTest, SummaryLine)
{
    // The format is free space of total, then file and folder counts of the current folder
    // (EMPTY.DAT, GAME.PRG, README.TXT and DOCS), then sides, sectors per track and size.
    EXPECT_EQ(disk->diskInfoString(),
              "702 KB free of 720 KB \u00B7 3 files, 1 dirs \u00B7 DS 9s/tr \u2013 720 KB");
    QSignalSpy changed(disk.get(), &DiskPaneViewModel::diskInfoStringChanged);
    app->newDisk(DiskFormat::ss_dd_9, "");
    settleAll();
    EXPECT_EQ(disk->diskInfoString(),
              "353 KB free of 360 KB \u00B7 0 files, 0 dirs \u00B7 SS 9s/tr \u2013 360 KB");
    EXPECT_GT(changed.count(), 0);
}

TEST_F(DiskBrowsingTest, SortingKeepsFoldersFirstInBothDirections)
{
    const GEMDOSEntry folder = syntheticEntry("ZDIR", "", FileAttributes::directory);
    const GEMDOSEntry lower = syntheticEntry("readme", "txt", 0, 5, 100, 7);
    const GEMDOSEntry upper = syntheticEntry("README", "TXT", 0x21, 1, 100, 3);
    // The size 2147483648 is one past the largest signed 32-bit value, and it must still sort as
    // the largest.
    const GEMDOSEntry huge = syntheticEntry("BIG", "DAT", 0x01, 2147483648u, 99, 50);
    const GEMDOSEntry early = syntheticEntry("ALPHA", "", 0x20, 1000, 101, 0);
    const QList<GEMDOSEntry> listing{lower, folder, upper, huge, early};

    struct Case
    {
        QList<SortColumn> clicks;
        QStringList order;
    };
    // Name ascending is the default, so one click on name reverses it. A first click on a new
    // column sorts ascending, and a second click on it descends. ZDIR leads in every order.
    const Case cases[] = {
        {{}, {"ZDIR", "ALPHA", "BIG.DAT", "readme.txt", "README.TXT"}},
        {{SortColumn::name}, {"ZDIR", "readme.txt", "README.TXT", "BIG.DAT", "ALPHA"}},
        {{SortColumn::size}, {"ZDIR", "README.TXT", "readme.txt", "ALPHA", "BIG.DAT"}},
        {{SortColumn::size, SortColumn::size},
         {"ZDIR", "BIG.DAT", "ALPHA", "readme.txt", "README.TXT"}},
        {{SortColumn::date}, {"ZDIR", "BIG.DAT", "README.TXT", "readme.txt", "ALPHA"}},
        {{SortColumn::attr}, {"ZDIR", "readme.txt", "BIG.DAT", "ALPHA", "README.TXT"}},
    };
    for (const Case &c : cases) {
        DiskPaneViewModel model(app.get());
        for (SortColumn column : c.clicks)
            model.setSort(column);
        EXPECT_EQ(namesOf(model.sort(listing)), c.order) << c.clicks.size();
    }
}

TEST_F(DiskBrowsingTest, SetSortReordersWithoutReading)
{
    // Name is already the sort column, so this click switches to descending, and it only reorders
    // the entries already held.
    disk->setSort(SortColumn::name);
    EXPECT_FALSE(disk->sortAscending());
    EXPECT_FALSE(disk->hasPendingWork());
    EXPECT_EQ(namesOf(disk->entries()),
              QStringList({"DOCS", "README.TXT", "GAME.PRG", "EMPTY.DAT"}));
    disk->setSort(SortColumn::size);
    EXPECT_EQ(disk->sortColumn(), SortColumn::size);
    EXPECT_TRUE(disk->sortAscending());
    EXPECT_EQ(namesOf(disk->entries()),
              QStringList({"DOCS", "EMPTY.DAT", "README.TXT", "GAME.PRG"}));
}

TEST_F(DiskBrowsingTest, ClicksSelectByTheSelectionRules)
{
    using selectionrules::ClickModifier;
    const QList<GEMDOSEntry> rows = disk->entries();
    disk->clickEntry(rows[1], ClickModifier::none);
    // Extending from row 1 to row 3 selects rows 1 to 3; toggling row 2 then leaves two of them
    // selected.
    disk->clickEntry(rows[3], ClickModifier::extend);
    EXPECT_EQ(disk->selectedEntries(), rows.mid(1, 3));
    disk->clickEntry(rows[2], ClickModifier::toggle);
    EXPECT_FALSE(disk->isSelected(rows[2].id));
    EXPECT_EQ(disk->selectedEntries().size(), 2);
}

} // namespace
