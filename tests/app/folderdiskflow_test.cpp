/*
 * Drives FolderDiskFlow end to end against scripted prompts. Each test queues answers, calls run()
 * and then checks two things: the questions asked, in order, and what ended up in the model or on
 * disk. The fixture's folder Games holds an auto subfolder with two programs, one long file name
 * and one short one. When the model is dirty, the flow asks about unsaved changes before the
 * folder, plan and save questions. A cancel at any of these steps must leave no disk open and no
 * file written.
 */
#include "app/folderdiskflow.h"
#include "app/workprogress.h"
#include "modeltestsupport.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace {

class FolderDiskFlowTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        folder = path("Games");
        // b.prg is written before a.prg, yet the saved disk is expected to list A.PRG before
        // B.PRG.
        writeHostFile(folder + "/auto/b.prg", {'b'});
        writeHostFile(folder + "/auto/a.prg", {'a'});
        // The only name here that is not already a short upper-case name, so it is the one line
        // the plan reports as renamed.
        writeHostFile(folder + "/Long name.txt", {'l'});
        writeHostFile(folder + "/short.txt", {'s'});
    }

    void run()
    {
        FolderDiskFlow(*app).run();
        // settle keeps the event loop running until the model has no pending work, so the folder
        // read and the save are done before any check runs.
        settle({app.get()});
    }

    // The files of the temporary home besides the folder and the settings.
    QStringList writtenFiles() const
    {
        QStringList files = QDir(path("")).entryList(QDir::Files | QDir::NoDotAndDotDot);
        files.removeAll("settings.ini");
        return files;
    }

    QString folder;
};

} // namespace

TEST_F(FolderDiskFlowTest, ShowsThePlanThenWritesTheDiskAndOpensIt)
{
    const QString target = path("Games.msa");
    // Answers are consumed in the order the questions come: the folder, yes to the plan, then the
    // save path.
    prompts.answer(std::optional<QString>(folder));
    prompts.answer(true);
    // The chosen file ends in .msa although the suggested name is Games.st, and the check below on
    // formatName expects MSA.
    prompts.answer(std::optional<QString>(target));
    // The folder is read as long work, off the GUI thread, with its own caption.
    QStringList captions;
    // Records the caption only when progress switches to running, so captions[0] is the first long
    // task's caption.
    QObject::connect(&app->progress(), &WorkProgress::isRunningChanged, [&] {
        if (app->progress().isRunning())
            captions.append(app->progress().caption());
    });
    run();

    EXPECT_EQ(prompts.takeAsked(),
              (QStringList{"folder", "plan:Games|SS/DD 360 KB|GAMES", "save:Games.st"}));
    EXPECT_EQ(captions.value(0), "Reading 'Games'");
    // The save panel starts beside the folder.
    EXPECT_EQ(prompts.panelFolder, path(""));
    ASSERT_EQ(prompts.diskPlans.size(), 1u);
    EXPECT_EQ(prompts.diskPlans[0].renamed, QStringList{"Long name.txt \u2192 LONGNAME.TXT"});
    EXPECT_TRUE(prompts.diskPlans[0].skipped.isEmpty());

    EXPECT_EQ(app->diskSourcePath(), target);
    // The written file becomes the open document, clean and sourced from the target.
    EXPECT_FALSE(app->isDirty());
    EXPECT_EQ(app->formatName().left(3), "MSA");
    EXPECT_EQ(namesOf(app->filesystem()->listRootDirectory()),
              (QStringList{"AUTO", "LONGNAME.TXT", "SHORT.TXT"}));
    // Reads the file afresh, independent of the image the model holds.
    const std::shared_ptr<GEMDOSFilesystem> saved = mountFile(target);
    EXPECT_EQ(saved->volumeLabel(), "GAMES");
    EXPECT_EQ(namesOf(saved->listDirectory(saved->find("AUTO", 0)->startCluster)),
              (QStringList{"A.PRG", "B.PRG"}));
    EXPECT_TRUE(problemsOf(saved->image()).empty());
}

TEST_F(FolderDiskFlowTest, EveryCancelStopsWithNothingWritten)
{
    using Answer = ScriptedPrompts::Answer;
    // Each case holds the answers to script and the questions expected before the flow stops:
    // cancel the folder panel, decline the plan, cancel the save panel.
    const struct
    {
        std::vector<Answer> answers;
        QStringList asked;
    } cases[] = {
        {{std::optional<QString>()}, {"folder"}},
        {{std::optional<QString>(folder), false}, {"folder", "plan:Games|SS/DD 360 KB|GAMES"}},
        {{std::optional<QString>(folder), true, std::optional<QString>()},
         {"folder", "plan:Games|SS/DD 360 KB|GAMES", "save:Games.st"}},
    };
    // Every case runs on the same fixture; takeAsked clears the record between rounds, and the
    // ScriptedPrompts destructor fails the test if any case leaves answers unused.
    for (const auto &[answers, asked] : cases) {
        for (const Answer &answer : answers)
            prompts.answer(answer);
        run();
        EXPECT_EQ(prompts.takeAsked(), asked);
        EXPECT_FALSE(app->hasDisk());
        // writtenFiles lists only files at the top of the temporary home, where a save beside the
        // folder would land.
        EXPECT_TRUE(writtenFiles().isEmpty()) << writtenFiles().join(", ").toStdString();
    }
}

