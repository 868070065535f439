/*
 * Drives AppViewModel through a document's whole life, using real image files in a test folder. It
 * covers opening each container, failed opens that leave the current document in place, and the
 * unsaved-changes question. It also covers new disks, saving in place and to a new container, the
 * open and save panels, the persisted recent-files list, and a multi-partition hard disk saved
 * back in place. Answers are queued in advance on the scripted prompts object, and the questions
 * asked are read back afterwards as strings such as "discard" or "readOnly:DIM", so each test
 * checks both what was asked and in what order. Work runs in the background, and settle lets it
 * finish before results are checked.
 */
#include "modeltestsupport.h"
#include "support/harddiskfiles.h"

#include <QSettings>

namespace {

using Saver = void (*)(const DiskImage &, const QString &);

// The content of every sample disk's README.TXT, compared byte for byte after each open.
const Bytes readme = patternBytes(1500, 7);

std::shared_ptr<DiskImage> sampleDisk()
{
    // The root holds README.TXT and then GAMES, the order the tests expect back from the listing.
    return makeDisk(DiskFormat::ds_dd_9, [](GEMDOSFilesystem &fs) {
        fs.writeFile("README.TXT", readme, 0);
        fs.createDirectory("GAMES", 0);
    });
}

QStringList rootNames(const GEMDOSFilesystem &fs)
{
    return namesOf(fs.listRootDirectory());
}

class AppViewModelTest : public ModelTest
{
protected:
    // Writes the sample disk under the test folder in the container the saver produces; raw ST
    // unless told otherwise.
    QString makeImageFile(const QString &name, Saver save = saveAsST)
    {
        const QString file = path(name);
        save(*sampleDisk(), file);
        return file;
    }

    // The choice the file asks for is cancelled: nothing opens, nothing is said or remembered.
    void expectCancelledChoiceOpensNothing(const QString &file, const QString &question)
    {
        // An empty Choice is the scripted answer that cancels the choice list.
        prompts.answer(ScriptedPrompts::Choice{});
        openDisk(file);
        EXPECT_EQ(prompts.takeAsked(), QStringList{question});
        EXPECT_FALSE(app->hasDisk());
        EXPECT_FALSE(app->isLoading());
        EXPECT_TRUE(app->errorMessage().isEmpty());
        EXPECT_TRUE(app->recentFiles().isEmpty());
    }

