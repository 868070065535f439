/*
 * Exercises copying and moving entries from the disk image out to the host: extraction of files
 * and whole trees, what happens to host items they replace, drag copies prepared in a temporary
 * folder, names that could escape the target folder, and damaged or duplicated directory entries.
 * Each test starts with the local pane showing the host folder and ends by checking that the image
 * file was never written, since changes stay in the open document until it is saved. Subclasses
 * change the disk by overriding fillDisk and then patching raw directory sectors.
 */
#include "panes/diskentrytransfer.h"
#include "panetestsupport.h"

namespace {

// Hidden and system items are included so that nothing left behind can pass unseen, and the names
// are sorted so lists compare regardless of the order the folder gives them.
QStringList hostNames(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                               QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// Damages a directory entry on the disk: bytes from offset on within the entry's 32.
void overwriteEntry(GEMDOSFilesystem &fs, const GEMDOSEntry &entry, std::size_t offset,
                    const std::string &bytes)
{
    // The whole sector is read, patched and written back, because a directory entry is addressed
    // only as a sector number plus an offset into it.
    Bytes sector = fs.image().readSector(entry.directorySector);
    std::copy(bytes.begin(), bytes.end(),
              sector.begin() + std::ptrdiff_t(std::size_t(entry.directoryOffset) + offset));
    fs.image().writeSector(entry.directorySector, sector);
}

class TransferExportTest : public PaneTest
{
protected:
    void TearDown() override
    {
        // Every export test, including those that dirty the document, must leave the image file
        // exactly as setup wrote it.
        expectImageFileUntouched();
        PaneTest::TearDown();
    }

    void SetUp() override
    {
        PaneTest::SetUp();
        // The local pane shows the host folder, which Copy to Left and drops on the local pane
        // write into.
        local->navigateTo(hostPath());
        settleAll();
    }

    QString trashed(const QString &name) const
    {
        // Where the tests expect the Trash to keep a replaced host item, under the test's home
        // folder.
        return path("home/.local/share/Trash/files/" + name);
    }
};

TEST_F(TransferExportTest, ExtractsFilesAndWholeTrees)
{
    // The report comes back from the call itself; completed names follow the order the entries
    // were given, and a folder is extracted with all its subfolders.
    const TransferReport report =
        transfer->extractEntries({listed("GAME.PRG"), listed("DOCS")}, hostPath());
    EXPECT_EQ(report.completed, QStringList({"GAME.PRG", "DOCS"}));
    EXPECT_TRUE(report.problems.isEmpty());
    EXPECT_EQ(readHostFile(hostPath("GAME.PRG")), gameBytes);
    EXPECT_EQ(hostNames(hostPath("DOCS")), QStringList({"A.TXT", "B.TXT", "SUB"}));
    EXPECT_EQ(hostNames(hostPath("DOCS/SUB")), QStringList{"C.TXT"});
    EXPECT_EQ(readHostFile(hostPath("DOCS/B.TXT")), bBytes);
    EXPECT_EQ(readHostFile(hostPath("DOCS/SUB/C.TXT")), cBytes);
    EXPECT_TRUE(prompts.takeAsked().isEmpty());
    EXPECT_FALSE(app->isDirty());
}

TEST_F(TransferExportTest, AnExistingHostItemIsReplacedWhole)
{
    writeHostFile(hostPath("GAME.PRG"), aBytes);
    writeHostFile(hostPath("DOCS/OLD.TXT"), aBytes);
    // Each clashing item asks once, so two answers are queued before each call. A no leaves the
    // old host items exactly as they were, OLD.TXT included, and counts neither as completed nor
    // as a problem; a yes replaces DOCS whole, so OLD.TXT does not survive beside the new files.
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        prompts.answer(overwrite);
        prompts.answer(overwrite);
        const TransferReport report =
            transfer->extractEntries({listed("GAME.PRG"), listed("DOCS")}, hostPath());
        EXPECT_EQ(report.completed, overwrite ? QStringList({"GAME.PRG", "DOCS"}) : QStringList());
        EXPECT_TRUE(report.problems.isEmpty());
        EXPECT_EQ(prompts.takeAsked(), QStringList({"overwrite:GAME.PRG", "overwrite:DOCS"}));
        EXPECT_EQ(readHostFile(hostPath("GAME.PRG")), overwrite ? gameBytes : aBytes);
        EXPECT_EQ(hostNames(hostPath("DOCS")),
                  overwrite ? QStringList({"A.TXT", "B.TXT", "SUB"}) : QStringList{"OLD.TXT"});
    }
}

TEST_F(TransferExportTest, ReplacedHostItemsGoToTheTrash)
{
    writeHostFile(hostPath("GAME.PRG"), aBytes);
    writeHostFile(hostPath("DOCS/OLD.TXT"), bBytes);
    writeHostFile(path("elsewhere/README.TXT"), cBytes);
    writeHostFile(hostPath("README.TXT"), readmeBytes);
    // Two answers go to Copy to Left and a third to the host drop. Each yes sends the old item to
    // the Trash, where the old DOCS keeps its OLD.TXT.
    prompts.answer(true);
    prompts.answer(true);
    transfer->copyToLeft({listed("GAME.PRG"), listed("DOCS")});
    settleAll();
    prompts.answer(true);
    transfer->dropOnLocalPane({path("elsewhere/README.TXT")});
    settleAll();

    EXPECT_EQ(prompts.takeAsked(),
              QStringList({"overwrite:GAME.PRG", "overwrite:DOCS", "overwrite:README.TXT"}));
    EXPECT_EQ(readHostFile(trashed("GAME.PRG")), aBytes);
    EXPECT_EQ(readHostFile(trashed("DOCS/OLD.TXT")), bBytes);
    EXPECT_EQ(readHostFile(trashed("README.TXT")), readmeBytes);
    EXPECT_EQ(readHostFile(hostPath("GAME.PRG")), gameBytes);
    EXPECT_EQ(hostNames(hostPath("DOCS")), QStringList({"A.TXT", "B.TXT", "SUB"}));
    EXPECT_EQ(readHostFile(hostPath("README.TXT")), cBytes);
    EXPECT_FALSE(app->showError());
}

TEST_F(TransferExportTest, WithoutATrashAReplacedHostItemIsDeletedOnlyAfterAYes)
{
    writeHostFile(path("blocker"), aBytes);
    // A plain file named blocker makes the data home a path under a file, so no Trash can be made
    // there and each replacement falls back to asking whether to delete the old item for good.
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("blocker/data")));
    for (const bool deleteOld : {false, true}) {
        SCOPED_TRACE(deleteOld);
        writeHostFile(hostPath("GAME.PRG"), aBytes);
        writeHostFile(hostPath("DOCS/OLD.TXT"), bBytes);
        // Each of the two items asks twice, first to overwrite and then to delete the old item
        // forever, so a yes and the deleteOld answer are queued in that order for each item.
        for (int answer = 0; answer < 2; ++answer) {
            prompts.answer(true);
            prompts.answer(deleteOld);
        }
        const TransferReport report =
            transfer->extractEntries({listed("GAME.PRG"), listed("DOCS")}, hostPath());

        EXPECT_EQ(
            prompts.takeAsked(),
            QStringList({"overwrite:GAME.PRG", "deleteForever:noTrash:'GAME.PRG'",
                         "overwrite:DOCS", "deleteForever:noTrash:'DOCS' (folder of 1 file)"}));
        // The new items were built complete but never take the old ones' places.
        EXPECT_EQ(hostNames(hostPath()), QStringList({"DOCS", "GAME.PRG"}));
        EXPECT_EQ(readHostFile(hostPath("GAME.PRG")), deleteOld ? gameBytes : aBytes);
        EXPECT_EQ(hostNames(hostPath("DOCS")),
                  deleteOld ? QStringList({"A.TXT", "B.TXT", "SUB"}) : QStringList{"OLD.TXT"});
        // A declined deletion counts as a problem, unlike a declined overwrite, which is skipped
        // without one.
        EXPECT_EQ(report.completed, deleteOld ? QStringList({"GAME.PRG", "DOCS"}) : QStringList());
        EXPECT_EQ(report.problems,
                  deleteOld ? QStringList()
                            : QStringList({"'GAME.PRG' was not replaced: it was not deleted.",
                                           "'DOCS' was not replaced: it was not deleted."}));
    }
    // The fallback did not make a Trash in the test's home either.
    EXPECT_FALSE(QFileInfo::exists(path("home/.local/share/Trash/files")));
}

