/*
 * Exercises bringing host files and folders into the disk image by drop, import and Copy or Move
 * to Right: names shortened to fit the disk and how those changes are told, clashes with existing
 * entries, a full disk, and what a move removes from the host. Each test writes its host items
 * under the host folder through hostFile, reads results back with rootFile or the pane's listing,
 * and ends by checking that the image file was never written. Every namesChanged summary a batch
 * emits is collected in namesTold.
 */
#include "panetestsupport.h"

#include <unistd.h>

namespace {

class TransferImportTest : public PaneTest
{
protected:
    void TearDown() override
    {
        expectImageFileUntouched();
        PaneTest::TearDown();
    }

    QString hostFile(const QString &relative, const Bytes &data)
    {
        const QString file = hostPath(relative);
        writeHostFile(file, data);
        return file;
    }

    Bytes rootFile(const QString &name) const
    {
        // A missing entry reads as empty bytes, which is how a test checks that a file was not
        // imported.
        const auto entry = findEntry(fs().listRootDirectory(), name);
        return entry ? fs().readFile(*entry) : Bytes{};
    }

    // Cluster 0 means the root folder; any other value is the start cluster of the folder to
    // import into.
    void import(const QStringList &paths, quint16 cluster = 0)
    {
        transfer->importFiles(paths, cluster);
        settleAll();
    }

    // Moves the items to the image and answers the batch's report.
    TransferReport moveToRight(const QStringList &paths)
    {
        return reportOf([&] { transfer->moveToRight(paths); });
    }

    QString trashed(const QString &name) const
    {
        return path("home/.local/share/Trash/files/" + name);
    }

    void SetUp() override
    {
        PaneTest::SetUp();
        // Connected after the base setup, so only summaries from a test's own batches are
        // collected.
        QObject::connect(transfer.get(), &PaneTransfer::namesChanged,
                         [this](const QString &summary) { namesTold << summary; });
    }

    // What the batches said about names changed on the way in.
    QStringList namesTold;
};

TEST_F(TransferImportTest, AFileIsStoredUnderItsSanitisedName)
{
    const Bytes data = patternBytes(3000, 9);
    // The name has a space and is longer than eight letters, so the expected stored name is taken
    // from the sanitiser rather than written out.
    const QString file = hostFile("Quarterly report.txt", data);
    import({file});
    const QString stored = QString::fromStdString(Filename83::sanitise("Quarterly report.txt"));
    EXPECT_TRUE(namesOf(disk->entries()).contains(stored));
    EXPECT_EQ(rootFile(stored), data);
    EXPECT_TRUE(app->isDirty());
    EXPECT_TRUE(disk->errorMessage().isEmpty());
    EXPECT_FALSE(disk->isLoading());
    EXPECT_TRUE(prompts.takeAsked().isEmpty());
    expectConsistentVolume();
    expectImageFileUntouched();
}

TEST_F(TransferImportTest, ANameClashAsksRegardlessOfCase)
{
    const Bytes data = patternBytes(900, 10);
    const QString file = hostFile("readme.txt", data);
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        // A declined overwrite must leave every byte of the image as it was; the no runs first, so
        // the image still holds the original README.TXT.
        const Bytes before = fs().image().rawData();
        prompts.answer(overwrite);
        import({file});
        EXPECT_EQ(prompts.takeAsked(), QStringList{"overwrite:README.TXT"});
        EXPECT_EQ(rootFile("README.TXT"), overwrite ? data : readmeBytes);
        EXPECT_EQ(namesOf(disk->entries()).count("README.TXT"), 1);
        EXPECT_EQ(app->isDirty(), overwrite);
        if (!overwrite) {
            EXPECT_EQ(fs().image().rawData(), before);
        }
        EXPECT_TRUE(disk->errorMessage().isEmpty());
    }
    expectConsistentVolume();
    expectImageFileUntouched();
}

TEST_F(TransferImportTest, AgreedClashesReplaceFilesByFoldersAndFoldersByFiles)
{
    // GAME.PRG becomes a host folder and DOCS a host file, each the opposite kind of the entry it
    // clashes with.
    hostFile("GAME.PRG/INSIDE.TXT", cBytes);
    const QString file = hostFile("DOCS", aBytes);
    prompts.answer(true);
    prompts.answer(true);
    import({hostPath("GAME.PRG"), file});
    // Asked in name order.
    EXPECT_EQ(prompts.takeAsked(), QStringList({"overwrite:DOCS", "overwrite:GAME.PRG"}));
    EXPECT_TRUE(listed("GAME.PRG").isDirectory());
    EXPECT_EQ(namesOf(children("GAME.PRG")), QStringList{"INSIDE.TXT"});
    EXPECT_FALSE(listed("DOCS").isDirectory());
    EXPECT_EQ(rootFile("DOCS"), aBytes);
    EXPECT_TRUE(app->isDirty());
    expectConsistentVolume();
}

