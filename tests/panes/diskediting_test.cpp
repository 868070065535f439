/*
 * Tests the disk pane's edits to a mounted image: deleting, renaming, making folders and moving
 * entries. A disk-pane call queues each edit, and the edit runs only when settleAll() is called.
 * The tests therefore check state both before and after settling. After every test, TearDown
 * checks that the volume is consistent and that the image file on the host is unchanged. The edits
 * themselves are made to the mounted image. Helpers such as listed(), fs() and freeClusters() come
 * from the shared pane test support.
 */
#include "panetestsupport.h"

namespace {

class DiskEditingTest : public PaneTest
{
protected:
    void TearDown() override
    {
        // The consistency check needs an open volume, so a test that closed the disk skips it. The
        // host image file is checked in every case.
        if (app && app->filesystem())
            expectConsistentVolume();
        expectImageFileUntouched();
        PaneTest::TearDown();
    }
};

TEST_F(DiskEditingTest, DeleteRemovesFilesAndWholeFolders)
{
    // Counted before the delete, so the gain can be compared with the clusters the removed tree
    // held.
    const std::int64_t before = freeClusters();
    disk->setSelectedEntries({listed("README.TXT"), listed("DOCS")});
    // deleteSelected() only queues the work, so the unsaved mark stays off until settleAll() runs
    // it.
    disk->deleteSelected();
    EXPECT_FALSE(app->isDirty());
    settleAll();
    EXPECT_EQ(namesOf(disk->entries()), QStringList({"EMPTY.DAT", "GAME.PRG"}));
    // The selection is emptied once the selected rows are gone.
    EXPECT_TRUE(disk->selectedEntries().isEmpty());
    EXPECT_TRUE(app->isDirty());
    // README.TXT, DOCS, A.TXT, B.TXT (two), SUB and C.TXT.
    EXPECT_EQ(freeClusters(), before + 7);
    // The info line is rebuilt from the new free space after the delete.
    EXPECT_TRUE(disk->diskInfoString().startsWith("709 KB free"));
}

TEST_F(DiskEditingTest, DeleteRefusesARowTheDirectoryNoLongerHolds)
{
    // A folder row that the root directory does not hold, made up with its own start cluster.
    GEMDOSEntry broken = syntheticEntry("BROKEN", "", FileAttributes::directory);
    broken.startCluster = 1500;
    disk->setSelectedEntries({listed("GAME.PRG"), broken, listed("README.TXT")});
    // The missing row is skipped and the batch goes on. The entries listed before and after it are
    // both deleted, and the message counts 2 of 3 and names the row that was not there.
    disk->deleteSelected();
    settleAll();
    EXPECT_EQ(disk->errorMessage(),
              "Deleted 2 of 3 items from the root folder. No longer there: BROKEN.");
    EXPECT_TRUE(disk->selectedEntries().isEmpty());
    EXPECT_TRUE(app->isDirty());
    const QStringList stored = namesOf(fs().listRootDirectory());
    EXPECT_FALSE(stored.contains("GAME.PRG"));
    EXPECT_FALSE(stored.contains("README.TXT"));
}

TEST_F(DiskEditingTest, Rename)
{
    struct Case
    {
        QString from;
        QString to;
        QString error; // empty: succeeds
        QString listedAs;
        bool changes;
    };
    // Names are compared as 8.3 names regardless of case, so 'readme.txt' clashes with README.TXT.
    // A folder's name counts as taken just as a file's does.
    const Case cases[] = {
        {"GAME.PRG", "readme.txt", "File already exists: README.TXT", "GAME.PRG", false},
        {"GAME.PRG", "DOCS", "File already exists: DOCS", "GAME.PRG", false},
        // The same 8.3 name: nothing to save.
        {"GAME.PRG", "game.prg", "", "GAME.PRG", false},
        {"README.TXT", "NOTES.TXT", "", "NOTES.TXT", true},
        {"DOCS", "PAPERS", "", "PAPERS", true},
    };
    // Each case runs on the disk left by the ones before it. The two successful renames therefore
    // build on each other, and the last one leaves PAPERS in place of DOCS.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        // The mark and message are reset on each pass, so a case sees only its own outcome. The
        // image is snapshotted to prove that a refused rename writes nothing.
        app->setDirty(false);
        disk->setErrorMessage({});
        const Bytes before = fs().image().rawData();
        disk->rename(listed(c.from), c.to);
        settleAll();
        EXPECT_EQ(disk->errorMessage(), c.error);
        EXPECT_EQ(app->isDirty(), c.changes);
        EXPECT_TRUE(namesOf(disk->entries()).contains(c.listedAs));
        if (!c.error.isEmpty()) {
            EXPECT_EQ(fs().image().rawData(), before);
        }
    }
    // Renaming a folder keeps its contents: the last case turned DOCS into PAPERS, and its three
    // children are still there.
    EXPECT_EQ(namesOf(children("PAPERS")), QStringList({"A.TXT", "B.TXT", "SUB"}));
}

TEST_F(DiskEditingTest, RenameChecksTheDirectoryAsItIsNotAsItWasListed)
{
    // Written after the listing was read, as a copy still running could write it.
    fs().writeFile("NEW.TXT", Bytes(10, 1), 0);
    const Bytes before = fs().image().rawData();
    // The clash is found in the directory as it stands now, even though NEW.TXT is not in the
    // pane's listing.
    disk->rename(listed("GAME.PRG"), "new.txt");
    settleAll();
    EXPECT_EQ(disk->errorMessage(), "File already exists: NEW.TXT");
    EXPECT_EQ(fs().image().rawData(), before);
}