TEST_F(TransferExportTest, CopyToLeftGoesIntoTheLocalFolderAndListsIt)
{
    // The pane moves to another folder before the copy settles, yet the files still land in the
    // host folder shown when the copy started; going back then lists both.
    transfer->copyToLeft({listed("GAME.PRG"), listed("DOCS")});
    local->navigateTo(path("home"));
    settleAll();
    EXPECT_EQ(hostNames(hostPath()), QStringList({"DOCS", "GAME.PRG"}));
    EXPECT_FALSE(disk->isLoading());
    EXPECT_FALSE(transfer->isBusy());
    EXPECT_FALSE(app->isDirty());
    local->goBack();
    settleAll();
    EXPECT_EQ(local->items().size(), 2);
}

TEST_F(TransferExportTest, MoveToLeftRemovesCompleteCopiesFromTheImage)
{
    // blank is fixed relative to the count before any move: that count is blank - 9 and the final
    // check expects blank - 1, so moving GAME.PRG and DOCS must free exactly eight clusters.
    const std::int64_t blank = freeClusters() + 9;
    writeHostFile(hostPath("README.TXT"), aBytes);
    // README.TXT clashes with a host file and the overwrite is declined, so nothing moves, the
    // entry stays on the image and the document stays clean.
    prompts.answer(false);
    transfer->moveToLeft({listed("README.TXT")});
    settleAll();
    EXPECT_TRUE(namesOf(disk->entries()).contains("README.TXT"));
    EXPECT_FALSE(app->isDirty());

    transfer->moveToLeft({listed("GAME.PRG"), listed("DOCS")});
    settleAll();
    EXPECT_EQ(namesOf(disk->entries()), QStringList({"EMPTY.DAT", "README.TXT"}));
    EXPECT_EQ(hostNames(hostPath()), QStringList({"DOCS", "GAME.PRG", "README.TXT"}));
    EXPECT_EQ(readHostFile(hostPath("DOCS/SUB/C.TXT")), cBytes);
    EXPECT_TRUE(app->isDirty());
    EXPECT_EQ(freeClusters(), blank - 1);
    expectConsistentVolume();
    expectImageFileUntouched();
}