TEST_F(TransferImportTest, FoldersComeWithoutHiddenItemsAndWithoutFollowingLinks)
{
    // LOOP points back at TREE, so following it would recurse without end; it is left out and
    // named in the error, while .hidden is skipped without a word.
    hostFile("TREE/FILE.TXT", aBytes);
    hostFile("TREE/.hidden", bBytes);
    hostFile("TREE/SUB/DEEP.TXT", cBytes);
    ASSERT_TRUE(QFile::link(hostPath("TREE"), hostPath("TREE/SUB/LOOP")));
    import({hostPath("TREE")});
    QStringList names = namesOf(children("TREE"));
    names.sort();
    EXPECT_EQ(names, QStringList({"FILE.TXT", "SUB"}));
    const auto sub = findEntry(children("TREE"), "SUB");
    ASSERT_TRUE(sub);
    EXPECT_EQ(namesOf(fs().listDirectory(sub->startCluster)), QStringList{"DEEP.TXT"});
    EXPECT_TRUE(disk->errorMessage().contains("link")) << disk->errorMessage().toStdString();
    EXPECT_TRUE(app->isDirty());
    expectConsistentVolume();
}

TEST_F(TransferImportTest, AHiddenFileDroppedByItselfIsCopied)
{
    // Only items inside a dropped folder are filtered, so a hidden file given by itself is
    // imported.
    const QString file = hostFile(".profile", aBytes);
    import({file});
    const QString stored = QString::fromStdString(Filename83::sanitise(".profile"));
    EXPECT_EQ(rootFile(stored), aBytes);
}

TEST_F(TransferImportTest, ADeclinedItemIsSkippedSilently)
{
    const QString first = hostFile("ONE.TXT", aBytes);
    const QString clash = hostFile("GAME.PRG", bBytes);
    const QString third = hostFile("THREE.TXT", cBytes);
    // The one answer goes to GAME.PRG, the only clash.
    prompts.answer(false);
    import({first, clash, third});
    EXPECT_EQ(rootFile("ONE.TXT"), aBytes);
    EXPECT_EQ(rootFile("GAME.PRG"), gameBytes);
    EXPECT_EQ(rootFile("THREE.TXT"), cBytes);
    EXPECT_TRUE(disk->errorMessage().isEmpty());
    EXPECT_TRUE(app->isDirty());
}

TEST_F(TransferImportTest, AFullDiskStopsTheDropAtTheItemThatDoesNotFit)
{
    // Sizes are set against a 720 KB disk: 100 KB fits, but 650 KB on top of it and the setup's
    // files does not.
    const QString first = hostFile("FIRST.DAT", patternBytes(100 * 1024));
    const QString tooBig = hostFile("TOOBIG.DAT", patternBytes(650 * 1024));
    const QString third = hostFile("THIRD.DAT", patternBytes(10));
    const QString last = hostFile("ZLAST.DAT", patternBytes(10));
    // In name order: FIRST, THIRD, TOOBIG, then ZLAST is left alone.
    import({last, first, tooBig, third});
    EXPECT_EQ(disk->errorMessage(),
              "Copied 2 of 4 items into the root folder. Disk is full while writing "
              "'TOOBIG.DAT'. Not copied: ZLAST.DAT.");
    EXPECT_FALSE(disk->isLoading());
    EXPECT_FALSE(transfer->isBusy());
    EXPECT_TRUE(app->isDirty());
    // The pane is reloaded after the stop, so its listing has as many entries as the root
    // directory.
    const QStringList stored = namesOf(fs().listRootDirectory());
    EXPECT_EQ(namesOf(disk->entries()).size(), stored.size());
    EXPECT_TRUE(stored.contains("FIRST.DAT"));
    EXPECT_TRUE(stored.contains("THIRD.DAT"));
    EXPECT_FALSE(stored.contains("TOOBIG.DAT"));
    EXPECT_FALSE(stored.contains("ZLAST.DAT"));
    expectConsistentVolume();
}

