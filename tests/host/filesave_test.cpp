/*
 * These tests cover saving image files on the host. writeFileAtomically and
 * writePatchedCopyAtomically must keep the replaced file's mode, owner, attributes and hard links.
 * They must refuse read-only files and files changed since their stamp, and restore the old
 * content when a step fails. Failures are injected with failAtomicWriteAt at a chosen step, and
 * TearDown clears the injection so it cannot reach the next test. Each test works in its own
 * TempFolder, and folder.names() checks that no temporary file is left behind. FileLock and
 * TemporaryFile are tested for cleanup after killed processes and for timing out against another
 * holder.
 */
#include "host/filelock.h"
#include "host/filesave.h"
#include "host/hosterror.h"
#include "host/temporaryfile.h"
#include "support/childprocess.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;
using host::testing::AtomicWriteStep;

namespace {

const std::vector<std::uint8_t> kOld{'o', 'l', 'd'};
const std::vector<std::uint8_t> kNew{'n', 'e', 'w', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'};

// EXPECT rather than ASSERT, so a failed stat is reported and a zeroed struct is returned for the
// test to continue with.
struct stat statOf(const fs::path &location)
{
    struct stat info = {};
    EXPECT_EQ(::stat(location.c_str(), &info), 0) << location;
    return info;
}

// The failure's reason and text, or nothing when the operation succeeded.
std::optional<std::pair<host::HostErrorReason, std::string>>
failureOf(const std::function<void()> &operation)
{
    // Only HostError is caught. Any other exception escapes and fails the test.
    try {
        operation();
    } catch (const host::HostError &e) {
        return std::pair(e.reason(), std::string(e.what()));
    }
    return std::nullopt;
}

class FileSave : public ::testing::Test
{
protected:
    void TearDown() override { host::testing::failAtomicWriteAt(std::nullopt); }

    TempFolder folder;
};

} // namespace

TEST_F(FileSave, KeepsOwnerGroupAndExtendedAttributesOfTheReplacedFile)
{
    const fs::path image = folder / "image.st";
    writeFileBytes(image, kOld);
    // 0640 is not a default mode, so seeing it afterwards shows the mode was carried over.
    ASSERT_EQ(::chmod(image.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        // Only root can give the file another owner. For other users, the owner check compares
        // equal ids.
        ASSERT_EQ(::chown(image.c_str(), kNobodyUser, kNobodyGroup), 0);
    }
    // Filesystems without user attributes refuse setxattr. The attribute check is then skipped.
    const bool attributes = ::setxattr(image.c_str(), "user.origin", "emulator", 8, 0) == 0;
    const struct stat before = statOf(image);

    host::writeFileAtomically(image, kNew);

    const struct stat after = statOf(image);
    EXPECT_EQ(readFileBytes(image), kNew);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (attributes) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(image.c_str(), "user.origin", value, sizeof value), 8);
        EXPECT_STREQ(value, "emulator");
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{"image.st"});
    // The skip comes after all the checks, so they still run and count, and the missing owner
    // check is reported.
    if (!root)
        GTEST_SKIP() << "the owner could only be checked as root";
}

TEST_F(FileSave, AFileWithASecondNameIsWrittenInPlaceSoBothNamesSeeIt)
{
    const fs::path image = folder / "image.st";
    writeFileBytes(image, kOld);
    fs::create_hard_link(image, folder / "other-name.st");
    // The inode must stay the same: a rename would detach image.st from other-name.st.
    const ino_t inode = statOf(image).st_ino;

    const host::FileStamp stamp = host::writeFileAtomically(image, kNew);

    EXPECT_EQ(readFileBytes(folder / "other-name.st"), kNew);
    EXPECT_EQ(statOf(image).st_ino, inode);
    EXPECT_EQ(host::fileStamp(image), stamp);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"image.st", "other-name.st"}));
}

TEST_F(FileSave, AFailedWriteInPlacePutsTheOldContentBack)
{
    const fs::path image = folder / "image.st";
    writeFileBytes(image, kOld);
    fs::create_hard_link(image, folder / "link.st");
    // The injected ENOSPC at the copy-back step lands after the in-place write has begun. The old
    // bytes must be put back, and the error text must name the image.
    host::testing::failAtomicWriteAt(AtomicWriteStep::copyBack, ENOSPC);

    const auto failure = failureOf([&] { host::writeFileAtomically(image, kNew); });

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->second, "No space left on device: '" + image.string() + "'");
    EXPECT_EQ(readFileBytes(image), kOld);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"image.st", "link.st"}));
}