TEST_F(TransferExportTest, DragCopiesGoIntoAFreshFolderPerEntry)
{
    // A drag copy goes into a folder under tmp named after the entry's id, so each entry gets its
    // own folder and the same entry always the same one.
    const GEMDOSEntry game = listed("GAME.PRG");
    const auto dragged = transfer->prepareDragCopy(game);
    ASSERT_TRUE(dragged);
    const QString folder = path("tmp/" + QString::fromStdString(game.id.toString()));
    EXPECT_EQ(*dragged, folder + "/GAME.PRG");
    EXPECT_EQ(readHostFile(*dragged), gameBytes);

    // Preparing the same entry again empties that folder first, so the stray file does not survive
    // and the same path is returned.
    writeHostFile(folder + "/STRAY.TXT", aBytes);
    EXPECT_EQ(transfer->prepareDragCopy(game), dragged);
    EXPECT_EQ(hostNames(folder), QStringList{"GAME.PRG"});

    const auto tree = transfer->prepareDragCopy(listed("DOCS"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(readHostFile(*tree + "/SUB/C.TXT"), cBytes);
    EXPECT_TRUE(prompts.takeAsked().isEmpty());

    // Destroying the transfer removes every prepared drag folder.
    transfer.reset();
    EXPECT_TRUE(hostNames(path("tmp")).isEmpty());
}

TEST_F(TransferExportTest, WithoutADiskNothingIsPrepared)
{
    // The entry is taken while the disk is open; after the disk is closed that stale entry yields
    // no drag copy and no extraction.
    const GEMDOSEntry game = listed("GAME.PRG");
    app->closeDisk();
    settleAll();
    EXPECT_FALSE(transfer->prepareDragCopy(game));
    EXPECT_TRUE(transfer->extractEntries({game}, hostPath()).completed.isEmpty());
    EXPECT_TRUE(hostNames(hostPath()).isEmpty());
}

TEST_F(TransferExportTest, AnImageDragDroppedOnTheLocalPaneBringsTheWholeSelection)
{
    // The dragged row belongs to the disk selection, so dropping its temporary file on the local
    // pane copies all three selected entries rather than that file alone.
    disk->setSelectedEntries({listed("GAME.PRG"), listed("README.TXT"), listed("DOCS")});
    const auto dragged = transfer->prepareDragCopy(listed("README.TXT"));
    ASSERT_TRUE(dragged);
    transfer->dropOnLocalPane({*dragged});
    settleAll();
    EXPECT_EQ(hostNames(hostPath()), QStringList({"DOCS", "GAME.PRG", "README.TXT"}));
    EXPECT_FALSE(app->showError());
    EXPECT_EQ(local->items().size(), 3);
}

TEST_F(TransferExportTest, ADragOfAnUnselectedRowIsCopiedAsAHostFile)
{
    // README.TXT is not selected, so its temporary file is copied alone, like any host file.
    disk->setSelectedEntries({listed("GAME.PRG")});
    const auto dragged = transfer->prepareDragCopy(listed("README.TXT"));
    ASSERT_TRUE(dragged);
    transfer->dropOnLocalPane({*dragged});
    settleAll();
    EXPECT_EQ(hostNames(hostPath()), QStringList{"README.TXT"});
    EXPECT_EQ(readHostFile(hostPath("README.TXT")), readmeBytes);
}

// Entries whose names could leave the chosen folder: "A/B.TXT", "C\D.TXT", and one inside a
// folder next to a harmless file.
class UnsafeNamesTest : public TransferExportTest
{
protected:
    // Ordinary files are written first, then the second byte of their name is patched in the raw
    // directory, so AXB.TXT lists as A/B.TXT and CXD.TXT as C\D.TXT.
    void fillDisk(GEMDOSFilesystem &fs) override
    {
        PaneTest::fillDisk(fs);
        fs.writeFile("AXB.TXT", aBytes, 0);
        fs.writeFile("CXD.TXT", bBytes, 0);
        const GEMDOSEntry folder = fs.createDirectory("MIXED", 0);
        fs.writeFile("EXF.TXT", cBytes, folder.startCluster);
        fs.writeFile("GOOD.TXT", cBytes, folder.startCluster);
        patchSecondLetter(fs, fs.listRootDirectory(), "AXB.TXT", '/');
        patchSecondLetter(fs, fs.listRootDirectory(), "CXD.TXT", '\\');
        patchSecondLetter(fs, fs.listDirectory(folder.startCluster), "EXF.TXT", '/');
    }

    static void patchSecondLetter(GEMDOSFilesystem &fs, const std::vector<GEMDOSEntry> &entries,
                                  const QString &name, char letter)
    {
        const auto entry = findEntry(entries, name);
        ASSERT_TRUE(entry);
        Bytes sector = fs.image().readSector(entry->directorySector);
        sector[std::size_t(entry->directoryOffset) + 1] = std::uint8_t(letter);
        fs.image().writeSector(entry->directorySector, sector);
    }

    // Nothing may appear beside the host folder.
    void expectNothingOutsideTheHostFolder() const
    {
        // Only the items setup made may sit in the test's root, and tmp may hold no B.TXT split
        // off from A/B.TXT.
        EXPECT_EQ(hostNames(path("")),
                  QStringList({"disk.st", "home", "host", "settings.ini", "tmp"}));
        EXPECT_TRUE(hostNames(path("tmp")).isEmpty() || !hostNames(path("tmp")).contains("B.TXT"));
    }
};

TEST_F(UnsafeNamesTest, AreRefusedOneByOneWhileTheRestIsCopied)
{
    ASSERT_TRUE(namesOf(disk->entries()).contains("A/B.TXT"));
    ASSERT_TRUE(namesOf(disk->entries()).contains("C\\D.TXT"));
    // A host folder named A exists, so a refused A/B.TXT must not end up inside it; the folder
    // stays empty.
    QDir().mkpath(hostPath("A"));
    transfer->copyToLeft(
        {listed("A/B.TXT"), listed("GAME.PRG"), listed("C\\D.TXT"), listed("MIXED")});
    settleAll();
    EXPECT_EQ(hostNames(hostPath()), QStringList({"A", "GAME.PRG", "MIXED"}));
    EXPECT_TRUE(hostNames(hostPath("A")).isEmpty());
    EXPECT_EQ(hostNames(hostPath("MIXED")), QStringList{"GOOD.TXT"});
    // Only GAME.PRG arrived whole; MIXED lost an entry.
    EXPECT_EQ(disk->errorMessage(), "Copied 1 of 4 items into 'host'. Invalid filename: A/B.TXT\n"
                                    "Invalid filename: C\\D.TXT\nInvalid filename: E/F.TXT.");
    expectNothingOutsideTheHostFolder();
}

TEST_F(UnsafeNamesTest, StayInTheImageWhenMovedLeft)
{
    // Refused names leave the move incomplete, so neither the bad file nor the folder with one bad
    // entry is removed from the image, and the document stays clean.
    transfer->moveToLeft({listed("A/B.TXT"), listed("MIXED")});
    settleAll();
    EXPECT_TRUE(namesOf(disk->entries()).contains("A/B.TXT"));
    EXPECT_TRUE(namesOf(disk->entries()).contains("MIXED"));
    EXPECT_FALSE(app->isDirty());
}

TEST_F(UnsafeNamesTest, CannotBeDragged)
{
    // A drag that fails is reported only on standard output, which is captured here to check the
    // message.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(transfer->prepareDragCopy(listed("A/B.TXT")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to prepare drag URL: Invalid filename: A/B.TXT\n");
    expectNothingOutsideTheHostFolder();
}

TEST_F(UnsafeNamesTest, FromADropOnTheLocalPaneGoToTheApplicationAlert)
{
    // A problem from a drop on the local pane goes to the application's alert rather than to the
    // disk pane's message.
    disk->setSelectedEntries({listed("GAME.PRG"), listed("C\\D.TXT")});
    const auto dragged = transfer->prepareDragCopy(listed("GAME.PRG"));
    ASSERT_TRUE(dragged);
    transfer->dropOnLocalPane({*dragged});
    settleAll();
    EXPECT_TRUE(app->showError());
    EXPECT_EQ(app->errorMessage(), "Copied 1 of 2 items into 'host'. Invalid filename: C\\D.TXT.");
    EXPECT_EQ(hostNames(hostPath()), QStringList{"GAME.PRG"});
}

TEST(DiskEntryTransferTest, TravelsAsJsonWithBothMembers)
{
    // The path holds a space, which the round trip must carry through unchanged.
    const DiskEntryTransfer transfer{EntryId::random(), "/tmp/X Y/GAME.PRG"};
    const auto decoded = DiskEntryTransfer::fromJson(transfer.toJson());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->entryID, transfer.entryID);
    EXPECT_EQ(decoded->tempPath, transfer.tempPath);

    const QByteArray id = QByteArray::fromStdString(transfer.entryID.toString());
    // The keys are entryID and tempURL, the latter a file URL. Each refused input lacks one of
    // them, carries an id that is not a UUID, or is not a JSON object at all.
    const QByteArray refused[] = {
        R"({"entryID": ")" + id + R"("})",
        R"({"tempURL": "file:///tmp/GAME.PRG"})",
        R"({"entryID": "not a uuid", "tempURL": "file:///tmp/GAME.PRG"})",
        "[]",
        "",
    };
    for (const QByteArray &json : refused)
        EXPECT_FALSE(DiskEntryTransfer::fromJson(json)) << json.toStdString();
}

} // namespace