    // An edit as the disk pane makes it: written into the image, then flagged.
    void addFile(const char *name)
    {
        // Written straight into the filesystem, outside recordEdit, so the dirty flag has to be
        // set by hand.
        app->filesystem()->writeFile(name, patternBytes(300), 0);
        app->setDirty(true);
    }
};

TEST_F(AppViewModelTest, OpensEveryContainer)
{
    struct Case
    {
        QString file;
        Saver save;
        QString formatName;
        QStringList questions;
    };
    // The questions column holds the read-only notices: DIM, AHD, ZIP and LZH sources warn on
    // open, while ST, MSA and gzip open silently. The upper-case names show that the extension is
    // matched without regard to case.
    const Case cases[] = {
        {"disk.st", saveAsST, "ST (raw)", {}},
        {"disk.msa", saveAsMSA, "MSA (Magic Shadow Archiver)", {}},
        {"disk.dim", saveAsDIM, "Double Image (DIM)", {"readOnly:DIM"}},
        {"DISK.AHD", saveAsAHD, "AHD Hard Disk Partition", {"readOnly:AHD"}},
        {"disk.st.gz", saveGzipped, "ST (raw)", {}},
        {"disks.zip", saveZipped, "ST (raw)", {"readOnly:ZIP"}},
        {"DISKS.LZH", saveInLZH, "MSA (Magic Shadow Archiver)", {"readOnly:LZH"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString file = makeImageFile(c.file, c.save);
        // A fresh spy per case, so each open must announce exactly one load.
        QSignalSpy loaded(&app->notifications(), &AppNotifications::diskLoaded);
        openDisk(file);
        EXPECT_EQ(prompts.takeAsked(), c.questions);
        EXPECT_EQ(loaded.count(), 1);
        EXPECT_EQ(app->formatName(), c.formatName);
        EXPECT_EQ(app->diskSourcePath(), file);
        EXPECT_FALSE(app->isDirty());
        EXPECT_FALSE(app->isLoading());
        EXPECT_TRUE(app->errorMessage().isEmpty());
        // The opened file heads the recent list.
        EXPECT_EQ(app->recentFiles().value(0), file);
        ASSERT_TRUE(app->filesystem());
        EXPECT_EQ(rootNames(*app->filesystem()), QStringList({"README.TXT", "GAMES"}));
        // The first root entry is README.TXT, given the order checked just above.
        const auto entry = app->filesystem()->listRootDirectory().front();
        EXPECT_EQ(app->filesystem()->readFile(entry), readme);
    }
}

TEST_F(AppViewModelTest, OpensAHardDiskFileFarLargerThanItsPartition)
{
    // 1 GiB on the host (sparse): only the partition at its start is read.
    const QString file = makeImageFile("big.ahd", saveAsAHD);
    // Extends the file to 1 << 30 bytes; the added length reads as zeros.
    std::filesystem::resize_file(toStdPath(file), std::uintmax_t(1) << 30);
    openDisk(file);
    EXPECT_TRUE(app->errorMessage().isEmpty()) << app->errorMessage().toStdString();
    EXPECT_EQ(app->formatName(), "AHD Hard Disk Partition");
    ASSERT_TRUE(app->filesystem());
    EXPECT_EQ(rootNames(*app->filesystem()), QStringList({"README.TXT", "GAMES"}));
}

TEST_F(AppViewModelTest, LoadingShowsAtOnceAndClearsTheLastError)
{
    // A stale error is set first, so the test can see opening clear it.
    app->reportError("old");
    QSignalSpy loading(app.get(), &AppViewModel::isLoadingChanged);
    app->openDisk(makeImageFile("disk.st"));
    // Opening runs in the background: right after the call the model is loading and has no disk
    // yet.
    EXPECT_TRUE(app->isLoading());
    EXPECT_TRUE(app->errorMessage().isEmpty());
    EXPECT_FALSE(app->hasDisk());
    settle({app.get()});
    EXPECT_FALSE(app->isLoading());
    // isLoading changed twice: on at the call, and off when loading finished.
    EXPECT_EQ(loading.count(), 2);
}

TEST_F(AppViewModelTest, FailedOpenKeepsTheOpenDocument)
{
    const QString good = makeImageFile("good.st");
    openDisk(good);
    const auto image = app->openDiskImage();

    // Each file fails in a different way. One is random bytes under .msa. One is a raw floppy dump
    // under .IMG, which is read as a hard disk. One is a file never written, and one is 100 bytes
    // that no geometry fits. The last is zeros the size of an 80-track, two-sided, nine-sector
    // disk (80 × 2 × 9 × 512 = 737280).
    writeHostFile(path("corrupt.msa"), patternBytes(5000));
    writeHostFile(path("x.IMG"), sampleDisk()->rawData());
    writeHostFile(path("short.st"), patternBytes(100));
    writeHostFile(path("blank.st"), Bytes(737280, 0));
    struct Case
    {
        QString file;
        QString error; // empty: any text
    };
    const Case cases[] = {
        {"corrupt.msa", "Invalid disk image format: MSA magic number mismatch"},
        {"x.IMG", "Invalid disk image format: Not a partitioned hard-disk image: no Atari (AHDI) "
                  "or DOS partition table found."},
        {"gone.st", ""},
        {"short.st", "Cannot determine disk geometry for 100 bytes"},
        {"blank.st", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Cleared before each case, so showError being true afterwards is due to this open.
        app->setShowError(false);
        QSignalSpy loaded(&app->notifications(), &AppNotifications::diskLoaded);
        openDisk(path(c.file));
        EXPECT_TRUE(app->showError());
        EXPECT_FALSE(app->errorMessage().isEmpty());
        if (!c.error.isEmpty()) {
            EXPECT_EQ(app->errorMessage(), c.error);
        }
        EXPECT_FALSE(app->isLoading());
        EXPECT_EQ(loaded.count(), 0);
        // The same image object stays open: a failed open replaces nothing and adds nothing to the
        // recent list.
        EXPECT_EQ(app->openDiskImage(), image);
        EXPECT_EQ(app->diskSourcePath(), good);
        EXPECT_EQ(app->recentFiles(), QStringList{good});
    }
    EXPECT_TRUE(prompts.takeAsked().isEmpty());
}

TEST_F(AppViewModelTest, OpenWhileDirtyAsksBeforeReplacing)
{
    const QString first = makeImageFile("first.st");
    const QString second = makeImageFile("second.msa", saveAsMSA);
    openDisk(first);
    addFile("NEW.TXT");

    // Declining the discard question keeps the edited first disk open and loads nothing.
    prompts.answer(false);
    openDisk(second);
    EXPECT_EQ(prompts.takeAsked(), QStringList{"discard"});
    EXPECT_EQ(app->diskSourcePath(), first);
    EXPECT_TRUE(app->isDirty());
    EXPECT_FALSE(app->isLoading());
    EXPECT_TRUE(rootNames(*app->filesystem()).contains("NEW.TXT"));

    // Accepting it replaces the document, and the new one starts clean.
    prompts.answer(true);
    openDisk(second);
    EXPECT_EQ(prompts.takeAsked(), QStringList{"discard"});
    EXPECT_EQ(app->diskSourcePath(), second);
    EXPECT_FALSE(app->isDirty());
}

TEST_F(AppViewModelTest, NewDiskIsUnsavedAndSaveLeadsToSaveAs)
{
    QSignalSpy loaded(&app->notifications(), &AppNotifications::diskLoaded);
    QSignalSpy loading(app.get(), &AppViewModel::isLoadingChanged);
    QSignalSpy saveAs(&app->notifications(), &AppNotifications::showSaveAs);
    // A new disk is also built in the background, but without the loading state: isLoading never
    // changes.
    app->newDisk(DiskFormat::ds_dd_9, "WORK");
    EXPECT_FALSE(app->hasDisk());
    settle({app.get()});

    ASSERT_TRUE(app->hasDisk());
    EXPECT_TRUE(app->isDirty());
    EXPECT_TRUE(app->diskSourcePath().isEmpty());
    EXPECT_EQ(app->formatName(), "ST (raw)");
    EXPECT_EQ(app->openDiskImage()->geometry(), geometry(DiskFormat::ds_dd_9));
    EXPECT_TRUE(app->filesystem()->listRootDirectory().empty());
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(loading.count(), 0);
    EXPECT_TRUE(app->recentFiles().isEmpty());

    // A disk without a file cannot be saved in place, so save asks the UI for Save As, writes
    // nothing and stays dirty.
    app->save();
    settle({app.get()});
    EXPECT_EQ(saveAs.count(), 1);
    EXPECT_TRUE(app->isDirty());
    EXPECT_TRUE(QDir(path("tmp")).isEmpty());
    EXPECT_TRUE(prompts.takeAsked().isEmpty());
}

TEST_F(AppViewModelTest, NewDiskFromACustomGeometry)
{
    app->newDisk(DiskGeometry{82, 2, 10, 512}, "CUSTOM");
    settle({app.get()});
    ASSERT_TRUE(app->hasDisk());
    EXPECT_EQ(app->openDiskImage()->geometry(), (DiskGeometry{82, 2, 10, 512}));
    EXPECT_TRUE(app->isDirty());
}

TEST_F(AppViewModelTest, RefusedNewDiskKeepsTheOpenDocument)
{
    const QString file = makeImageFile("disk.st");
    openDisk(file);
    // These are refused: zero tracks, zero-byte sectors, and 100000 × 200 × 200 × 512 bytes, which
    // is about 2 TB.
    const DiskGeometry refused[] = {{0, 2, 9, 512}, {80, 2, 9, 0}, {100000, 200, 200, 512}};
    for (const DiskGeometry &g : refused) {
        app->setShowError(false);
        app->newDisk(g, "BAD");
        settle({app.get()});
        EXPECT_TRUE(app->showError());
        // Each refusal leaves the opened file as the clean current document.
        EXPECT_EQ(app->diskSourcePath(), file);
        EXPECT_FALSE(app->isDirty());
    }
}

TEST_F(AppViewModelTest, SaveWritesTheImageOnlyWhenAsked)
{
    const QString other = makeImageFile("other.st");
    const QString file = makeImageFile("disk.st");
    // Opening file, then other, then file leaves the recent list as file then other; saving must
    // keep that order.
    openDisk(file);
    openDisk(other);
    openDisk(file);
    const QStringList recent = app->recentFiles();
    const Bytes before = readHostFile(file);

    addFile("NEW.TXT");
    // Edits stay in memory; the file changes only on save.
    EXPECT_EQ(readHostFile(file), before);

    app->save();
    // Saving also runs in the background, so the file is unchanged until settle.
    EXPECT_EQ(readHostFile(file), before);
    settle({app.get()});
    EXPECT_FALSE(app->isDirty());
    // The file now holds exactly the image's bytes, mounts with the new file, and reports no
    // problems.
    EXPECT_EQ(readHostFile(file), app->openDiskImage()->rawData());
    EXPECT_TRUE(rootNames(*mountFile(file)).contains("NEW.TXT"));
    EXPECT_TRUE(problemsOf(*mountFile(file)->sharedImage()).empty());
    EXPECT_EQ(app->recentFiles(), recent);
}

TEST_F(AppViewModelTest, FailedSaveKeepsTheChanges)
{
    // The folder is removed after opening, so writing the file back fails.
    QDir().mkpath(path("gone"));
    const QString file = makeImageFile("gone/disk.st");
    openDisk(file);
    addFile("NEW.TXT");
    QDir(path("gone")).removeRecursively();
    app->save();
    settle({app.get()});
    EXPECT_TRUE(app->showError());
    // The message names the file being saved.
    EXPECT_TRUE(app->errorMessage().startsWith("Cannot save '" + file + "': "));
    EXPECT_TRUE(app->isDirty());
}

TEST_F(AppViewModelTest, ReadOnlySourcesSaveThroughSaveAs)
{
    // DIM, AHD and ZIP sources are not written back: save turns into Save As and leaves the source
    // file as it was.
    const std::pair<QString, Saver> sources[] = {
        {"disk.dim", saveAsDIM}, {"disk.ahd", saveAsAHD}, {"disk.zip", saveZipped}};
    for (const auto &[name, save] : sources) {
        const QString file = makeImageFile(name, save);
        const Bytes before = readHostFile(file);
        openDisk(file);
        prompts.takeAsked();
        addFile("NEW.TXT");
        QSignalSpy saveAs(&app->notifications(), &AppNotifications::showSaveAs);
        app->save();
        settle({app.get()});
        EXPECT_EQ(saveAs.count(), 1);
        EXPECT_TRUE(app->isDirty());
        EXPECT_EQ(readHostFile(file), before);
        // Cleared so that the next case's open asks no discard question.
        app->setDirty(false);
    }
}

TEST_F(AppViewModelTest, AGzippedImageIsSavedBackGzipped)
{
    const QString file = makeImageFile("disk.st.gz", saveGzipped);
    openDisk(file);
    addFile("NEW.TXT");
    app->save();
    settle({app.get()});
    EXPECT_FALSE(app->isDirty());
    EXPECT_EQ(readHostFile(file).at(0), 0x1F); // the gzip magic
    EXPECT_EQ(rootNames(*mountFile(file)), QStringList({"README.TXT", "GAMES", "NEW.TXT"}));
}

TEST_F(AppViewModelTest, AnArchiveOfSeveralImagesAsksWhichOne)
{
    const QString file = path("disks.zip");
    // The archive holds two images, one of them in a subfolder and in MSA form, plus a text file;
    // the choice lists only the images.
    const auto other = makeDisk(
        DiskFormat::ds_hd_18, [](GEMDOSFilesystem &fs) { fs.writeFile("OTHER.TXT", readme, 0); });
    host::writeFile(toStdPath(file),
                    zipArchive({{"A.ST", sampleDisk()->rawData()},
                                {"notes.txt", {'n'}},
                                {"B/OTHER.MSA",
                                 MSADiskImage::encode(other->geometry(), other->sectorData())}}));
    const QString question = "choose:Choose Disk Image|A.ST|B/OTHER.MSA";

    // Cancelling the choice comes first, and nothing opens.
    expectCancelledChoiceOpensNothing(file, question);

    // Choice 1 is the second item, B/OTHER.MSA; the ZIP read-only notice follows the choice.
    prompts.answer(ScriptedPrompts::Choice{1});
    openDisk(file);
    EXPECT_EQ(prompts.takeAsked(), (QStringList{question, "readOnly:ZIP"}));
    EXPECT_EQ(app->formatName(), "MSA (Magic Shadow Archiver)");
    EXPECT_EQ(rootNames(*app->filesystem()), QStringList{"OTHER.TXT"});
    EXPECT_EQ(app->diskSourcePath(), file);
    EXPECT_EQ(app->recentFiles().value(0), file);
}

TEST_F(AppViewModelTest, SaveAsConvertsTheContainerAndLaterEditsReachTheCopy)
{
    struct Case
    {
        QString source;
        Saver save;
        QString copy;
        QString formatName;
        bool msaFile;
    };
    // The copy's extension decides its container, whatever the source was, matched without regard
    // to case; msaFile says whether the copy must start with the bytes 0x0E 0x0F.
    const Case cases[] = {
        {"a.st", saveAsST, "a-copy.msa", "MSA (Magic Shadow Archiver)", true},
        {"b.msa", saveAsMSA, "b-copy.st", "ST (raw)", false},
        {"c.ahd", saveAsAHD, "c-copy.st", "ST (raw)", false},
        {"d.dim", saveAsDIM, "d-copy.ST", "ST (raw)", false},
        {"e.dim", saveAsDIM, "e-copy.msa", "MSA (Magic Shadow Archiver)", true},
        {"f.msa", saveAsMSA, "f-copy.MSA", "MSA (Magic Shadow Archiver)", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.copy.toStdString());
        const QString source = makeImageFile(c.source, c.save);
        const Bytes sourceBytes = readHostFile(source);
        openDisk(source);
        prompts.takeAsked();
        addFile("EDIT.TXT");

        const QString copy = path(c.copy);
        // After Save As the copy is the document: formatName, the source path and the recent list
        // all name it, and the document is clean.
        app->saveAs(copy);
        settle({app.get()});
        EXPECT_TRUE(app->errorMessage().isEmpty()) << app->errorMessage().toStdString();
        EXPECT_EQ(app->formatName(), c.formatName);
        EXPECT_EQ(app->diskSourcePath(), copy);
        EXPECT_FALSE(app->isDirty());
        EXPECT_EQ(app->recentFiles().value(0), copy);
        const Bytes copyBytes = readHostFile(copy);
        EXPECT_EQ(copyBytes.size() >= 2 && copyBytes[0] == 0x0E && copyBytes[1] == 0x0F,
                  c.msaFile);
        EXPECT_TRUE(rootNames(*mountFile(copy)).contains("EDIT.TXT"));

        // A later plain save writes to the copy; the source keeps the bytes it had before any
        // edit.
        addFile("LATER.TXT");
        app->save();
        settle({app.get()});
        EXPECT_FALSE(app->isDirty());
        EXPECT_TRUE(rootNames(*mountFile(copy)).contains("LATER.TXT"));
        EXPECT_TRUE(problemsOf(*mountFile(copy)->sharedImage()).empty());
        EXPECT_EQ(readHostFile(source), sourceBytes);
    }
}

TEST_F(AppViewModelTest, FailedSaveAsKeepsTheDocument)
{
    const QString file = makeImageFile("disk.st");
    openDisk(file);
    addFile("NEW.TXT");
    const auto image = app->openDiskImage();
    const auto filesystem = app->filesystem();
    // Only the containers that are written back may be chosen: no MSA file under a name that
    // opens as something else, no raw dump over a read-only source's name.
    for (const char *target : {"missing/copy.msa", "missing/copy.st", "copy.img", "copy.dim"}) {
        app->setShowError(false);
        app->saveAs(path(target));
        settle({app.get()});
        EXPECT_TRUE(app->showError());
        // A refused or failed Save As leaves no file behind and keeps the same image and
        // filesystem objects.
        EXPECT_FALSE(QFileInfo::exists(path(target)));
        EXPECT_EQ(app->openDiskImage(), image);
        EXPECT_EQ(app->filesystem(), filesystem);
        EXPECT_EQ(app->diskSourcePath(), file);
        EXPECT_TRUE(app->isDirty());
        EXPECT_EQ(app->recentFiles(), QStringList{file});
    }
}

TEST_F(AppViewModelTest, CloseAsksOnlyWithUnsavedChanges)
{
    const QString file = makeImageFile("disk.st");
    QSignalSpy loaded(&app->notifications(), &AppNotifications::diskLoaded);
    openDisk(file);
    // A clean document closes without asking.
    app->closeDisk();
    settle({app.get()});
    EXPECT_TRUE(prompts.takeAsked().isEmpty());
    EXPECT_FALSE(app->hasDisk());
    EXPECT_FALSE(app->filesystem());
    EXPECT_TRUE(app->diskSourcePath().isEmpty());

    openDisk(file);
    addFile("NEW.TXT");
    // Declining the discard question keeps the disk open and dirty.
    prompts.answer(false);
    app->closeDisk();
    settle({app.get()});
    EXPECT_EQ(prompts.takeAsked(), QStringList{"discard"});
    EXPECT_TRUE(app->hasDisk());
    EXPECT_TRUE(app->isDirty());

    prompts.answer(true);
    app->closeDisk();
    settle({app.get()});
    EXPECT_FALSE(app->hasDisk());
    EXPECT_FALSE(app->isDirty());
    // Two loads, one for each open; closing announces none.
    EXPECT_EQ(loaded.count(), 2);
}

// "Save" in the unsaved-changes question goes on only once the changes are on disk.
TEST_F(AppViewModelTest, SaveAnswerSavesBeforeGoingOn)
{
    const QString first = makeImageFile("first.st");
    const QString second = makeImageFile("second.st");
    struct Case
    {
        const char *name;
        bool newDisk;
        // The save panel's answer for a disk without a file; nothing for Cancel.
        std::optional<QString> chosen;
        bool goesOn;
    };
    // Saving in place always goes on. For a new disk it goes on only when the panel gives a path
    // and writing there succeeds.
    const Case cases[] = {
        {"in place", false, {}, true},
        {"new disk through the panel", true, path("saved.st"), true},
        {"new disk, panel cancelled", true, {}, false},
        {"new disk, save fails", true, path("missing/saved.st"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openDisk(first);
        if (c.newDisk) {
            app->newDisk(DiskFormat::ss_dd_9, "NEW");
            settle({app.get()});
        }
        addFile("NEW.TXT");
        prompts.answer(UnsavedChangesChoice::save);
        if (c.newDisk)
            prompts.answer(c.chosen);
        // Opening the second disk raises the unsaved-changes question, which was answered with
        // save above.
        app->openDisk(second);
        settle({app.get()});
        // A new disk also gets the save panel, which suggests NewDisk.st.
        const QStringList expected =
            c.newDisk ? QStringList{"discard", "save:NewDisk.st"} : QStringList{"discard"};
        EXPECT_EQ(prompts.takeAsked(), expected);
        // When the save does not go on, the unsaved new disk stays open without a path.
        EXPECT_EQ(app->diskSourcePath(), c.goesOn ? second : QString());
        EXPECT_EQ(app->isDirty(), !c.goesOn);
        const QString saved = c.newDisk ? c.chosen.value_or(QString()) : first;
        if (c.goesOn) {
            EXPECT_TRUE(rootNames(*mountFile(saved)).contains("NEW.TXT"));
        }
        if (!c.goesOn && c.chosen) {
            EXPECT_FALSE(app->errorMessage().isEmpty());
        }
        // Reset so that the next case starts with no error showing and no discard question.
        app->setShowError(false);
        app->setDirty(false);
    }
}

TEST_F(AppViewModelTest, OpenFlowAsksOnceBeforeThePanel)
{
    const QString first = makeImageFile("first.st");
    const QString second = makeImageFile("second.st");
    openDisk(first);
    addFile("NEW.TXT");

    // Declining the discard question ends the flow before the open panel is shown.
    prompts.answer(false);
    app->openDiskWithPanel();
    settle({app.get()});
    EXPECT_EQ(prompts.takeAsked(), QStringList{"discard"});
    EXPECT_EQ(app->diskSourcePath(), first);

    prompts.answer(true);
    // Two answers are queued: accept discarding, then cancel the open panel, so the first disk
    // stays.
    prompts.answer(std::optional<QString>());
    app->openDiskWithPanel();
    settle({app.get()});
    EXPECT_EQ(prompts.takeAsked(), QStringList({"discard", "open"}));
    EXPECT_EQ(app->diskSourcePath(), first);

    // With the document clean, only the panel is asked.
    app->setDirty(false);
    prompts.answer(std::optional<QString>(second));
    app->openDiskWithPanel();
    settle({app.get()});
    EXPECT_EQ(prompts.takeAsked(), QStringList{"open"});
    EXPECT_EQ(app->diskSourcePath(), second);
}

TEST_F(AppViewModelTest, SaveAsFlowSuggestsTheSourceName)
{
    // With no disk open, Save As does nothing and asks nothing.
    app->saveAsWithPanel();
    EXPECT_TRUE(prompts.takeAsked().isEmpty());

    // A new disk with an empty label is suggested as NewDisk.st.
    app->newDisk(DiskFormat::ss_dd_9, "");
    settle({app.get()});
    prompts.answer(std::optional<QString>());
    app->saveAsWithPanel();
    EXPECT_EQ(prompts.takeAsked(), QStringList{"save:NewDisk.st"});
    EXPECT_TRUE(app->isDirty());

    const QString games = makeImageFile("GAMES.MSA", saveAsMSA);
    // Answers the discard question raised because the new disk is dirty.
    prompts.answer(true);
    openDisk(games);
    prompts.takeAsked();
    prompts.answer(std::optional<QString>(path("copy.st")));
    app->saveAsWithPanel();
    settle({app.get()});
    // An opened image is suggested under its own name, with its upper case kept.
    EXPECT_EQ(prompts.takeAsked(), QStringList{"save:GAMES.MSA"});
    EXPECT_EQ(app->diskSourcePath(), path("copy.st"));
}

TEST_F(AppViewModelTest, PanelsStartBesideTheImageElseInTheLocalFolder)
{
    const QString local = path("local");
    app->setLocalFolder(local);
    prompts.answer(std::optional<QString>());
    app->openDiskWithPanel();
    settle({app.get()});
    // With no image open, the open panel starts in the local folder.
    EXPECT_EQ(prompts.panelFolder, local);

    // A new disk has no file to start beside.
    app->newDisk(DiskFormat::ss_dd_9, "");
    settle({app.get()});
    prompts.answer(std::optional<QString>());
    app->saveAsWithPanel();
    EXPECT_EQ(prompts.panelFolder, local);

    QDir().mkpath(path("disks"));
    const QString games = makeImageFile("disks/GAMES.MSA", saveAsMSA);
    prompts.answer(true);
    openDisk(games);
    prompts.takeAsked();
    // Both panels are tried through member-function pointers, and each must start in the image's
    // folder.
    for (const auto &flow : {&AppViewModel::saveAsWithPanel, &AppViewModel::openDiskWithPanel}) {
        prompts.panelFolder.clear();
        prompts.answer(std::optional<QString>());
        (app.get()->*flow)();
        settle({app.get()});
        EXPECT_EQ(prompts.panelFolder, path("disks"));
    }
    prompts.takeAsked();
}

class RecentFilesTest : public AppViewModelTest
{
protected:
    // Writes a raw value under RecentFiles in the INI file that the model reads at start.
    void store(const QVariant &value)
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue("RecentFiles", value);
    }
    QVariant stored() const
    {
        return QSettings(settingsPath(), QSettings::IniFormat).value("RecentFiles");
    }
    // Replaces the model with a new one that reads the same settings file, as a restart would.
    void restart() { app = std::make_unique<AppViewModel>(prompts, settingsPath()); }
};

TEST_F(RecentFilesTest, StartsEmptyWithNothingOrSomethingElseStored)
{
    EXPECT_TRUE(app->recentFiles().isEmpty());
    // A number and a list of numbers are not a list of paths, so each gives an empty list.
    for (const QVariant &value : {QVariant(42), QVariant(QVariantList{1, 2})}) {
        store(value);
        restart();
        EXPECT_TRUE(app->recentFiles().isEmpty());
    }
}

TEST_F(RecentFilesTest, MissingFilesAreDroppedOnLoadButStoredUntilTheNextAddition)
{
    const QString a = makeImageFile("a.st");
    const QString b = makeImageFile("b.st");
    const QString gone = path("gone.msa");
    store(QStringList{a, gone, b});
    restart();
    // The missing file is left out of the list shown, but it stays stored until an open next
    // rewrites the list.
    EXPECT_EQ(app->recentFiles(), QStringList({a, b}));
    EXPECT_EQ(stored().toStringList(), QStringList({a, gone, b}));

    openDisk(b);
    EXPECT_EQ(app->recentFiles(), QStringList({b, a}));
    // Opening b moves it to the front and rewrites the stored list without the missing file.
    EXPECT_EQ(stored().toStringList(), QStringList({b, a}));
}

TEST_F(RecentFilesTest, KeepsTheTenNewestWithoutRepeats)
{
    QStringList files;
    // Prepending makes files[0] the newest: disk10 comes first and disk0 last.
    for (int i = 0; i < 11; ++i)
        files.prepend(makeImageFile(QString("disk%1.st").arg(i)));
    // The files are opened oldest first, so the recent list ends up in the order of files, with
    // disk0, the eleventh, dropped.
    for (auto it = files.crbegin(); it != files.crend(); ++it)
        openDisk(*it);
    EXPECT_EQ(app->recentFiles(), files.mid(0, 10));

    openDisk(files[5]);
    QStringList expected = files.mid(0, 10);
    // Reopening an entry moves it to the front instead of adding a second copy.
    expected.move(5, 0);
    EXPECT_EQ(app->recentFiles(), expected);
    EXPECT_EQ(stored().toStringList(), expected);
}

TEST_F(RecentFilesTest, ClearMenuForgetsEveryFile)
{
    openDisk(makeImageFile("a.st"));
    openDisk(makeImageFile("b.st"));
    QSignalSpy changed(app.get(), &AppViewModel::recentFilesChanged);
    app->clearRecentFiles();
    // Clearing emits one change, and the empty list survives a restart.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(app->recentFiles().isEmpty());
    restart();
    EXPECT_TRUE(app->recentFiles().isEmpty());
}

TEST(RecentFilesMenuTest, TitlesNameTheFolderWithHomeAsTilde)
{
    // The title is the file name, an em dash and the folder, with the home folder shown as ~. A
    // trailing slash on home is accepted, and /home/anna does not count as inside /home/ann.
    const struct
    {
        const char *path;
        const char *home;
        const char *title;
    } cases[] = {
        {"/home/ann/atari/game.st", "/home/ann", "game.st \u2014 ~/atari"},
        {"/home/ann/game.st", "/home/ann/", "game.st \u2014 ~"},
        {"/home/anna/game.st", "/home/ann", "game.st \u2014 /home/anna"},
        {"/disks/GAMES.MSA", "/home/ann", "GAMES.MSA \u2014 /disks"},
        {"/game.st", "/", "game.st \u2014 /"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecentFiles::menuTitle(c.path, c.home), QString::fromUtf8(c.title)) << c.path;
}

TEST_F(RecentFilesTest, ASingleFileSurvivesARestart)
{
    const QString file = makeImageFile("only.st");
    openDisk(file);
    restart();
    EXPECT_EQ(app->recentFiles(), QStringList{file});
}

} // namespace

// Two FAT16 partitions with a RAW one between them, which cannot be chosen.
TEST_F(AppViewModelTest, AHardDiskOfSeveralPartitionsAsksWhichOneAndSavesItBack)
{
    const QString file = path("hd.img");
    Bytes root;
    // Three entries: GEM at sector 64 for 1024 sectors, RAW at 1088 for 64, and BGM at 1152 for
    // 1024. 1024 sectors of 512 bytes make the 512.0 KB the choice shows.
    putAHDIEntry(root, 0, 0, {"GEM", 64, 1024});
    putAHDIEntry(root, 0, 1, {"RAW", 1088, 64});
    putAHDIEntry(root, 0, 2, {"BGM", 1152, 1024});
    const FAT16Layout layout{1024, 512, 1, 256};
    // A 2 MiB sparse file, with the root sector at 0 and the two volumes at their partitions'
    // start sectors.
    writeSparseDisk(toStdPath(file), 2 << 20,
                    {{0, root},
                     {64, blankFAT16Volume(layout, "FIRST")},
                     {1152, blankFAT16Volume(layout, "SECOND")}});
    const Bytes before = readHostFile(file);
    const QString question = "choose:Choose Partition|Partition 1: GEM, 512.0 KB, FIRST|"
                             "Partition 3: BGM, 512.0 KB, SECOND";

    expectCancelledChoiceOpensNothing(file, question);

    // Choice 1 is the second item listed, partition 3; the RAW partition 2 is never offered.
    prompts.answer(ScriptedPrompts::Choice{1});
    openDisk(file);
    EXPECT_EQ(prompts.takeAsked(), QStringList{question});
    EXPECT_EQ(app->formatName(), "Raw Hard Disk, Partition 3");
    EXPECT_EQ(app->filesystem()->volumeLabel(), "SECOND");
    // A partition of a raw hard-disk file is written back in place, with no read-only notice.
    EXPECT_FALSE(app->isReadOnlySource());

    // Recorded as an undoable edit named Copy.
    app->recordEdit("Copy", [&] { addFile("NEW.TXT"); });
    EXPECT_TRUE(app->isDirty());
    app->save();
    settle({app.get()});
    EXPECT_FALSE(app->isDirty());
    // Mounts partition 3 of the saved file.
    const auto saved = [&] { return *mountFile(file, 3); };
    EXPECT_EQ(rootNames(saved()), QStringList{"NEW.TXT"});
    // Everything before the partition is as it was.
    const Bytes after = readHostFile(file);
    // The bytes before sector 1152 are untouched: the partition table, the first volume and the
    // RAW area, 1152 × 512 = 589824 bytes.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 1152 * 512, after.begin()));

    // Undoing and then saving again returns the whole file to its original bytes.
    app->undo();
    settle({app.get()});
    EXPECT_TRUE(app->isDirty());
    app->save();
    settle({app.get()});
    EXPECT_EQ(readHostFile(file), before);
}