TEST_F(FileSave, AnotherUsersFileIsWrittenInPlaceAndKeepsItsOwner)
{
    const fs::path image = folder / "image.st";
    writeFileBytes(image, kOld);
    ASSERT_EQ(::chmod(image.c_str(), 0666), 0);
    // Everyone may write the file and the folder, so nobody can save. The file's owner, however,
    // stays the original user.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    const struct stat before = statOf(image);

    const auto status = runAsNobody([&] {
        host::writeFileAtomically(image, kNew);
        return 0;
    });
    // runAsNobody gives no status when it cannot switch users.
    if (!status)
        GTEST_SKIP() << "needs root to act as another user";

    EXPECT_EQ(*status, 0);
    EXPECT_EQ(readFileBytes(image), kNew);
    EXPECT_EQ(statOf(image).st_uid, before.st_uid);
    EXPECT_EQ(statOf(image).st_ino, before.st_ino);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"image.st"});
}

TEST_F(FileSave, RefusesFilesThatMayNotBeWritten)
{
    // None of these modes has the owner write bit. 0555 also checks that execute bits do not count
    // as writable.
    for (const mode_t mode : {0444, 0400, 0555}) {
        SCOPED_TRACE(mode);
        const fs::path image = folder / "disk.st";
        writeFileBytes(image, kOld);
        ASSERT_EQ(::chmod(image.c_str(), mode), 0);

        const auto failure = failureOf([&] { host::writeFileAtomically(image, kNew); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->first, host::HostErrorReason::readOnly);
        EXPECT_EQ(failure->second, "'" + image.string() + "' is read-only");
        // requireWritableFile must refuse with the same reason and text that saving gives.
        EXPECT_EQ(failureOf([&] { host::requireWritableFile(image); }), failure);

        EXPECT_EQ(readFileBytes(image), kOld);
        EXPECT_EQ(statOf(image).st_mode & 07777, mode);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"disk.st"});
        fs::remove(image);
    }
    // A file that does not exist yet is not refused.
    EXPECT_FALSE(failureOf([&] { host::requireWritableFile(folder / "missing.st"); }));
}

TEST_F(FileSave, RefusesToReplaceAFileThatChangedSinceItWasRead)
{
    const fs::path image = folder / "disk.st";
    writeFileBytes(image, kOld);
    const auto loaded = host::fileStamp(image);
    ASSERT_TRUE(loaded);

    // Another program saves its own version by rename, as careful programs do.
    writeFileBytes(folder / "theirs", {'t', 'h', 'e', 'i', 'r', 's'});
    // The rename gives the path new content under a new inode, which the stamp taken before must
    // catch.
    fs::rename(folder / "theirs", image);
    const auto failure = failureOf([&] { host::writeFileAtomically(image, kNew, loaded); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->first, host::HostErrorReason::changedOnDisk);
    EXPECT_EQ(failure->second,
              "'" + image.string() + "' was changed by another program since it was opened");
    EXPECT_EQ(readFileText(image), "theirs");

    // An unchanged file is saved, and so is one that is gone, as there is nothing to lose.
    auto saved = host::writeFileAtomically(image, kNew, host::fileStamp(image));
    EXPECT_EQ(readFileBytes(image), kNew);
    EXPECT_EQ(host::fileStamp(image), saved);
    fs::remove(image);
    // The old stamp no longer matches because the file is gone. Saving still goes ahead, since
    // nothing can be overwritten.
    saved = host::writeFileAtomically(image, kOld, saved);
    EXPECT_EQ(readFileBytes(image), kOld);
    EXPECT_EQ(host::fileStamp(image), saved);
}

TEST_F(FileSave, TemporaryFilesAreRemovedWhenTheProcessIsStopped)
{
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        const int status = runInChild([&] {
            const int fd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
            host::TemporaryFile temporary(fd, folder.path(), "disk.st", folder / "disk.st");
            ::kill(::getpid(), signalNumber);
            return 0;
        });
        // runInChild gives the negated signal number when the child dies of a signal.
        EXPECT_EQ(status, -signalNumber);
        // front() is only evaluated when the check fails, that is, when names are left.
        EXPECT_TRUE(folder.names().empty()) << folder.names().front();
    }
}

TEST_F(FileSave, TakingTheLockRemovesTemporariesThatAKilledSaveLeft)
{
    const fs::path image = folder / "disk.st";
    writeFileBytes(image, kOld);
    // Removed names must be hidden, carry this image's name and have a six-character suffix. Each
    // kept name breaks exactly one of those rules.
    const std::vector<std::string> stale = {".disk.st.floppywright-a1B2c3"};
    const std::vector<std::string> kept = {
        ".disk.st.floppywright-long-suffix", // not a name of ours
        ".other.st.floppywright-a1B2c3",     // another image's
        "disk.st.floppywright-a1B2c3",       // not hidden
    };
    for (const auto &name : stale)
        writeFileBytes(folder / name, kOld);
    for (const auto &name : kept)
        writeFileBytes(folder / name, kOld);
    const auto past = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    // All files are backdated alike, so only their names decide which are removed.
    for (const auto &name : folder.names())
        fs::last_write_time(folder / name, past);

    {
        // The lock is taken and released inside the block, before the listing.
        const host::FileLock lock(image);
    }

    std::vector<std::string> expected = kept;
    expected.push_back("disk.st");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.names(), expected);
}