// DOCS holds BAD.DAT, whose size claims more clusters than its chain has.
class DamagedFileTest : public TransferExportTest
{
protected:
    // BAD.DAT is written whole, then its size field is raised, so the entry claims 700 + 65536 =
    // 66236 bytes while its one cluster holds only 1024.
    void fillDisk(GEMDOSFilesystem &fs) override
    {
        PaneTest::fillDisk(fs);
        const auto docs = findEntry(fs.listRootDirectory(), "DOCS");
        ASSERT_TRUE(docs);
        const GEMDOSEntry bad = fs.writeFile("BAD.DAT", aBytes, docs->startCluster);
        overwriteEntry(fs, bad, 30, "\x01"); // 65536 more bytes
    }
};

TEST_F(DamagedFileTest, CopyToLeftGoesOnPastItAndSaysSoOnce)
{
    // DOCS counts as not copied because one file in it failed, yet the rest of its tree and
    // GAME.PRG still arrive, and the failure is reported once with its path inside the copy.
    transfer->copyToLeft({listed("DOCS"), listed("GAME.PRG")});
    settleAll();
    EXPECT_EQ(hostNames(hostPath()), QStringList({"DOCS", "GAME.PRG"}));
    EXPECT_EQ(hostNames(hostPath("DOCS")), QStringList({"A.TXT", "B.TXT", "SUB"}));
    EXPECT_EQ(readHostFile(hostPath("DOCS/SUB/C.TXT")), cBytes);
    EXPECT_FALSE(hostNames(hostPath("DOCS")).contains("BAD.DAT"));
    EXPECT_EQ(disk->errorMessage(), "Copied 1 of 2 items into 'host'. DOCS\\BAD.DAT was not "
                                    "copied: Corrupt filesystem: BAD.DAT "
                                    "should hold 66236 bytes, but its clusters hold only 1024.");
}

