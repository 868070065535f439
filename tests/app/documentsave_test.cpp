/*
 * Tests the application's save path: refusing a read-only target, warning when another program
 * replaces the open file, reloading that version (also from a ZIP archive), and reporting a save
 * as long work. SetUp writes an ST image holding OLD.TXT, opens it, then adds MINE.TXT in memory
 * only and marks the document dirty, so each test starts with unsaved edits. Prompt answers are
 * queued before the call that asks them. takeAsked returns the questions in the order they were
 * asked. settle runs after each save so its work has finished before the checks.
 */
#include "modeltestsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <sys/stat.h>

namespace {

// Names only, in directory order, so tests can compare whole listings or check for one file.
QStringList rootNames(const GEMDOSFilesystem &fs)
{
    return namesOf(fs.listRootDirectory());
}

class DocumentSave : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        file = path("disk.st");
        saveAsST(*makeDisk(DiskFormat::ds_dd_9,
                           [](GEMDOSFilesystem &fs) { fs.writeFile("OLD.TXT", Bytes{'o'}, 0); }),
                 file);
        openDisk(file);
        app->filesystem()->writeFile("MINE.TXT", Bytes{'m'}, 0);
        // Each test starts with unsaved edits: MINE.TXT exists in memory but not in the file on
        // the host.
        app->setDirty(true);
    }

    // Another program saves its own version of the open file, by rename as careful ones do.
    void saveTheirs()
    {
        const QString theirs = path("theirs.st");
        saveAsST(
            *makeDisk(DiskFormat::ds_dd_9,
                      [](GEMDOSFilesystem &fs) { fs.writeFile("THEIRS.TXT", Bytes{'t'}, 0); }),
            theirs);
        // rename swaps in a whole new file at the open path, so the open path now names a
        // different file from the one that was read.
        ASSERT_EQ(::rename(toStdPath(theirs).c_str(), toStdPath(file).c_str()), 0);
    }

    // The questions asked until the first one comes, waiting for the file watcher at most
    // waitMs.
    QStringList questionsOnceAsked(int waitMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        QStringList asked;
        // Each round handles events for up to 50 ms, then settles the app. The loop stops at the
        // first non-empty batch or after waitMs, returning an empty list if nothing was asked.
        while (asked.isEmpty() && timer.elapsed() < waitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            settle({app.get()});
            asked = prompts.takeAsked();
        }
        return asked;
    }

    void save()
    {
        app->save();
        settle({app.get()});
    }

    QString file;
};

} // namespace

TEST_F(DocumentSave, AReadOnlyFileStaysUnsavedAndSaveAsIsOffered)
{
    // 0444 takes away write permission for everyone. before is kept to prove that no attempt
    // touches the file.
    ASSERT_EQ(::chmod(toStdPath(file).c_str(), 0444), 0);
    const Bytes before = readHostFile(file);
    const QString refusal = "saveAs:'" + file + "' is read-only";

    // The first answer, false, declines the Save As offer, so the document stays dirty.
    prompts.answer(false);
    save();
    EXPECT_EQ(prompts.takeAsked(), QStringList{refusal});
    EXPECT_TRUE(app->isDirty());
    EXPECT_EQ(readHostFile(file), before);

    // true accepts Save As and the path answers the save dialog, giving two questions in order.
    // The document then follows copy.st, which holds MINE.TXT, and the read-only file stays as it
    // was.
    prompts.answer(true);
    prompts.answer(std::optional<QString>(path("copy.st")));
    save();
    EXPECT_EQ(prompts.takeAsked(), (QStringList{refusal, "save:disk.st"}));
    EXPECT_FALSE(app->isDirty());
    EXPECT_EQ(app->diskSourcePath(), path("copy.st"));
    EXPECT_TRUE(rootNames(*mountFile(path("copy.st"))).contains("MINE.TXT"));
    EXPECT_EQ(readHostFile(file), before);
}

