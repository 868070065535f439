/*
 * Tests how a pane transfer handles the overwrite question when a batch of three host files is
 * copied or moved into the image root. GAME.PRG and README.TXT clash with files already on the
 * image; zeta.txt does not. Scripted answers are queued on prompts before each transfer. takeAsked
 * returns and clears the questions put since the last call, and overwriteRequests keeps what each
 * question showed. Each case checks file contents, the report, the pane's message, the dirty flag
 * and undo.
 */
#include "panes/diskentrydisplay.h"
#include "panetestsupport.h"

namespace {

// The overwrite question within a batch: answers for all, Cancel part-way, and what the
// question shows.
class BatchOverwriteTest : public PaneTest
{
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        // Three host files: the first two clash with files of the image, the last does not.
        writeHostFile(hostPath("game.prg"), aBytes);
        writeHostFile(hostPath("readme.txt"), bBytes);
        writeHostFile(hostPath("zeta.txt"), cBytes);
        batch = {hostPath("game.prg"), hostPath("readme.txt"), hostPath("zeta.txt")};
    }

    // Returns empty bytes when the file is missing, so a missing file and an empty file read the
    // same here.
    Bytes rootFile(const QString &name) const
    {
        const auto entry = findEntry(fs().listRootDirectory(), name);
        return entry ? fs().readFile(*entry) : Bytes{};
    }

    TransferReport copyToRight() { return copiedToRight(batch); }

    QStringList batch;
};

// Plain answers cover only their item, so both clashes are asked. The "all" answers are asked once
// and also decide README.TXT.
TEST_F(BatchOverwriteTest, AnswersApplyToTheItemOrToTheRestOfTheBatch)
{
    struct Case
    {
        const char *name;
        std::vector<OverwriteChoice> answers;
        QStringList asked;
        bool gameReplaced;
        bool readmeReplaced;
    };
    const QStringList both{"overwrite:GAME.PRG", "overwrite:README.TXT"};
    const Case cases[] = {
        {"skip one, overwrite one",
         {OverwriteChoice::skip, OverwriteChoice::overwrite},
         both,
         false,
         true},
        {"overwrite all", {OverwriteChoice::overwriteAll}, {"overwrite:GAME.PRG"}, true, true},
        {"skip all", {OverwriteChoice::skipAll}, {"overwrite:GAME.PRG"}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const OverwriteChoice answer : c.answers)
            prompts.answer(answer);
        const TransferReport report = copyToRight();
        EXPECT_EQ(prompts.takeAsked(), c.asked);
        EXPECT_EQ(rootFile("GAME.PRG"), c.gameReplaced ? aBytes : gameBytes);
        EXPECT_EQ(rootFile("README.TXT"), c.readmeReplaced ? bBytes : readmeBytes);
        // The item without a clash goes in whatever was answered about the others.
        EXPECT_EQ(rootFile("ZETA.TXT"), cBytes);
        EXPECT_TRUE(report.cancelledAt.isEmpty());
        EXPECT_TRUE(disk->errorMessage().isEmpty());
        expectConsistentVolume();
        // Undoing puts back the original GAME.PRG and README.TXT, so each case starts from the
        // same image.
        app->undo();
        settleAll();
    }
}

