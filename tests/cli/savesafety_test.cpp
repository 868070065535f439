/*
 * Tests that the tool's saving commands leave images and host files as they were on each failure
 * path: a read-only image, an existing output file, sources that are special or unreadable, a get
 * whose read fails, signals during a run, another program replacing the image during an edit, and
 * two processes putting into one image at once. Several tests run the tool, or ImageFile::edit,
 * inside a child process, some as an unprivileged user, and afterwards inspect the exit status,
 * the error text and the folder's contents. Comparing a folder's names against an exact list
 * catches leftover files from a save.
 */
#include "cli/imagefile.h"
#include "cli/stopsignals.h"
#include "clitestsupport.h"
#include "host/hosterror.h"
#include "host/temporaryfile.h"
#include "support/childprocess.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The root directory of a ds_dd_9 disk made by the tool; a file's size is at 28 in its entry.
constexpr std::size_t kRootOffset = 11 * 512;

class SaveSafety : public testing::Test
{
protected:
    // A disk holding README.TXT.
    std::string sampleDisk(const std::string &name = "disk.st")
    {
        const std::string path = dir / name;
        EXPECT_EQ(runTool({"new", path, "--format", "ds_dd_9"}).status, 0);
        writeFileText(dir / "readme.txt", "hello");
        const CliResult put = runTool({"put", path, dir / "readme.txt"});
        EXPECT_EQ(put.status, 0) << put.err;
        return path;
    }

    TempFolder dir;
};

// Wraps a path in single quotes, as the tool's messages do.
std::string quoted(const std::string &path)
{
    return "'" + path + "'";
}

} // namespace

TEST_F(SaveSafety, ModifyingCommandsRefuseAReadOnlyImage)
{
    const std::string image = sampleDisk();
    writeFileText(dir / "new.txt", "new");
    // Mode 0444 makes the image read-only; each command must refuse before editing and leave every
    // byte.
    ASSERT_EQ(::chmod(image.c_str(), 0444), 0);
    const auto before = readFileBytes(image);
    const std::vector<std::vector<std::string>> commands = {
        {"put", image, dir / "new.txt"},   {"mkdir", image, "/DIR"},
        {"rm", image, "/README.TXT"},      {"ren", image, "/README.TXT", "OTHER.TXT"},
        {"mv", image, "/README.TXT", "/"},
    };
    for (const auto &command : commands) {
        SCOPED_TRACE(command.front());
        const CliResult result = runTool(command);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, quoted(image) + " is read-only\n");
        EXPECT_EQ(readFileBytes(image), before);
    }
    // Into another file it may still go.
    EXPECT_EQ(runTool({"mkdir", image, "/DIR", "-o", dir / "copy.st"}).status, 0);
    // Neither the refused edits nor the redirected one leave any extra file beside the images.
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"copy.st", "disk.st", "new.txt", "readme.txt"}));
}

TEST_F(SaveSafety, OutputOntoAnExistingFileNeedsForce)
{
    const std::string image = sampleDisk();
    const std::string output = dir / "out.st";
    writeFileText(output, "precious");

    const CliResult refused = runTool({"mkdir", image, "/DIR", "-o", output});
    EXPECT_EQ(refused.status, 1);
    // The message names the output by its file name alone, and the existing bytes are kept.
    EXPECT_EQ(refused.err, "File already exists: out.st\n");
    EXPECT_EQ(readFileText(output), "precious");

    EXPECT_EQ(runTool({"mkdir", image, "/DIR", "-o", output, "--force"}).status, 0);
    EXPECT_NE(runTool({"ls", output}).out.find("DIR"), std::string::npos);
}

TEST_F(SaveSafety, PutDoesTheRestAndFailsWhenAnythingAskedForWasLeftOut)
{
    const std::string image = sampleDisk();
    writeFileText(dir / "host" / "good.txt", "good");
    // A named pipe, /dev/zero and a link to the folder holding the pipe: reading a pipe can block
    // and /dev/zero never ends, so each must be skipped rather than read.
    ASSERT_EQ(::mkfifo((dir / "host" / "pipe").c_str(), 0600), 0);
    fs::create_directory_symlink(dir / "host", dir / "folderlink");

    const CliResult result = runTool({"put", image, dir / "host" / "pipe", "/dev/zero",
                                      dir / "folderlink", dir / "host" / "good.txt"});

    // Status 1 reports that something asked for was left out, even though good.txt went in.
    EXPECT_EQ(result.status, 1);
    // A link to a folder named as a source is followed; what it holds is checked like the rest.
    EXPECT_EQ(result.err, "Skipped special file: " + (dir / "host" / "pipe").string() +
                              "\nSkipped special file: /dev/zero\nSkipped special file: " +
                              (dir / "folderlink" / "pipe").string() + "\n");
    EXPECT_NE(runTool({"ls", image}).out.find("GOOD.TXT"), std::string::npos);
}