// The root holds GAME.PRG twice: README.TXT's entry carries its name.
class TwinEntryTest : public TransferExportTest
{
protected:
    // The name field is the entry's first eleven bytes, eight for the name and three for the
    // extension padded with spaces, so README.TXT's entry now reads GAME.PRG but keeps its own
    // data.
    void fillDisk(GEMDOSFilesystem &fs) override
    {
        PaneTest::fillDisk(fs);
        const auto readme = findEntry(fs.listRootDirectory(), "README.TXT");
        ASSERT_TRUE(readme);
        overwriteEntry(fs, *readme, 0, "GAME    PRG");
    }
};

TEST_F(TwinEntryTest, CopyToLeftNeverReplacesTheTwinItJustWroteAndListsWhatArrived)
{
    // Both GAME.PRG rows are taken from the listing so they are copied in one batch.
    QList<GEMDOSEntry> twins;
    for (const GEMDOSEntry &entry : disk->entries()) {
        if (entry.displayName() == "GAME.PRG")
            twins.append(entry);
    }
    ASSERT_EQ(twins.size(), 2);
    transfer->copyToLeft(twins);
    settleAll();
    // The second twin is skipped without an overwrite prompt, the host file keeps the first twin's
    // bytes, and the refreshed local pane shows one file.
    EXPECT_TRUE(prompts.takeAsked().isEmpty());
    EXPECT_EQ(readHostFile(hostPath("GAME.PRG")), gameBytes);
    EXPECT_EQ(disk->errorMessage(), "Copied 1 of 2 items into 'host'. GAME.PRG was not copied: "
                                    "another entry of this copy has the same name.");
    ASSERT_EQ(local->items().size(), 1);
    EXPECT_EQ(local->items().front().name, "GAME.PRG");
}