TEST_F(TransferImportTest, IntoAFolderRow)
{
    // Passing DOCS's start cluster imports into DOCS while the pane keeps showing the root.
    const QString file = hostFile("NOTE.TXT", cBytes);
    import({file}, listed("DOCS").startCluster);
    EXPECT_TRUE(namesOf(children("DOCS")).contains("NOTE.TXT"));
    EXPECT_FALSE(namesOf(disk->entries()).contains("NOTE.TXT"));
}

TEST_F(TransferImportTest, ADropOfALocallySelectedItemBringsTheWholeSelection)
{
    const QString one = hostFile("ONE.TXT", aBytes);
    const QString two = hostFile("TWO.TXT", bBytes);
    const QString other = hostFile("OTHER.TXT", cBytes);
    local->navigateTo(hostPath());
    settleAll();
    // ONE.TXT and TWO.TXT are selected in the local pane, OTHER.TXT is not.
    QList<LocalItem> selection;
    for (const LocalItem &item : local->items()) {
        if (item.name != "OTHER.TXT")
            selection.append(item);
    }
    local->setSelectedItems(selection);

    // Dropping the unselected file brings it alone; dropping a selected one then brings the whole
    // local selection.
    transfer->dropOnDiskPane({other}, 0);
    settleAll();
    EXPECT_EQ(rootFile("OTHER.TXT"), cBytes);
    EXPECT_TRUE(rootFile("ONE.TXT").empty());

    transfer->dropOnDiskPane({one}, 0);
    settleAll();
    EXPECT_EQ(rootFile("ONE.TXT"), aBytes);
    EXPECT_EQ(rootFile("TWO.TXT"), bBytes);
}

TEST_F(TransferImportTest, CopyToRightGoesOnAfterAFailure)
{
    const QString first = hostFile("ONE.TXT", aBytes);
    const QString third = hostFile("THREE.TXT", cBytes);
    // Opening DOCS makes it the target of Copy to Right, as the folder name in the message shows.
    disk->openDirectory(listed("DOCS"));
    settleAll();
    std::vector<TransferReport> reports;
    QObject::connect(transfer.get(), &PaneTransfer::finished,
                     [&](const TransferReport &report) { reports.push_back(report); });
    // The missing middle path fails but does not stop the batch: the files on either side are
    // copied, and completed holds their host paths.
    transfer->copyToRight({first, hostPath("MISSING.TXT"), third});
    settleAll();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].completed, QStringList({first, third}));
    ASSERT_EQ(reports[0].problems.size(), 1);
    EXPECT_EQ(disk->errorMessage(),
              "Copied 2 of 3 items into 'DOCS'. " + reports[0].problems[0] + ".");
    EXPECT_FALSE(reports[0].stopped);
    EXPECT_FALSE(transfer->isBusy());
    EXPECT_TRUE(namesOf(disk->entries()).contains("ONE.TXT"));
    EXPECT_TRUE(namesOf(disk->entries()).contains("THREE.TXT"));
    EXPECT_FALSE(disk->isLoading());
    EXPECT_TRUE(app->isDirty());
    // Copying leaves the source on the host.
    EXPECT_TRUE(QFile::exists(first));
}

TEST_F(TransferImportTest, MoveToRightRemovesOnlyWhatWasCopiedCompletely)
{
    const QString copied = hostFile("ONE.TXT", aBytes);
    const QString declined = hostFile("README.TXT", bBytes);
    const QString withLink = hostFile("LINKED/FILE.TXT", cBytes);
    ASSERT_TRUE(QFile::link(hostPath(), hostPath("LINKED/UP")));
    const QString missing = hostPath("MISSING.TXT");
    local->navigateTo(hostPath());
    settleAll();

    // The one no goes to README.TXT's clash. ONE.TXT is copied whole and goes to the Trash;
    // README.TXT stays after the decline, LINKED stays because its link was not copied, and the
    // missing path only adds a problem.
    prompts.answer(false);
    transfer->moveToRight({copied, declined, hostPath("LINKED"), missing});
    settleAll();
    EXPECT_FALSE(QFile::exists(copied));
    EXPECT_EQ(readHostFile(trashed("ONE.TXT")), aBytes);
    EXPECT_TRUE(QFile::exists(declined));
    EXPECT_TRUE(QFile::exists(withLink));
    EXPECT_EQ(rootFile("ONE.TXT"), aBytes);
    EXPECT_EQ(rootFile("README.TXT"), readmeBytes);
    EXPECT_FALSE(disk->errorMessage().isEmpty());
    // The local pane is reloaded after the move, so it no longer lists ONE.TXT.
    QStringList hostNames;
    for (const LocalItem &item : local->items())
        hostNames.append(item.name);
    EXPECT_FALSE(hostNames.contains("ONE.TXT"));
    EXPECT_TRUE(hostNames.contains("README.TXT"));
}

