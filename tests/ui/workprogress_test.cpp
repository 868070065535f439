#include "app/workprogress.h"
#include "ui/diskpaneview.h"
#include "ui/panelistview.h"
#include "ui/workprogressdialog.h"
#include "uitestsupport.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>
#include <semaphore>

namespace {

// The window during a batch of copies that runs in a worker thread: the progress dialog after
// a moment, Cancel on Escape only, no commands in the window meanwhile.
class WorkProgressTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window->show();
        openSampleDisk();
        for (const char *name : {"one.txt", "two.txt", "three.txt"}) {
            writeHostFile(path(QString("home/") + name), QByteArray(1000, 'x'));
            batch << path(QString("home/") + name);
        }
    }

    // Runs test on the GUI thread while the worker waits at the start of the second item.
    void holdAtSecondItem(std::function<void()> test)
    {
        window->transfer().setItemStartHook([this, test](qsizetype started) {
            if (started != 1)
                return;
            std::binary_semaphore done{0};
            QMetaObject::invokeMethod(window.get(), [&] {
                test();
                done.release();
            });
            done.acquire();
        });
    }

    WorkProgressDialog *dialog() const { return window->progressDialog(); }

    bool waitForDialog() const
    {
        const QDeadlineTimer deadline(10000);
        while (!dialog()->isVisible() && !deadline.hasExpired())
            QTest::qWait(10);
        return dialog()->isVisible();
    }

    QStringList batch;
};

TEST_F(WorkProgressTest, ASlowBatchShowsItsProgressAndEscapeCancelsIt)
{
    bool shown = false;
    bool busyIndicator = false;
    bool cancelledByReturn = true;
    bool cancelledByEscape = false;
    QString itemText;
    holdAtSecondItem([&] {
        busyIndicator = window->diskPane()->list()->content() == PaneListView::Content::loading;
        // A key for the window (F7: new folder) does nothing while the batch runs.
        QTest::keyClick(window->diskPane()->list(), Qt::Key_F7);
        shown = waitForDialog();
        if (!shown)
            return;
        for (QLabel *label : dialog()->findChildren<QLabel *>())
            itemText += label->text() + '|';
        QTest::keyClick(dialog(), Qt::Key_Return);
        cancelledByReturn = app->progress().cancelRequested();
        QTest::keyClick(dialog(), Qt::Key_Escape);
        cancelledByEscape = app->progress().cancelRequested();
        EXPECT_TRUE(dialog()->isVisible()) << "the dialog stays until the item is done";
    });
    // The alert at the end, not the progress dialog before it.
    QString alertText;
    QTimer alertWatch;
    QObject::connect(&alertWatch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            alertText = box->text();
            alertWatch.stop();
            clickButton(box, "OK");
        }
    });
    alertWatch.start(10);
    // The window is active and the image's list has the focus, so that its keys would work.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->diskPane()->list()->setFocus(Qt::OtherFocusReason);
    window->transfer().copyToRight(batch);
    settleAll();
    QTRY_VERIFY(!alertText.isEmpty());

    EXPECT_TRUE(busyIndicator);
    ASSERT_TRUE(shown);
    EXPECT_EQ(itemText,
              "Copying into the root folder|three.txt|1 of 3 items \u00B7 1000 B of 2.9 KB|");
    EXPECT_FALSE(cancelledByReturn);
    EXPECT_TRUE(cancelledByEscape);
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_EQ(alertText,
              "Copied 2 of 3 items into the root folder. Cancelled at 'two.txt': it and the "
              "items after it were left alone.");
    EXPECT_TRUE(diskNames().contains("THREE.TXT"));
    EXPECT_FALSE(diskNames().contains("TWO.TXT"));
    EXPECT_EQ(window->diskPane()->list()->content(), PaneListView::Content::rows);
}

TEST_F(WorkProgressTest, AQuickBatchShowsNoDialog)
{
    bool everShown = false;
    QObject::connect(&app->progress(), &WorkProgress::progressChanged, dialog(),
                     [&] { everShown = everShown || dialog()->isVisible(); });
    bool timerRan = false;
    holdAtSecondItem([&] { timerRan = dialog()->showTimer().isActive(); });
    window->transfer().copyToRight(batch);
    settleAll();
    EXPECT_TRUE(timerRan) << "the dialog waits for its moment";
    EXPECT_FALSE(dialog()->showTimer().isActive());
    EXPECT_FALSE(everShown);
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_TRUE(diskNames().contains("THREE.TXT"));
}

TEST_F(WorkProgressTest, TheProgressWaitsWhileAQuestionIsOpen)
{
    bool shownOverQuestion = true;
    bool shownAfter = false;
    holdAtSecondItem([&] {
        // A question of the batch, as the overwrite question would be.
        QMessageBox question(QMessageBox::Warning, "Overwrite item?", "", QMessageBox::Ok,
                             window.get());
        question.setWindowModality(Qt::WindowModal);
        question.open();
        QSignalSpy timedOut(&dialog()->showTimer(), &QTimer::timeout);
        ASSERT_TRUE(timedOut.wait(10000));
        shownOverQuestion = dialog()->isVisible();
        question.close();
        shownAfter = waitForDialog();
    });
    window->transfer().copyToRight(batch);
    settleAll();
    EXPECT_FALSE(shownOverQuestion);
    EXPECT_TRUE(shownAfter);
}

} // namespace
