/*
 * Drives a five-file copy batch from host files to the right-hand pane and checks it from both
 * threads. holdAt installs an item-start hook that, on the worker thread, posts a check to the GUI
 * thread and blocks the worker until that check has run, so the check sees the batch frozen just
 * before a chosen item. The tests read progress, cancel, undo or answer prompts at that moment,
 * then compare the finished report, listing, history and volume.
 */
#include "app/workprogress.h"
#include "panetestsupport.h"

#include <QThread>
#include <numeric>
#include <semaphore>

namespace {

// Batches run in a worker thread: a batch held at one of its items shows its progress, is busy,
// and stops when cancelled, leaving one step of the history and a sound volume behind.
class TransferProgressTest : public PaneTest
{
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        for (const QString &name : names) {
            const QString file = hostPath(name);
            // Sizes grow with each file: a.txt gets 300 bytes, b.txt 400, up to e.txt with 700, so
            // the whole batch is 2500 bytes.
            writeHostFile(file, patternBytes(300 + 100 * batch.size(), 7));
            batch << file;
        }
    }

    // Runs test on the GUI thread while the batch's worker waits at the start of item index.
    void holdAt(qsizetype index, std::function<void()> test)
    {
        // The hook gets the index of the item about to start; every other index passes straight
        // through.
        transfer->setItemStartHook([this, index, test](qsizetype started) {
            if (started != index)
                return;
            // The semaphore and the captures live on the worker's stack; capturing them by
            // reference holds because the worker waits on done until the GUI thread releases it.
            std::binary_semaphore done{0};
            workerThread = QThread::currentThread();
            // invokeMethod with a functor runs it in the thread of transfer, so test reads
            // GUI-side state while the worker is parked.
            QMetaObject::invokeMethod(transfer.get(), [&] {
                test();
                done.release();
            });
            done.acquire();
        });
    }

    TransferReport copyToRight() { return copiedToRight(batch); }

    QStringList rootNames() const
    {
        QStringList listed;
        for (const GEMDOSEntry &entry : fs().listRootDirectory())
            listed << QString::fromStdString(entry.displayName());
        return listed;
    }

    const QStringList names{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"};
    QStringList batch;
    QThread *workerThread = nullptr;
};

TEST_F(TransferProgressTest, ABatchHeldMidWayIsBusyAndShowsHowFarItCame)
{
    WorkProgress &progress = app->progress();
    bool busy = false;
    QString item;
    qint64 itemsDone = -1, itemsTotal = -1, bytesTotal = -1;
    // Held before index 2, so a.txt and b.txt are done and c.txt is the current item.
    holdAt(2, [&] {
        busy = transfer->isBusy() && progress.isRunning();
        item = progress.currentItem();
        itemsDone = progress.itemsDone();
        itemsTotal = progress.itemsTotal();
        bytesTotal = progress.bytesTotal();
    });
    const TransferReport report = copyToRight();

    EXPECT_NE(workerThread, nullptr);
    EXPECT_NE(workerThread, QThread::currentThread());
    EXPECT_TRUE(busy);
    EXPECT_EQ(item, "c.txt");
    EXPECT_EQ(itemsDone, 2);
    EXPECT_EQ(itemsTotal, 5);
    EXPECT_EQ(bytesTotal, 300 + 400 + 500 + 600 + 700);
    EXPECT_EQ(report.completed, batch);
    EXPECT_FALSE(transfer->isBusy());
    EXPECT_FALSE(progress.isRunning());
    EXPECT_EQ(progress.itemsDone(), 5);
}

TEST_F(TransferProgressTest, CancelStopsAfterTheItemUnderWayAndKeepsOneStep)
{
    const QStringList before = rootNames();
    // Cancel arrives while b.txt is about to start: b.txt still finishes, and the batch stops at
    // c.txt.
    holdAt(1, [&] { app->progress().requestCancel(); });
    const TransferReport report = copyToRight();

    EXPECT_EQ(report.completed, batch.mid(0, 2));
    EXPECT_EQ(report.cancelledAt, batch[2]);
    EXPECT_EQ(report.notTried, (QStringList{"c.txt", "d.txt", "e.txt"}));
    EXPECT_EQ(disk->errorMessage(),
              "Copied 2 of 5 items into the root folder. Cancelled at 'c.txt': it and the items "
              "after it were left alone.");
    EXPECT_EQ(rootNames(), before + QStringList({"A.TXT", "B.TXT"}));
    EXPECT_TRUE(listed("B.TXT").fileSize > 0) << "the listing is fresh";
    EXPECT_TRUE(app->isDirty());
    expectConsistentVolume();

    // Both copied items form a single history step, so one undo removes both.
    EXPECT_EQ(app->history().stepCount(), 1u);
    app->undo();
    settleAll();
    EXPECT_EQ(rootNames(), before);
    EXPECT_FALSE(app->isDirty());
    expectConsistentVolume();
}

TEST_F(TransferProgressTest, CancelOnlyCountsWhileTheWorkRuns)
{
    // A Cancel left over from an earlier batch stops nothing.
    app->progress().requestCancel();
    // Nothing is running, so the request is not kept and the next batch runs to its end.
    EXPECT_FALSE(app->progress().cancelRequested());
    EXPECT_EQ(copyToRight().completed, batch);
}

TEST_F(TransferProgressTest, WorkPostedMidBatchWaitsForItsEnd)
{
    const QStringList before = rootNames();
    // An undo asked for during the batch takes back the whole batch, not a part of it.
    holdAt(2, [&] { app->undo(); });
    copyToRight();
    EXPECT_EQ(rootNames(), before);
    // The undone step is the whole batch, so it can be redone.
    EXPECT_TRUE(app->history().canRedo());
    expectConsistentVolume();
}

TEST_F(TransferProgressTest, QuestionsOfTheWorkerAreAskedOnTheGuiThread)
{
    writeHostFile(hostPath("game.prg"), aBytes);
    batch = {hostPath("game.prg")};
    // Answers the overwrite question in advance; askedOn records the thread each question was
    // shown on.
    prompts.answer(OverwriteChoice::overwrite);
    const TransferReport report = copyToRight();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"overwrite:GAME.PRG"});
    EXPECT_EQ(prompts.askedOn, std::vector<QThread *>{QThread::currentThread()});
    EXPECT_EQ(report.completed, batch);
    EXPECT_EQ(fs().readFile(listed("GAME.PRG")), aBytes);
}

} // namespace
