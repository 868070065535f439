/*
 * Tests the undo history the app keeps of edits to the mounted image. Each edit, including a batch
 * that stops partway, is one step. Its undo restores the image bytes exactly and its redo brings
 * back the edited bytes. The fixture's helpers write host files to copy in, run undo and redo with
 * the queued work settled, and read back the raw image. They can also fill the disk or plant a
 * damaged folder entry directly on the volume. The tests check that the unsaved mark follows the
 * history, including a saved point, and that opening or making a disk starts an empty history.
 */
#include "panetestsupport.h"

#include <QFile>

namespace {

class EditHistoryPaneTest : public PaneTest
{
protected:
    void TearDown() override
    {
        // Skipped when no disk is mounted. The damaged-folder test puts its sector back before
        // this check runs.
        if (app && app->filesystem())
            expectConsistentVolume();
        PaneTest::TearDown();
    }

    // Writes the file under the host test folder and returns its full path, ready to hand to a
    // transfer.
    QString hostFile(const QString &relative, const Bytes &data)
    {
        const QString file = hostPath(relative);
        writeHostFile(file, data);
        return file;
    }

    // Undo and redo both run queued work, so each one settles before the test looks at the image.
    void undo()
    {
        app->undo();
        settleAll();
    }

    void redo()
    {
        app->redo();
        settleAll();
    }

    Bytes imageBytes() const { return fs().image().rawData(); }

    // Leaves about `left` bytes free, without a step, as if the disk had come that full.
    void fillDiskUpTo(std::int64_t left)
    {
        // The filler is written straight to the volume, so it is no history step, and the mark is
        // then cleared. Its size is the free space less `left`: for example, 100 KB free with 30
        // KB left gives a 70 KB filler.
        fs().writeFile("FILLER.DAT", patternBytes(std::size_t(fs().freeSpace() - left), 9), 0);
        disk->refresh();
        settleAll();
        app->setDirty(false);
    }

    // A folder whose clusters lie past the end of the disk, listed in the root, until
    // repairDamagedFolder().
    void writeDamagedFolder()
    {
        const GEMDOSEntry made = fs().createDirectory("BROKEN", 0);
        // The untouched sector holding the new entry is kept so that repairDamagedFolder() can put
        // it back.
        m_brokenSector = made.directorySector;
        m_brokenSectorBytes = fs().image().readSector(m_brokenSector);
        Bytes sector = m_brokenSectorBytes;
        // Offset 26 of a 32-byte directory entry holds its start cluster, little-endian. That
        // field is overwritten here.
        writeUInt16LE(sector, 1500, std::size_t(made.directoryOffset) + 26);
        fs().image().writeSector(m_brokenSector, sector);
        // The mounted volume holds its directories in memory: open the damaged disk afresh.
        writeHostFile(imageFile, fs().image().rawData());
        openDisk(imageFile);
        disk->refresh();
        settleAll();
    }

    void repairDamagedFolder() { fs().image().writeSector(m_brokenSector, m_brokenSectorBytes); }