TEST_F(FolderDiskFlowTest, UnsavedChangesAreAskedAboutFirstAndCancelKeepsTheDocument)
{
    // newDisk leaves the model dirty, so the flow must ask about the unsaved changes before
    // anything else.
    app->newDisk(DiskFormat::ds_dd_9, "MINE");
    settle({app.get()});
    ASSERT_TRUE(app->isDirty());
    const std::shared_ptr<DiskImage> mine = app->openDiskImage();

    prompts.answer(UnsavedChangesChoice::cancel);
    run();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"discard"});
    // The pointer comparison shows cancel kept the very same image object open.
    EXPECT_EQ(app->openDiskImage(), mine);

    // Discarding asks once, not again when the new disk opens.
    prompts.answer(UnsavedChangesChoice::discard);
    prompts.answer(std::optional<QString>(folder));
    prompts.answer(true);
    prompts.answer(std::optional<QString>(path("Games.st")));
    run();
    // Discard appears once; opening the new disk does not ask again.
    EXPECT_EQ(
        prompts.takeAsked(),
        (QStringList{"discard", "folder", "plan:Games|SS/DD 360 KB|GAMES", "save:Games.st"}));
    EXPECT_EQ(app->diskSourcePath(), path("Games.st"));
}

TEST_F(FolderDiskFlowTest, FailuresNameTheFolderOrTheFileAndWriteNothing)
{
    // 1500 KB of files: more than the largest disk holds.
    const QString big = path("Big");
    // The failure comes from sizing the folder, before the plan, so only the folder question is
    // asked.
    for (int i = 0; i < 15; ++i)
        writeHostFile(big + "/part" + QString::number(i), Bytes(100 * 1024, 'x'));
    prompts.answer(std::optional<QString>(big));
    run();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"folder"});
    EXPECT_EQ(app->errorMessage(),
              "'" + big + "' needs 77 KB more than the largest disk holds (ds_hd_18, 1.44 MB)");
    EXPECT_FALSE(app->hasDisk());

    // A save that fails leaves no file and no document.
    const QString target = path("missing/Games.st");
    prompts.answer(std::optional<QString>(folder));
    prompts.answer(true);
    prompts.answer(std::optional<QString>(target));
    run();
    EXPECT_EQ(prompts.takeAsked().size(), 3);
    EXPECT_TRUE(app->errorMessage().contains("'" + target + "'"))
        << app->errorMessage().toStdString();
    EXPECT_FALSE(app->hasDisk());
    EXPECT_TRUE(writtenFiles().isEmpty()) << writtenFiles().join(", ").toStdString();
}

TEST_F(FolderDiskFlowTest, MadeAgainOverItsEarlierSelfInsideTheFolderTheDiskLeavesItOut)
{
    // The target sits inside the folder, so the second run reads a folder that already holds the
    // first run's Games.st.
    const QString target = folder + "/Games.st";
    for (int time = 0; time < 2; ++time) {
        prompts.answer(std::optional<QString>(folder));
        prompts.answer(true);
        prompts.answer(std::optional<QString>(target));
        run();
        EXPECT_EQ(prompts.takeAsked().size(), 3);
        EXPECT_EQ(app->errorMessage(), "");
        // The root listing stays the same three entries on both runs, so the earlier image is not
        // copied onto the disk.
        EXPECT_EQ(namesOf(mountFile(target)->listRootDirectory()),
                  (QStringList{"AUTO", "LONGNAME.TXT", "SHORT.TXT"}))
            << "made " << time + 1 << " times";
    }
}

TEST_F(FolderDiskFlowTest, ThePlanListsWhatIsLeftOutOnOneLineEach)
{
    // A FIFO whose name holds a newline; the plan shows it as \x0A so that each skipped entry
    // stays on one line.
    const QString pipe = folder + "/pipe\nline";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    prompts.answer(std::optional<QString>(folder));
    // Declining the plan writes nothing; only the recorded plan is checked.
    prompts.answer(false);
    run();
    ASSERT_EQ(prompts.diskPlans.size(), 1u);
    EXPECT_EQ(prompts.diskPlans[0].skipped,
              QStringList{"Skipped special file: " + folder + "/pipe\\x0Aline"});
}