TEST_F(TransferImportTest, MoveToRightKeepsAFolderWithHiddenItemsAndSaysSo)
{
    const QString file = hostFile("x.txt", cBytes);
    hostFile("proj/main.c", aBytes);
    hostFile("proj/.git/config", bBytes);
    hostFile("proj/src/.env", cBytes);
    // proj is imported without its hidden items, so it stays on the host, while x.txt is copied
    // whole and trashed; neither asks a question.
    const TransferReport report = moveToRight({hostPath("proj"), file});

    EXPECT_EQ(readHostFile(hostPath("proj/.git/config")), bBytes);
    EXPECT_EQ(readHostFile(hostPath("proj/src/.env")), cBytes);
    EXPECT_EQ(readHostFile(hostPath("proj/main.c")), aBytes);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(readHostFile(trashed("x.txt")), cBytes);
    EXPECT_EQ(report.completed, QStringList{file});
    EXPECT_EQ(report.problems,
              QStringList{"'proj' stays on this computer: the hidden items .git, .env in it were "
                          "not copied."});
    EXPECT_EQ(disk->errorMessage(),
              "Moved 1 of 2 items into the root folder. " + report.problems.join('\n'));
    ASSERT_TRUE(findEntry(children("PROJ"), "MAIN.C"));
    EXPECT_TRUE(prompts.takeAsked().isEmpty());
    expectConsistentVolume();
}

TEST_F(TransferImportTest, MoveToRightNamesTheItemsThatCouldNotLeaveTheHost)
{
    // Without a Trash, the user is asked; an item the system will not let go stays either way.
    writeHostFile(path("blocker"), aBytes);
    // The data home lies under a plain file, so no Trash can be made and each removal asks whether
    // to delete forever.
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("blocker/data")));
    const QString kept = hostFile("kept.txt", aBytes);
    // /proc/version is a file that stays whatever the answer, since removing it fails even after a
    // yes.
    const QString locked = QStringLiteral("/proc/version");
    ASSERT_TRUE(QFileInfo(locked).isFile());
    prompts.answer(false);
    // As root the deletion prompt is reached for /proc/version too, so a yes is queued for it; for
    // other users only kept.txt is asked about.
    if (::geteuid() == 0)
        prompts.answer(true);
    const TransferReport report = moveToRight({kept, locked});

    QStringList expectedAsked{"deleteForever:noTrash:'kept.txt'"};
    if (::geteuid() == 0)
        expectedAsked << "deleteForever:noTrash:'version'";
    EXPECT_EQ(prompts.takeAsked(), expectedAsked);
    EXPECT_EQ(readHostFile(kept), aBytes);
    EXPECT_TRUE(QFileInfo(locked).isFile());
    ASSERT_EQ(report.problems.size(), 2);
    EXPECT_EQ(report.problems[0], "'kept.txt' stays on this computer: it was not deleted.");
    EXPECT_TRUE(report.problems[1].startsWith("'version' stays on this computer. Could not "
                                              "remove '/proc/version'"))
        << report.problems[1].toStdString();
    // Both items were still copied into the image even though neither left the host.
    EXPECT_TRUE(findEntry(fs().listRootDirectory(), "KEPT.TXT"));
    EXPECT_TRUE(findEntry(fs().listRootDirectory(), "VERSION"));
    // The fallback made no files folder in the working directory.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("files/kept.txt")));
}

TEST_F(TransferImportTest, ItemsWhoseNamesShortenAlikeNeverReplaceEachOther)
{
    // Both long names shorten to QUARTERL.TXT, so the second in the batch gets QUARTE~1.TXT rather
    // than replacing the first.
    const QString first = hostFile("Quarterly report 2023.txt", aBytes);
    const QString second = hostFile("Quarterly report 2024.txt", bBytes);
    // Into the root, which has no such name, then into DOCS, where one was there before.
    const std::uint16_t docs = listed("DOCS").startCluster;
    fs().writeFile("QUARTERL.TXT", cBytes, docs);
    for (const std::uint16_t cluster : {std::uint16_t(0), docs}) {
        SCOPED_TRACE(cluster);
        // In DOCS only the first import clashes with the older QUARTERL.TXT, and that one prompt
        // is agreed; the second still goes to QUARTE~1.TXT instead of replacing the first's new
        // copy.
        if (cluster == docs)
            prompts.answer(true);
        import({first, second}, cluster);
        EXPECT_EQ(prompts.takeAsked(),
                  cluster == docs ? QStringList{"overwrite:QUARTERL.TXT"} : QStringList{});
        const std::vector<GEMDOSEntry> entries = fs().list(cluster);
        ASSERT_TRUE(findEntry(entries, "QUARTERL.TXT") && findEntry(entries, "QUARTE~1.TXT"));
        EXPECT_EQ(fs().readFile(*findEntry(entries, "QUARTERL.TXT")), aBytes);
        EXPECT_EQ(fs().readFile(*findEntry(entries, "QUARTE~1.TXT")), bBytes);
        EXPECT_EQ(namesTold, QStringList{"Names changed to fit the disk:\n"
                                         "Quarterly report 2023.txt → QUARTERL.TXT\n"
                                         "Quarterly report 2024.txt → QUARTE~1.TXT"});
        // Cleared so that the DOCS round is checked against its own summary alone.
        namesTold.clear();
    }
    expectConsistentVolume();
}