TEST_F(FileSave, ASecondLockWaitsForTheFirstAndThenGivesUp)
{
    const fs::path image = folder / "disk.st";
    writeFileBytes(image, kOld);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child writes to the pipe only after holding the lock. The parent's read therefore
    // guarantees the lock is held before the 50 ms attempt, and the holder keeps it for 300 ms.
    const pid_t holder = startChild([&] {
        const host::FileLock lock(image);
        char signal = 'x';
        if (::write(ready[1], &signal, 1) != 1)
            return 1;
        ::usleep(300 * 1000);
        return 0;
    });
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);

    const auto failure =
        failureOf([&] { host::FileLock lock(image, std::chrono::milliseconds(50)); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->first, host::HostErrorReason::inUse);
    EXPECT_EQ(failure->second, "'" + image.string() + "' is in use by another program");
    // Waiting long enough gets it once the holder is done.
    EXPECT_FALSE(failureOf([&] { host::FileLock lock(image, std::chrono::seconds(10)); }));
    EXPECT_EQ(waitForChild(holder), 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(FileSave, BlocksOfZerosReadBackWhetherWrittenOrNot)
{
    // The result is a buffer of zeros with the listed bytes set.
    const auto with = [](std::size_t size, std::vector<std::pair<std::size_t, std::uint8_t>> set) {
        std::vector<std::uint8_t> data(size, 0);
        for (const auto &[at, value] : set)
            data[at] = value;
        return data;
    };
    // Blocks are 4096 bytes. In the second case, block 0 has data at both ends, blocks 1 and 2 are
    // all zeros, block 3 starts with data, and block 4 ends the file in data. The third case ends
    // in zeros past its last data block.
    const std::vector<std::uint8_t> cases[] = {
        with(10000, {}),
        // Data, two blocks of zeros, data ending inside a block; zeros at the very end.
        with(5 * 4096 + 100, {{0, 1}, {4095, 2}, {3 * 4096, 3}, {5 * 4096 + 99, 4}}),
        with(3 * 4096 + 7, {{4096, 5}}),
        with(1, {{0, 6}}),
    };
    const fs::path file = folder / "disk.st";
    for (const auto &data : cases) {
        // Longer old content must not show through where the new file holds zeros.
        writeFileBytes(file, std::vector<std::uint8_t>(8 * 4096, 0xEE));
        host::writeFileAtomically(file, data);
        EXPECT_EQ(readFileBytes(file), data) << data.size();
    }
}

// A copy of one file with a range replaced, into the file itself or another: the source must be
// the version given, the bytes past the range and a range past the end come out as they should.
TEST_F(FileSave, PatchedCopiesTakeEveryOtherByteFromTheSource)
{
    const fs::path source = folder / "disk.img";
    const std::vector<std::uint8_t> original{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    writeFileBytes(source, original);
    const auto stamp = host::fileStamp(source);
    const std::vector<std::uint8_t> patch{'X', 'Y'};

    // A patch at 6 of two bytes replaces bytes 6 and 7 of the eight. A patch at 10 leaves a gap at
    // 8 and 9 that reads as zeros, for 12 bytes in all.
    host::writePatchedCopyAtomically(folder / "copy.img", source, stamp, 6, patch, std::nullopt);
    EXPECT_EQ(readFileBytes(folder / "copy.img"),
              (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 'X', 'Y'}));
    host::writePatchedCopyAtomically(folder / "long.img", source, stamp, 10, patch, std::nullopt);
    EXPECT_EQ(readFileBytes(folder / "long.img"),
              (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0, 0, 'X', 'Y'}));
    EXPECT_EQ(readFileBytes(source), original);

    // Changed since the stamp: refused, about the source, whatever the destination.
    writeFileBytes(source, {'c', 'h', 'a', 'n', 'g', 'e', 'd', '!'});
    // The source changed after the stamp, so the copy is refused both in place and to another
    // file. The error names the source, and no new file is created.
    for (const char *target : {"disk.img", "other.img"}) {
        SCOPED_TRACE(target);
        const auto failure = failureOf([&] {
            host::writePatchedCopyAtomically(folder / target, source, stamp, 0, patch,
                                             std::nullopt);
        });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->first, host::HostErrorReason::changedOnDisk);
        EXPECT_NE(failure->second.find("disk.img"), std::string::npos) << failure->second;
    }
    EXPECT_FALSE(fs::exists(folder / "other.img"));

    // Another file with a second name cannot take the copy where it lies.
    writeFileBytes(folder / "linked.img", kOld);
    fs::create_hard_link(folder / "linked.img", folder / "second.img");
    // With a null source stamp, the refusal can only come from linked.img having a second name.
    // second.img must keep its old bytes.
    EXPECT_TRUE(failureOf([&] {
        host::writePatchedCopyAtomically(folder / "linked.img", source, std::nullopt, 0, patch,
                                         std::nullopt);
    }));
    EXPECT_EQ(readFileBytes(folder / "second.img"), kOld);
}