TEST_F(DocumentSave, AChangeOnDiskIsToldAtOnceAndSaveAsksBeforeOverwritingIt)
{
    // The watcher asks by itself, with no save involved. Cancelling keeps the edits in memory.
    saveTheirs();
    prompts.answer(ChangedOnDiskChoice::cancel);
    EXPECT_EQ(questionsOnceAsked(), QStringList{"changed:disk.st"});
    const Bytes theirs = readHostFile(file);

    // Save checks again and, on cancel, writes nothing and stays dirty.
    prompts.answer(ChangedOnDiskChoice::cancel);
    save();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"changed:disk.st"});
    EXPECT_EQ(readHostFile(file), theirs);
    EXPECT_TRUE(app->isDirty());

    // overwrite writes the in-memory disk, so THEIRS.TXT is gone from the file.
    prompts.answer(ChangedOnDiskChoice::overwrite);
    save();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"changed:disk.st"});
    EXPECT_FALSE(app->isDirty());
    EXPECT_EQ(rootNames(*mountFile(file)), (QStringList{"OLD.TXT", "MINE.TXT"}));

    // Its own save is no change to tell about.
    EXPECT_TRUE(questionsOnceAsked(1000).isEmpty());
}

TEST_F(DocumentSave, ReloadTakesTheOtherProgramsVersion)
{
    saveTheirs();
    // reload drops MINE.TXT for the file's contents and clears dirty.
    prompts.answer(ChangedOnDiskChoice::reload);
    EXPECT_EQ(questionsOnceAsked(), QStringList{"changed:disk.st"});
    EXPECT_FALSE(app->isDirty());
    EXPECT_EQ(rootNames(*app->filesystem()), QStringList{"THEIRS.TXT"});

    // Saving now asks nothing: the file is the one that was read.
    app->filesystem()->writeFile("NEXT.TXT", Bytes{'n'}, 0);
    app->setDirty(true);
    save();
    EXPECT_TRUE(prompts.takeAsked().isEmpty());
    EXPECT_EQ(rootNames(*mountFile(file)), (QStringList{"THEIRS.TXT", "NEXT.TXT"}));
}

TEST_F(DocumentSave, ReloadingAnArchiveTakesTheSameDiskImageAgain)
{
    app->setDirty(false);
    const QString zip = path("disks.zip");
    // Replaced by rename, as another program would save it.
    const auto writeArchive = [&](char version) {
        std::vector<ArchiveMemberFile> members;
        for (const char disk : {'A', 'B'}) {
            // For disk 'B' at version '1' this gives "B1.TXT", so one root listing shows both
            // which member and which version was loaded.
            const std::string name = std::string{disk, version} + ".TXT";
            const auto image = makeDisk(DiskFormat::ds_dd_9, [&](GEMDOSFilesystem &fs) {
                fs.writeFile(name, Bytes{'x'}, 0);
            });
            members.push_back({std::string{disk} + ".ST", image->rawData()});
        }
        writeHostFile(path("new.zip"), zipArchive(members));
        ASSERT_EQ(::rename(toStdPath(path("new.zip")).c_str(), toStdPath(zip).c_str()), 0);
    };
    writeArchive('1');
    // Index 1 picks the second member, B.ST.
    prompts.answer(ScriptedPrompts::Choice{1});
    openDisk(zip);
    EXPECT_EQ(prompts.takeAsked(),
              (QStringList{"choose:Choose Disk Image|A.ST|B.ST", "readOnly:ZIP"}));
    EXPECT_EQ(rootNames(*app->filesystem()), QStringList{"B1.TXT"});

    writeArchive('2');
    prompts.answer(ChangedOnDiskChoice::reload);
    // The reload asks no choose question and loads B.ST again, now holding B2.TXT.
    EXPECT_EQ(questionsOnceAsked(), (QStringList{"changed:disks.zip", "readOnly:ZIP"}));
    EXPECT_EQ(rootNames(*app->filesystem()), QStringList{"B2.TXT"});
}

TEST_F(DocumentSave, SavingRunsAsLongWorkWithoutCancel)
{
    // What the window's progress sees while each save runs.
    QStringList seen;
    // Records caption and cancel state each time progress starts running.
    QObject::connect(&app->progress(), &WorkProgress::isRunningChanged, [&] {
        if (app->progress().isRunning())
            seen << app->progress().caption() +
                        (app->progress().canCancel() ? " (cancel)" : " (no cancel)");
    });
    save();
    app->saveAs(path("copy.msa"));
    settle({app.get()});
    EXPECT_EQ(seen,
              (QStringList{"Saving 'disk.st' (no cancel)", "Saving 'copy.msa' (no cancel)"}));
    EXPECT_FALSE(app->progress().isRunning());
    EXPECT_FALSE(app->isDirty());
    EXPECT_TRUE(rootNames(*mountFile(path("copy.msa"))).contains("MINE.TXT"));
}