TEST_F(TransferImportTest, NamesChangedOnTheWayInAreToldOnceAfterTheBatch)
{
    const QString folder = hostPath("My Games");
    // bad*name loses its star and the long name is cut to eight letters, while game.prg and
    // readme2.txt change only in case and so are absent from the summary.
    writeHostFile(folder + "/bad*name", aBytes);
    writeHostFile(folder + "/A very long name.prg", bBytes);
    writeHostFile(folder + "/game.prg", cBytes);
    const QString plain = hostFile("readme2.txt", cBytes);
    import({folder, plain});
    EXPECT_TRUE(disk->errorMessage().isEmpty());
    // Capitals alone are no change worth telling.
    EXPECT_EQ(namesTold, QStringList{"Names changed to fit the disk:\n"
                                     "My Games → MYGAMES\n"
                                     "A very long name.prg → AVERYLON.PRG\n"
                                     "bad*name → BADNAME"});
    namesTold.clear();

    // With a problem, the names go along in its alert instead.
    const QString tooBig = hostFile("TOOBIG.DAT", patternBytes(800 * 1024));
    // 800 KB cannot fit on the 720 KB disk, and a+b.txt loses its plus to become AB.TXT.
    const QString renamed = hostFile("a+b.txt", aBytes);
    import({tooBig, renamed});
    EXPECT_TRUE(namesTold.isEmpty());
    EXPECT_EQ(disk->errorMessage(), "Copied 1 of 2 items into the root folder. Disk is full "
                                    "while writing "
                                    "'TOOBIG.DAT'.\nNames changed to fit the disk:\n"
                                    "a+b.txt → AB.TXT");
    expectConsistentVolume();
}

TEST_F(TransferImportTest, ADeclinedMoveLeavesTheImageUnchanged)
{
    const QString declined = hostFile("GAME.PRG", bBytes);
    // The declined move must touch neither the image bytes nor the host file.
    const Bytes before = fs().image().rawData();
    prompts.answer(false);
    transfer->moveToRight({declined});
    settleAll();
    EXPECT_TRUE(QFile::exists(declined));
    EXPECT_EQ(fs().image().rawData(), before);
    EXPECT_FALSE(app->isDirty());
}

TEST_F(TransferImportTest, WithoutADiskADropChangesNothing)
{
    const QString file = hostFile("ONE.TXT", aBytes);
    // With the disk closed, the drop is ignored without any error message.
    app->closeDisk();
    settleAll();
    import({file});
    EXPECT_TRUE(disk->entries().isEmpty());
    EXPECT_TRUE(disk->errorMessage().isEmpty());
    EXPECT_FALSE(app->isDirty());
    EXPECT_TRUE(QFile::exists(file));
}

TEST(BatchSummaryTest, WhatWasLeftAloneIsNamedBriefly)
{
    using batchsummary::Verb;
    // Each case gives the names a batch left alone and the sentence naming them: no names give no
    // sentence, and past five the rest are only counted, so seven names end in "and 2 more".
    const struct
    {
        Verb verb;
        QStringList names;
        const char *told;
    } cases[] = {
        {Verb::copied, {}, ""},
        {Verb::copied, {"ZLAST.DAT"}, "Not copied: ZLAST.DAT."},
        {Verb::moved, {"a", "b"}, "Not moved: a, b."},
        {Verb::deleted,
         {"1", "2", "3", "4", "5", "6", "7"},
         "Not deleted: 1, 2, 3, 4, 5 and 2 more."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(batchsummary::leftAlone(c.verb, c.names), c.told) << c.told;
}

} // namespace