    QString errorShown() const { return disk->errorMessage(); }

private:
    // Where the damaged entry lies, and its sector's bytes before the damage. Set only by
    // writeDamagedFolder().
    std::int64_t m_brokenSector = 0;
    Bytes m_brokenSectorBytes;
};

TEST_F(EditHistoryPaneTest, EveryEditIsOneStepNamedAfterWhatTheUserDid)
{
    struct Case
    {
        QString undoText;
        std::function<void()> edit;
    };
    // Each case gives the undo text it expects. The two image-only moves share one text: one moves
    // a host file into the image, the other moves GAME.PRG out.
    const std::vector<Case> cases = {
        {"Undo Delete",
         [&] {
             disk->setSelectedEntries({listed("README.TXT"), listed("DOCS")});
             disk->deleteSelected();
         }},
        {"Undo Rename", [&] { disk->rename(listed("GAME.PRG"), "OTHER.PRG"); }},
        {"Undo New Folder", [&] { disk->createDirectory("NEWDIR"); }},
        {"Undo Move", [&] { disk->moveEntry(listed("GAME.PRG"), listed("DOCS").startCluster); }},
        {"Undo Copy 3 Items",
         [&] {
             transfer->copyToRight({hostFile("X.TXT", aBytes), hostFile("Y.TXT", bBytes),
                                    hostFile("DIR/Z.TXT", cBytes)});
         }},
        {"Undo Copy 1 Item", [&] { transfer->dropOnDiskPane({hostFile("DROP.TXT", aBytes)}, 0); }},
        {"Undo Move 1 Item (image only)",
         [&] { transfer->moveToRight({hostFile("GONE.TXT", bBytes)}); }},
        {"Undo Move 1 Item (image only)", [&] { transfer->moveToLeft({listed("GAME.PRG")}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.undoText.toStdString());
        // Opening the disk again discards the previous case's edits, and the prompt is answered
        // yes to let unsaved ones go. Each case thus starts from the image file and an empty
        // history.
        if (app->isDirty())
            prompts.answer(true);
        openDisk(imageFile);
        settleAll();
        const Bytes before = imageBytes();
        c.edit();
        settleAll();
        const Bytes after = imageBytes();
        // The edit must change the image, or the undo check below would prove nothing.
        ASSERT_NE(after, before);
        EXPECT_EQ(app->history().undoText(), c.undoText);
        EXPECT_TRUE(app->isDirty());

        undo();
        EXPECT_EQ(imageBytes(), before);
        EXPECT_FALSE(app->isDirty());
        EXPECT_FALSE(app->history().canUndo());
        // The redo text swaps the first word: 'Undo Delete'.mid(4) is ' Delete', which gives 'Redo
        // Delete'.
        EXPECT_EQ(app->history().redoText(), "Redo" + c.undoText.mid(4));
        expectConsistentVolume();

        redo();
        EXPECT_EQ(imageBytes(), after);
        EXPECT_TRUE(app->isDirty());
        // After the redo, the pane's rows must match the root directory as stored, compared
        // regardless of order.
        QStringList shown = namesOf(disk->entries());
        QStringList stored = namesOf(fs().listRootDirectory());
        shown.sort();
        stored.sort();
        EXPECT_EQ(shown, stored);
    }
    // Undo took back only the image: the host file moved in stays removed.
    EXPECT_FALSE(QFile::exists(hostPath("GONE.TXT")));
}

TEST_F(EditHistoryPaneTest, ABatchCutShortStaysDoneIsShownAndIsUndoneAsOneStep)
{
    // About 30 KB stay free: the three 8000-byte files fit, but the 20 KB fourth one does not.
    fillDiskUpTo(30 * 1024);
    const Bytes before = imageBytes();
    // Given out of order; copied in name order, so the part done is the first three.
    const QString fourth = hostFile("FILE4.DAT", patternBytes(20 * 1024, 4));
    const QStringList given = {fourth, hostFile("FILE2.DAT", patternBytes(8000, 2)),
                               hostFile("FILE1.DAT", patternBytes(8000, 1)),
                               hostFile("FILE3.DAT", patternBytes(8000, 3))};
    // Both routes into the image must behave alike. Each run is undone before the next, so both
    // start from the same full disk.
    const std::vector<std::function<void()>> batches = {
        [&] { transfer->copyToRight(given); },
        [&] { transfer->importFiles(given, 0); },
    };
    for (const auto &batch : batches) {
        batch();
        settleAll();
        EXPECT_EQ(errorShown(), "Copied 3 of 4 items into the root folder. Disk is full while "
                                "writing 'FILE4.DAT'.");
        EXPECT_TRUE(app->isDirty());
        const QStringList listed = namesOf(disk->entries());
        for (const char *name : {"FILE1.DAT", "FILE2.DAT", "FILE3.DAT"})
            EXPECT_TRUE(listed.contains(name)) << name;
        EXPECT_FALSE(listed.contains("FILE4.DAT"));
        // The free space shown is recomputed after the partial copy, in whole kilobytes.
        EXPECT_TRUE(disk->diskInfoString().startsWith(QString::number(fs().freeSpace() / 1024) +
                                                      " KB free"));
        // The step is named after all four items given, not the three written.
        EXPECT_EQ(app->history().undoText(), "Undo Copy 4 Items");

        undo();
        EXPECT_EQ(imageBytes(), before);
        EXPECT_FALSE(app->isDirty());
        EXPECT_FALSE(namesOf(disk->entries()).contains("FILE1.DAT"));
        // Cleared so that the second batch's message is checked on its own.
        disk->setErrorMessage({});
    }
}

TEST_F(EditHistoryPaneTest, ADeleteCutShortByADamagedEntryKeepsWhatItDidAndSaysSo)
{
    // BROKEN is listed in the root, but its start cluster lies past the disk's end.
    writeDamagedFolder();
    app->setDirty(false);
    const Bytes before = imageBytes();
    disk->setSelectedEntries({listed("GAME.PRG"), listed("BROKEN"), listed("README.TXT")});
    // Unlike a row missing from the directory, the damaged entry stops the batch. GAME.PRG is
    // deleted but BROKEN and README.TXT are not, hence 1 of 3.
    disk->deleteSelected();
    settleAll();
    EXPECT_TRUE(errorShown().startsWith("Deleted 1 of 3 items from "))
        << errorShown().toStdString();
    EXPECT_TRUE(app->isDirty());
    EXPECT_FALSE(namesOf(disk->entries()).contains("GAME.PRG"));
    // The rows still there stay selected, as the new listing holds them.
    EXPECT_EQ(namesOf(disk->selectedEntries()), QStringList({"BROKEN", "README.TXT"}));
    EXPECT_TRUE(disk->isSelected(listed("README.TXT").id));

    // The partial delete is one step, so its undo brings GAME.PRG back and restores the image's
    // earlier bytes.
    undo();
    EXPECT_EQ(imageBytes(), before);
    EXPECT_TRUE(namesOf(disk->entries()).contains("GAME.PRG"));
    // Needed before TearDown's consistency check.
    repairDamagedFolder();
}

TEST_F(EditHistoryPaneTest, AnEntryReplacedBehindTheListingIsRefusedNotTouched)
{
    const GEMDOSEntry readme = listed("README.TXT");
    disk->setSelectedEntries({listed("GAME.PRG"), readme});
    // Another edit took the slot since the pane listed it.
    fs().deleteEntry(readme);
    const GEMDOSEntry other = fs().writeFile("OTHER.TXT", patternBytes(5000, 7), 0);
    // The asserts confirm that OTHER.TXT sits at the very sector and offset the stale README.TXT
    // row names.
    ASSERT_EQ(other.directorySector, readme.directorySector);
    ASSERT_EQ(other.directoryOffset, readme.directoryOffset);

    // The stale row is refused and OTHER.TXT is kept, while GAME.PRG is still deleted.
    disk->deleteSelected();
    settleAll();
    EXPECT_EQ(errorShown(),
              "Deleted 1 of 2 items from the root folder. No longer there: README.TXT.");
    EXPECT_TRUE(namesOf(fs().listRootDirectory()).contains("OTHER.TXT"));
    EXPECT_FALSE(namesOf(fs().listRootDirectory()).contains("GAME.PRG"));

    disk->setErrorMessage({});
    // Rename also refuses the stale row and adds no history step, so the last step is still the
    // delete.
    disk->rename(readme, "NEW.TXT");
    settleAll();
    EXPECT_EQ(errorShown(), "File not found: README.TXT");
    EXPECT_TRUE(namesOf(fs().listRootDirectory()).contains("OTHER.TXT"));
    EXPECT_EQ(app->history().undoText(), "Undo Delete");
}

TEST_F(EditHistoryPaneTest, TheUnsavedMarkFollowsTheHistory)
{
    disk->createDirectory("ONE");
    settleAll();
    EXPECT_TRUE(app->isDirty());
    undo();
    EXPECT_FALSE(app->isDirty());
    redo();
    EXPECT_TRUE(app->isDirty());

    // Saving marks this point as clean: undoing away from it sets the mark, and redoing back to it
    // clears the mark. The host file then holds the redone image.
    app->save();
    settleAll();
    EXPECT_FALSE(app->isDirty());
    undo();
    EXPECT_TRUE(app->isDirty());
    redo();
    EXPECT_FALSE(app->isDirty());
    EXPECT_EQ(readHostFile(imageFile), imageBytes());
}

TEST_F(EditHistoryPaneTest, AnotherDiskStartsAnEmptyHistory)
{
    disk->createDirectory("ONE");
    settleAll();
    ASSERT_TRUE(app->history().canUndo());
    // Answers the prompt that ONE is unsaved, letting the reopen discard it.
    prompts.answer(true);
    openDisk(imageFile);
    settleAll();
    EXPECT_FALSE(app->history().canUndo());
    EXPECT_FALSE(app->isDirty());

    disk->createDirectory("TWO");
    settleAll();
    // Making a new disk also empties the history, dropping the step for TWO.
    app->newDisk(DiskFormat::ss_dd_9, "FRESH");
    settleAll();
    EXPECT_FALSE(app->history().canUndo());
    // A new disk is unsaved until it is saved, whatever is undone.
    EXPECT_TRUE(app->isDirty());
    app->setDirty(false);
}

TEST_F(EditHistoryPaneTest, UndoLeavesAFolderThatIsGoneAndLaterEditsSeeTheUndoneTable)
{
    disk->createDirectory("NEWDIR");
    settleAll();
    disk->openDirectory(listed("NEWDIR"));
    disk->createDirectory("INNER");
    settleAll();
    ASSERT_EQ(disk->breadcrumbs().size(), 2);

    // Undoing INNER leaves the pane in NEWDIR, now empty. Undoing NEWDIR then removes the folder
    // shown, so the pane falls back to the root.
    undo();
    // INNER is gone, NEWDIR is still there.
    EXPECT_EQ(disk->breadcrumbs().size(), 2);
    EXPECT_TRUE(disk->entries().isEmpty());
    undo();
    EXPECT_EQ(disk->breadcrumbs().size(), 1);
    EXPECT_FALSE(namesOf(disk->entries()).contains("NEWDIR"));

    // The clusters freed by the undo are free for the next edit.
    const std::int64_t freeNow = freeClusters();
    disk->createDirectory("OTHER");
    settleAll();
    EXPECT_EQ(freeClusters(), freeNow - 1);
    EXPECT_FALSE(app->history().canRedo());
}

TEST_F(EditHistoryPaneTest, AListingKeepsOnlyTheSelectedItemsStillThere)
{
    disk->setSelectedEntries({listed("GAME.PRG"), listed("README.TXT")});
    // Removed straight on the volume behind the selection. The refresh then keeps only README.TXT
    // selected.
    fs().deleteEntry(listed("GAME.PRG"));
    disk->refresh();
    settleAll();
    EXPECT_EQ(disk->selectedEntries(), QList<GEMDOSEntry>{listed("README.TXT")});

    const QString keep = hostFile("KEEP.TXT", aBytes);
    const QString vanish = hostFile("VANISH.TXT", bBytes);
    local->navigateTo(hostPath());
    settleAll();
    // Both host files are selected and one is then removed. After the refresh the local pane keeps
    // just KEEP.TXT, which is the first row.
    local->setSelectedItems(local->items());
    QFile::remove(vanish);
    local->refresh();
    settleAll();
    ASSERT_EQ(local->selectedItems().size(), 1);
    EXPECT_EQ(local->selectedItems().constFirst().path, keep);
    EXPECT_TRUE(local->isSelected(local->items().constFirst().id));
}

} // namespace