TEST_F(SaveSafety, PutNamesTheSourceItCouldNotReadAndTheReason)
{
    const std::string image = sampleDisk();
    writeFileText(dir / "J" / "locked" / "x.txt", "x");
    writeFileText(dir / "J" / "secret.txt", "s");
    writeFileText(dir / "J" / "ok.txt", "ok");
    ASSERT_EQ(::chmod((dir / "J" / "locked").c_str(), 0), 0);
    ASSERT_EQ(::chmod((dir / "J" / "secret.txt").c_str(), 0), 0);
    // The image and the folder are opened to every user, so only the sources' permissions decide
    // each case.
    ASSERT_EQ(::chmod(image.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const auto before = readFileBytes(image);

    struct Case
    {
        std::string source;
        std::string err;
        bool restDone; // a source that cannot even be found stops the command before it starts
    };
    const Case cases[] = {
        {"J/gone.txt", "File not found: 'J/gone.txt'\n", false},
        {"J/locked/x.txt", "Permission denied: 'J/locked/x.txt'\n", false},
        {"J/secret.txt", "Permission denied: 'J/secret.txt'\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        // Each case starts from the same image, so OK.TXT's presence reflects only this run.
        writeFileBytes(image, before);
        // runAsNobody gives no value when it cannot switch to the unprivileged user, which needs
        // root.
        const auto status = runAsNobody([&] {
            if (::chdir(dir.path().c_str()) != 0)
                return 2;
            const CliResult put = runTool({"put", "disk.st", "J/ok.txt", c.source});
            return put.status == 1 && put.err == c.err ? 0 : 1;
        });
        if (!status)
            GTEST_SKIP() << "needs root to act as a user who may not read the sources";
        EXPECT_EQ(*status, 0);
        // A missing file or an unreadable folder stops the command before OK.TXT is put; an
        // unreadable file is reported while the rest still goes in.
        EXPECT_EQ(runTool({"ls", image}).out.find("OK.TXT") != std::string::npos, c.restDone);
    }
    ::chmod((dir / "J" / "locked").c_str(), 0755);
}

TEST_F(SaveSafety, AFailedGetKeepsTheHostFileItWasToReplace)
{
    const std::string image = sampleDisk();
    // README.TXT claims far more than its one cluster: reading it fails.
    auto bytes = readFileBytes(image);
    // Overwrites the low three bytes of the little-endian size at offset 28 of README.TXT's entry,
    // so the size far outgrows its one cluster.
    bytes[kRootOffset + 28] = 0xA0;
    bytes[kRootOffset + 29] = 0x86;
    bytes[kRootOffset + 30] = 0x01;
    writeFileBytes(image, bytes);
    writeFileText(dir / "out" / "README.TXT", "the old one");

    const CliResult result = runTool({"get", image, "/README.TXT", dir / "out", "--force"});

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(readFileText(dir / "out" / "README.TXT"), "the old one");
    // --force allows the replacement, yet the failed read leaves both the old file and no other
    // file in out.
    EXPECT_EQ(treeOf(dir / "out"), std::vector<std::string>{"README.TXT"});
}

TEST_F(SaveSafety, ASignalStopsACopyCleanlyWithTheSignalsStatus)
{
    const std::string image = sampleDisk();
    const auto imageBefore = readFileBytes(image);
    writeFileText(dir / "out" / "README.TXT", "the old one");
    writeFileText(dir / "new.txt", "new");
    struct Case
    {
        int signalNumber;
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Exit statuses follow the 128-plus-signal rule: SIGINT, signal 2, gives 130, and SIGTERM,
    // signal 15, gives 143.
    const Case cases[] = {
        {SIGINT,
         {"get", image, "/README.TXT", dir / "out", "--force"},
         130,
         "Stopped by SIGINT: 0 of 1 items were copied whole to " + quoted(dir / "out") +
             "; 'README.TXT' was where it stopped\n"},
        {SIGTERM,
         {"put", image, dir / "new.txt"},
         143,
         "Stopped by SIGTERM: the image was not changed\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.front());
        // The signal comes before the first item, as it would between two.
        const int status = runInChild([&] {
            // With the handlers installed, the raised signal becomes a pending stop request
            // instead of ending the child, and the tool notices it before the first item.
            stopCleanlyOnSignals();
            ::raise(c.signalNumber);
            const CliResult result = runTool(c.args);
            writeFileText(dir / "err.txt", result.err);
            return result.status;
        });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(readFileText(dir / "err.txt"), c.message);
        fs::remove(dir / "err.txt");
        // Neither the image nor the host file is touched by the stopped run.
        EXPECT_EQ(readFileBytes(image), imageBefore);
        EXPECT_EQ(treeOf(dir / "out"), std::vector<std::string>{"README.TXT"});
        EXPECT_EQ(readFileText(dir / "out" / "README.TXT"), "the old one");
    }
}

// The first signal only asks; the second ends the process at once, its temporaries gone.
TEST_F(SaveSafety, ASecondSignalStopsAtOnceAndLeavesNoTemporaryFile)
{
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        TempFolder folder;
        // The temporary file is created in the folder and never committed; the second raise tests
        // that the immediate exit still removes it.
        const int status = runInChild([&] {
            stopCleanlyOnSignals();
            const int fd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
            host::TemporaryFile temporary(fd, folder.path(), "disk.st", folder / "disk.st");
            ::raise(signalNumber);
            ::raise(signalNumber);
            return 0;
        });
        // The expected status is the negated signal number, not an exit code, matching a child
        // ended by the signal itself.
        EXPECT_EQ(status, -signalNumber);
        EXPECT_EQ(folder.names(), std::vector<std::string>{});
    }
}

TEST_F(SaveSafety, AnEditNeverOverwritesWhatAnotherProgramSavedMeanwhile)
{
    const std::string image = sampleDisk();
    std::vector<std::uint8_t> theirs;
    try {
        // The callback runs while the edit is in progress; replacing the file by rename gives the
        // path contents the edit did not start from.
        ImageFile::edit(image, std::nullopt, std::nullopt, false, [&](GEMDOSFilesystem &volume) {
            volume.createDirectory("MINE", 0);
            // Another tool saves its own version while this edit is under way.
            theirs = readFileBytes(image);
            theirs[0] ^= 0xFF;
            writeFileBytes(dir / "theirs.tmp", theirs);
            fs::rename(dir / "theirs.tmp", image);
        });
        // Reaching this line means the edit was saved over the other program's file.
        ADD_FAILURE() << "the edit was saved";
    } catch (const host::HostError &e) {
        EXPECT_EQ(e.reason(), host::HostErrorReason::changedOnDisk);
    }
    // The other program's bytes are what the image holds afterwards.
    EXPECT_EQ(readFileBytes(image), theirs);
}

TEST_F(SaveSafety, TwoProcessesPuttingIntoOneImageLoseNothing)
{
    constexpr int kRounds = 200;
    const std::string image = dir / "disk.st";
    ASSERT_EQ(runTool({"new", image, "--format", "ds_dd_9"}).status, 0);
    ASSERT_EQ(runTool({"mkdir", image, "/A", "/B"}).status, 0);
    for (int i = 0; i < kRounds; ++i) {
        writeFileText(dir / "a" / ("f" + std::to_string(i)), "a");
        writeFileText(dir / "b" / ("f" + std::to_string(i)), "b");
    }
    const auto writer = [&](const std::string &side, const std::string &folder) {
        // Each child puts its 200 files one run at a time, each run a separate edit of the same
        // image; the first failure ends the child with 1.
        return [=, this] {
            for (int i = 0; i < kRounds; ++i) {
                const CliResult put = runTool(
                    {"put", image, dir / side / ("f" + std::to_string(i)), "--to", folder});
                if (put.status != 0)
                    return 1;
            }
            return 0;
        };
    };
    const pid_t first = startChild(writer("a", "/A"));
    const pid_t second = startChild(writer("b", "/B"));
    EXPECT_EQ(waitForChild(first), 0);
    EXPECT_EQ(waitForChild(second), 0);

    // Both folders must list all 200 names, so no run overwrote what the other process had saved.
    for (const char *folder : {"/A", "/B"}) {
        const std::string listing = runTool({"ls", image, folder}).out;
        EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), kRounds) << folder;
    }
    EXPECT_EQ(runTool({"check", image}).status, 0);
    // No temporary file is left beside the image after 400 saves.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a", "b", "disk.st"}));
}