TEST_F(DiskEditingTest, NewFoldersGoIntoTheDirectoryShownWhenTheWorkRuns)
{
    // The folder is queued while the root is shown, then the pane opens DOCS before the work runs,
    // so it lands in DOCS and not in the root.
    disk->createDirectory("NEWDIR");
    disk->openDirectory(listed("DOCS"));
    settleAll();
    EXPECT_TRUE(namesOf(disk->entries()).contains("NEWDIR"));
    EXPECT_FALSE(namesOf(fs().listRootDirectory()).contains("NEWDIR"));
    EXPECT_TRUE(app->isDirty());

    app->setDirty(false);
    // DOCS already holds SUB, so this one is refused and leaves the mark off.
    disk->createDirectory("SUB");
    settleAll();
    EXPECT_EQ(disk->errorMessage(), "File already exists: SUB");
    EXPECT_FALSE(app->isDirty());
}

TEST_F(DiskEditingTest, MoveAFileIntoASiblingFolder)
{
    const GEMDOSEntry game = listed("GAME.PRG");
    // The destination is given as the target folder's start cluster.
    disk->moveEntry(game, listed("DOCS").startCluster);
    settleAll();
    EXPECT_FALSE(namesOf(disk->entries()).contains("GAME.PRG"));
    const auto moved = findEntry(children("DOCS"), "GAME.PRG");
    ASSERT_TRUE(moved);
    EXPECT_EQ(fs().readFile(*moved), gameBytes);
    // Only the entry moves; the data stays in its clusters.
    EXPECT_EQ(moved->startCluster, game.startCluster);
    EXPECT_TRUE(app->isDirty());
}

TEST_F(DiskEditingTest, MoveAFolderTreeKeepsTheFreeSpace)
{
    // Made straight on the volume, so the pane must refresh before listed() can find it and give
    // its start cluster.
    fs().createDirectory("TARGET", 0);
    disk->refresh();
    settleAll();
    const std::int64_t before = freeClusters();
    disk->moveEntry(listed("DOCS"), listed("TARGET").startCluster);
    settleAll();
    EXPECT_EQ(namesOf(disk->entries()),
              QStringList({"TARGET", "EMPTY.DAT", "GAME.PRG", "README.TXT"}));
    const auto docs = findEntry(children("TARGET"), "DOCS");
    ASSERT_TRUE(docs);
    const auto sub = findEntry(fs().listDirectory(docs->startCluster), "SUB");
    ASSERT_TRUE(sub);
    const auto c = findEntry(fs().listDirectory(sub->startCluster), "C.TXT");
    ASSERT_TRUE(c);
    EXPECT_EQ(fs().readFile(*c), cBytes);
    // Moving the whole DOCS tree rewrites entries only, so no cluster is taken or freed.
    EXPECT_EQ(freeClusters(), before);
    EXPECT_TRUE(app->isDirty());
}

TEST_F(DiskEditingTest, RefusedMovesChangeNothing)
{
    // Written straight into DOCS, so moving the root's GAME.PRG there meets a name already taken.
    fs().writeFile("GAME.PRG", aBytes, listed("DOCS").startCluster);
    const GEMDOSEntry docs = listed("DOCS");
    disk->openDirectory(docs);
    settleAll();
    // SUB is only listed inside DOCS. The pane then returns to the root so that listed() finds
    // GAME.PRG and DOCS again.
    const GEMDOSEntry sub = listed("SUB");
    disk->navigateToBreadcrumb(0);
    settleAll();
    const Bytes before = fs().image().rawData();

    // Moving a folder into itself is refused at once, and no work is queued.
    disk->moveEntry(docs, docs.startCluster);
    EXPECT_FALSE(disk->hasPendingWork());

    // These two refusals are found only when the work runs: a name clash in the target, and a
    // folder moved into its own subfolder. Each must leave an error, unchanged image bytes and no
    // unsaved mark.
    for (const auto &[entry, cluster] :
         {std::pair{listed("GAME.PRG"), docs.startCluster}, std::pair{docs, sub.startCluster}}) {
        disk->setErrorMessage({});
        disk->moveEntry(entry, cluster);
        settleAll();
        EXPECT_FALSE(disk->errorMessage().isEmpty());
        EXPECT_EQ(fs().image().rawData(), before);
        EXPECT_FALSE(app->isDirty());
    }
}

TEST_F(DiskEditingTest, ARowDropMovesTheListedEntryWithThatId)
{
    const quint16 docs = listed("DOCS").startCluster;
    // An id that no listed row has queues nothing.
    disk->moveEntryWithId(EntryId::random(), docs);
    EXPECT_FALSE(disk->hasPendingWork());
    // A listed id moves that row, as moveEntry() would.
    disk->moveEntryWithId(listed("README.TXT").id, docs);
    settleAll();
    EXPECT_TRUE(namesOf(children("DOCS")).contains("README.TXT"));
}

TEST_F(DiskEditingTest, WithoutADiskEditsDoNothing)
{
    // Read while the disk is open. Once it is closed, none of the pane's edit calls queue any
    // work.
    const GEMDOSEntry game = listed("GAME.PRG");
    app->closeDisk();
    settleAll();
    disk->setSelectedEntries({game});
    disk->deleteSelected();
    disk->rename(game, "X");
    disk->createDirectory("X");
    disk->moveEntry(game, 5);
    EXPECT_FALSE(disk->hasPendingWork());
    EXPECT_FALSE(app->isDirty());
}

} // namespace