TEST_F(BatchOverwriteTest, CancelStopsTheBatchAndKeepsWhatWasDone)
{
    // The panes hide the listing while the transfer is busy: not while it waits for an answer.
    std::vector<bool> busy;
    QObject::connect(transfer.get(), &PaneTransfer::isBusyChanged,
                     [&] { busy.push_back(transfer->isBusy()); });
    prompts.answer(OverwriteChoice::overwrite);
    prompts.answer(OverwriteChoice::cancel);
    const TransferReport report = copyToRight();
    // Busy drops while each of the two questions waits and again at the end: three true/false
    // pairs.
    EXPECT_EQ(busy, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(prompts.takeAsked(), QStringList({"overwrite:GAME.PRG", "overwrite:README.TXT"}));
    EXPECT_EQ(rootFile("GAME.PRG"), aBytes);
    EXPECT_EQ(rootFile("README.TXT"), readmeBytes);
    EXPECT_FALSE(findEntry(fs().listRootDirectory(), "ZETA.TXT"));
    // The transfer stops at the item whose question was cancelled; zeta.txt after it is never
    // tried.
    EXPECT_EQ(report.cancelledAt, hostPath("readme.txt"));
    EXPECT_EQ(disk->errorMessage(),
              "Copied 1 of 3 items into the root folder. Cancelled at 'readme.txt': it and the "
              "items after it were left alone.");
    EXPECT_TRUE(app->isDirty());
    expectConsistentVolume();

    // What was done is one step, and undoing it restores the image.
    app->undo();
    settleAll();
    EXPECT_EQ(rootFile("GAME.PRG"), gameBytes);
    EXPECT_FALSE(app->isDirty());
}

TEST_F(BatchOverwriteTest, CancelOnAMoveLeavesTheRestOnTheHost)
{
    // Cancelling at the first item of a move moves nothing: all three host files remain, and the
    // image is neither changed nor dirty.
    prompts.answer(OverwriteChoice::cancel);
    transfer->moveToRight(batch);
    settleAll();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"overwrite:GAME.PRG"});
    for (const QString &file : batch)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(rootFile("GAME.PRG"), gameBytes);
    EXPECT_FALSE(app->isDirty());
    EXPECT_TRUE(disk->errorMessage().startsWith(
        "Moved 0 of 3 items into the root folder. Cancelled at 'game.prg'"));
}

TEST_F(BatchOverwriteTest, TheQuestionShowsBothSidesAndWhetherMoreFollow)
{
    // A known timestamp on the host file checks that the replacement's date is shown as
    // day.month.year hour:minute.
    const QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8));
    {
        QFile file(hostPath("readme.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    prompts.answer(OverwriteChoice::skip);
    prompts.answer(OverwriteChoice::skip);
    copyToRight();
    // Only the request details are checked here, so the asked list is just cleared.
    prompts.takeAsked();
    ASSERT_EQ(prompts.overwriteRequests.size(), 2u);
    const OverwriteRequest &game = prompts.overwriteRequests[0];
    const OverwriteRequest &readme = prompts.overwriteRequests[1];
    EXPECT_EQ(game.existing.size, "2.0 KB");
    EXPECT_EQ(game.replacement.size, "700 B");
    EXPECT_EQ(readme.existing.date, diskentrydisplay::dateString(listed("README.TXT")));
    EXPECT_EQ(readme.replacement.size, "1.5 KB");
    EXPECT_EQ(readme.replacement.date, "06.05.24 07:08");
    // GAME.PRG and README.TXT both have zeta.txt after them in the batch, so each question reports
    // more items.
    EXPECT_TRUE(game.moreItems);
    EXPECT_TRUE(readme.moreItems);

    // Out of the image: the host item is the existing side, a folder is called one.
    local->navigateTo(hostPath());
    // Copying the image's DOCS out to a host folder that already has an empty DOCS makes the host
    // side the existing one.
    QDir().mkpath(hostPath("DOCS"));
    prompts.overwriteRequests.clear();
    prompts.answer(OverwriteChoice::skip);
    transfer->copyToLeft({listed("DOCS")});
    settleAll();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"overwrite:DOCS"});
    ASSERT_EQ(prompts.overwriteRequests.size(), 1u);
    EXPECT_EQ(prompts.overwriteRequests[0].existing.size, "Folder");
    EXPECT_EQ(prompts.overwriteRequests[0].replacement.size, "Folder");
    EXPECT_FALSE(prompts.overwriteRequests[0].moreItems);
}

TEST_F(BatchOverwriteTest, AnswersForAllDoNotOutliveTheirBatch)
{
    local->navigateTo(hostPath());
    // These host files clash with the image's GAME.PRG and README.TXT when copied out to the host.
    writeHostFile(hostPath("GAME.PRG"), cBytes);
    writeHostFile(hostPath("README.TXT"), cBytes);
    prompts.answer(OverwriteChoice::skipAll);
    transfer->copyToLeft({listed("GAME.PRG"), listed("README.TXT")});
    settleAll();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"overwrite:GAME.PRG"});
    // skipAll from the first question also skipped README.TXT, which kept the host's contents.
    EXPECT_EQ(readHostFile(hostPath("README.TXT")), cBytes);

    // A new batch asks again instead of reusing the earlier skipAll.
    prompts.answer(OverwriteChoice::overwrite);
    transfer->copyToLeft({listed("README.TXT")});
    settleAll();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"overwrite:README.TXT"});
    EXPECT_EQ(readHostFile(hostPath("README.TXT")), readmeBytes);
}

} // namespace
