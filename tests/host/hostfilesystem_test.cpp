/*
 * Exercises the free functions in host/hostfilesystem.h inside a fresh temporary folder for each
 * test: whole-file reads and writes, bounded reads, existence checks, listing, creating, removing,
 * moving and copying. Most failures are compared word for word with systemText, so the functions
 * must throw HostError naming the item the caller passed. The atomic write tests use
 * host::testing::failAtomicWriteAt to make one step fail, and TearDown clears it so an injected
 * failure never reaches the next test.
 */
#include "host/hostfilesystem.h"
#include "support/childprocess.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using host::testing::AtomicWriteStep;

namespace {

const Bytes kOld{'o', 'l', 'd'};
const Bytes kNew{'n', 'e', 'w', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'};

// Returns the what() text of a HostError thrown by operation, or "no error" when it returns
// normally; other exceptions pass through.
std::string hostErrorText(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const host::HostError &e) {
        return e.what();
    }
    return "no error";
}

// The text of a system error about the item at location.
std::string systemText(int errorNumber, const fs::path &location)
{
    // For ENOENT and a/b this gives the standard message for that error number, then ": 'a/b'".
    return std::error_code(errorNumber, std::generic_category()).message() + ": '" +
           location.string() + "'";
}

class HostFileSystem : public ::testing::Test
{
protected:
    void TearDown() override { host::testing::failAtomicWriteAt(std::nullopt); }

    TempFolder folder;
};

} // namespace

TEST_F(HostFileSystem, ReadsBackWhatWasWritten)
{
    Bytes big(300000);
    // Mixing i*7 with i/251 keeps the pattern from repeating every 256 bytes, so a block placed at
    // the wrong offset would not match. At i = 300 this is 2100 + 1 = 2101, stored as 2101 mod 256
    // = 53.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = std::uint8_t(i * 7 + i / 251);
    host::writeFileAtomically(folder / "atomic.bin", big);
    host::writeFile(folder / "plain.bin", kNew);
    host::writeFile(folder / "empty.bin", {});

    EXPECT_EQ(host::readFile(folder / "atomic.bin"), big);
    EXPECT_EQ(host::readFile(folder / "plain.bin"), kNew);
    EXPECT_TRUE(host::readFile(folder / "empty.bin").empty());
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"atomic.bin", "empty.bin", "plain.bin"}));
}

TEST_F(HostFileSystem, WritesReplaceExistingFiles)
{
    // The 5000-byte files are replaced by three bytes, so any old tail left in place would fail
    // the checks.
    writeFileBytes(folder / "a", Bytes(5000, 1));
    writeFileBytes(folder / "b", Bytes(5000, 1));
    host::writeFileAtomically(folder / "a", kOld);
    host::writeFile(folder / "b", kOld);
    EXPECT_EQ(readFileBytes(folder / "a"), kOld);
    EXPECT_EQ(readFileBytes(folder / "b"), kOld);
}

TEST_F(HostFileSystem, AtomicWriteKeepsThePermissionsOfTheReplacedFile)
{
    writeFileBytes(folder / "image.st", kOld);
    // Mode 0640 is set by hand, so finding it afterwards shows the mode was carried over to the
    // new file.
    ASSERT_EQ(chmod((folder / "image.st").c_str(), 0640), 0);
    host::writeFileAtomically(folder / "image.st", kNew);
    struct stat info;
    ASSERT_EQ(stat((folder / "image.st").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(HostFileSystem, AtomicWriteThroughALinkReplacesItsTarget)
{
    writeFileBytes(folder / "real.st", kOld);
    fs::create_symlink(folder / "real.st", folder / "link.st");
    host::writeFileAtomically(folder / "link.st", kNew);
    EXPECT_TRUE(fs::is_symlink(folder / "link.st"));
    EXPECT_EQ(readFileBytes(folder / "real.st"), kNew);
}

TEST_F(HostFileSystem, FailedAtomicWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    // Each of the four steps fails in turn with ENOSPC. The error must name image.st, not any
    // temporary, and the old bytes and the folder listing must stay as they were.
    const AtomicWriteStep steps[] = {AtomicWriteStep::createTemporary, AtomicWriteStep::write,
                                     AtomicWriteStep::flush, AtomicWriteStep::rename};
    for (const AtomicWriteStep step : steps) {
        SCOPED_TRACE(int(step));
        writeFileBytes(folder / "image.st", kOld);
        host::testing::failAtomicWriteAt(step, ENOSPC);
        EXPECT_EQ(hostErrorText([&] { host::writeFileAtomically(folder / "image.st", kNew); }),
                  systemText(ENOSPC, folder / "image.st"));
        EXPECT_EQ(readFileBytes(folder / "image.st"), kOld);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"image.st"});

        // A failed first write leaves nothing behind either.
        EXPECT_THROW(host::writeFileAtomically(folder / "new.st", kNew), host::HostError);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"image.st"});
    }
    host::testing::failAtomicWriteAt(std::nullopt);
    host::writeFileAtomically(folder / "image.st", kNew);
    EXPECT_EQ(readFileBytes(folder / "image.st"), kNew);
}

TEST_F(HostFileSystem, WritesFailWithTheSystemsOwnText)
{
    writeFileBytes(folder / "file", kOld);
    fs::create_directory(folder / "dir");
    struct Case
    {
        fs::path target;
        int error;
    };
    // A folder at the target gives EISDIR, a path through a plain file gives ENOTDIR, and a path
    // through a missing folder gives ENOENT. Both writers must report the same text.
    const Case cases[] = {
        {folder / "dir", EISDIR},
        {folder / "file" / "child.st", ENOTDIR},
        {folder / "missing" / "child.st", ENOENT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(hostErrorText([&] { host::writeFileAtomically(c.target, kNew); }),
                  systemText(c.error, c.target));
        EXPECT_EQ(hostErrorText([&] { host::writeFile(c.target, kNew); }),
                  systemText(c.error, c.target));
    }
    EXPECT_EQ(readFileBytes(folder / "file"), kOld);
    EXPECT_TRUE(fs::is_empty(folder / "dir"));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"dir", "file"}));
}

TEST_F(HostFileSystem, ReadRefusesWhatIsNotARegularFile)
{
    fs::create_directory(folder / "dir");
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(hostErrorText([&] { host::readFile(folder / "missing"); }),
              systemText(ENOENT, folder / "missing"));
    EXPECT_EQ(hostErrorText([&] { host::readFile(folder / "dir"); }),
              systemText(EISDIR, folder / "dir"));
    // Must not wait for a writer.
    EXPECT_THROW(host::readFile(folder / "fifo"), host::HostError);
}

TEST_F(HostFileSystem, BoundedReadStopsOneByteAfterTheLimit)
{
    writeFileBytes(folder / "small", kNew);
    // Sparse: reading it whole would take gigabytes.
    {
        std::ofstream big(folder / "big");
    }
    // 100 << 30 bytes is 100 GiB, none of it written.
    fs::resize_file(folder / "big", std::uintmax_t(100) << 30);

    EXPECT_EQ(host::readFileUpTo(folder / "small", kNew.size()), kNew);
    // readFileUpTo reads at most limit + 1 bytes. With limit 3, the 11-byte "new content" gives
    // "new " (4 bytes), and with limit 100000 the big file gives 100001 bytes, so a caller can
    // tell the limit was passed.
    EXPECT_EQ(host::readFileUpTo(folder / "small", 3), Bytes(kNew.begin(), kNew.begin() + 4));
    EXPECT_EQ(host::readFileUpTo(folder / "big", 100000).size(), 100001u);

    EXPECT_EQ(host::readFileWithin(folder / "small", kNew.size()), kNew);
    // readFileWithin returns the bytes only when the file fits: the 11-byte file fits a limit of
    // 11 but gives nullopt at 10. A missing file is still an error rather than nullopt.
    EXPECT_EQ(host::readFileWithin(folder / "small", kNew.size() - 1), std::nullopt);
    EXPECT_EQ(host::readFileWithin(folder / "big", (std::uint64_t(100) << 30) - 1),
              std::nullopt); // found from its size: reading it would take minutes
    EXPECT_EQ(hostErrorText([&] { host::readFileWithin(folder / "missing", 10); }),
              systemText(ENOENT, folder / "missing"));
}

TEST_F(HostFileSystem, RequireItemTellsMissingFromUnreachable)
{
    // writeFileBytes makes J and locked on the way. A missing name is reported as "File not
    // found", while an existing one passes.
    writeFileBytes(folder / "J" / "locked" / "x.txt", kOld);
    EXPECT_EQ(hostErrorText([&] { host::requireItem(folder / "J" / "missing.txt"); }),
              "File not found: '" + (folder / "J" / "missing.txt").string() + "'");
    EXPECT_EQ(hostErrorText([&] { host::requireItem(folder / "J" / "locked" / "x.txt"); }),
              "no error");

    // Mode 0 on locked keeps a non-root user from reaching x.txt, and 0777 on the scratch folder
    // lets that user enter it. The relative path keeps the expected text independent of where the
    // scratch folder is.
    ASSERT_EQ(chmod((folder / "J" / "locked").c_str(), 0), 0);
    ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
    const auto status = runAsNobody([&] {
        // The exit code is 2 when chdir fails, 0 when requireItem reports "Permission denied" with
        // the relative path, and 1 for any other text.
        if (::chdir(folder.path().c_str()) != 0)
            return 2;
        return hostErrorText([] { host::requireItem("J/locked/x.txt"); }) ==
                       "Permission denied: 'J/locked/x.txt'"
                   ? 0
                   : 1;
    });
    chmod((folder / "J" / "locked").c_str(), 0755);
    if (!status)
        GTEST_SKIP() << "needs root to act as a user who may not enter the folder";
    EXPECT_EQ(status, 0);
}

TEST_F(HostFileSystem, ExistsAndIsDirectory)
{
    writeFileBytes(folder / "file", kOld);
    fs::create_directory(folder / "dir");
    fs::create_symlink(folder / "nowhere", folder / "dangling");
    fs::create_symlink(folder / "dir", folder / "dirlink");

    EXPECT_TRUE(host::exists(folder / "file"));
    EXPECT_TRUE(host::exists(folder / "dir"));
    EXPECT_TRUE(host::exists(folder / "dangling")); // the name is taken
    EXPECT_FALSE(host::exists(folder / "missing"));

    // exists counts a dangling link because the name is taken. isDirectory follows links and gives
    // nullopt both for a missing name and for a link that leads nowhere.
    EXPECT_EQ(host::isDirectory(folder / "dir"), true);
    EXPECT_EQ(host::isDirectory(folder / "dirlink"), true);
    EXPECT_EQ(host::isDirectory(folder / "file"), false);
    EXPECT_EQ(host::isDirectory(folder / "missing"), std::nullopt);
    EXPECT_EQ(host::isDirectory(folder / "dangling"), std::nullopt);
}

TEST_F(HostFileSystem, ListingLeavesOutHiddenItems)
{
    for (const char *name : {"b.st", ".hidden", "a", ".config"})
        writeFileBytes(folder / name, kOld);
    fs::create_directory(folder / "sub");
    fs::create_directory(folder / ".git");
    writeFileBytes(folder / "sub" / "inner", kOld);

    std::vector<std::string> names;
    // listDirectory returns full paths under the folder in no promised order, hence the sort.
    // Names starting with a dot, including the folder .git, are left out, and the contents of sub
    // are not listed.
    for (const fs::path &child : host::listDirectory(folder.path())) {
        EXPECT_EQ(child.parent_path(), folder.path());
        names.push_back(child.filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b.st", "sub"}));
    EXPECT_EQ(hostErrorText([&] { host::listDirectory(folder / "missing"); }),
              systemText(ENOENT, folder / "missing"));
    EXPECT_EQ(hostErrorText([&] { host::listDirectory(folder / "a"); }),
              systemText(ENOTDIR, folder / "a"));
}

TEST_F(HostFileSystem, CreateDirectoriesMakesParentsAndAcceptsExistingFolders)
{
    // Asking for a/b/c makes a and a/b too, and asking again for the existing a/b is not an error.
    // A plain file at or above the path is an error.
    host::createDirectories(folder / "a" / "b" / "c");
    EXPECT_TRUE(fs::is_directory(folder / "a" / "b" / "c"));
    host::createDirectories(folder / "a" / "b");
    writeFileBytes(folder / "file", kOld);
    EXPECT_THROW(host::createDirectories(folder / "file"), host::HostError);
    EXPECT_THROW(host::createDirectories(folder / "file" / "sub"), host::HostError);

    // A link is followed to a folder that is there, never to make a missing one elsewhere.
    fs::create_directory_symlink(folder / "a", folder / "to-a");
    host::createDirectories(folder / "to-a" / "d");
    EXPECT_TRUE(fs::is_directory(folder / "a" / "d"));
    fs::create_directory_symlink(folder / "gone", folder / "dangling");
    // The error names both the link and its missing target, and gone must not be created.
    EXPECT_EQ(hostErrorText([&] { host::createDirectories(folder / "dangling"); }),
              "Folder not found: '" + (folder / "dangling").string() +
                  "' is a link to the missing '" + (folder / "gone").string() + "'");
    EXPECT_FALSE(fs::exists(folder / "gone"));
}

TEST_F(HostFileSystem, RemoveTakesFilesAndWholeTrees)
{
    host::createDirectories(folder / "tree" / "sub");
    writeFileBytes(folder / "tree" / "sub" / "x", kOld);
    writeFileBytes(folder / "tree" / ".hidden", kOld);
    writeFileBytes(folder / "file", kOld);
    // remove deletes the whole tree, hidden file included. Removing the same file a second time
    // reports ENOENT.
    host::remove(folder / "tree");
    host::remove(folder / "file");
    EXPECT_TRUE(folder.names().empty());
    EXPECT_EQ(hostErrorText([&] { host::remove(folder / "file"); }),
              systemText(ENOENT, folder / "file"));
}

TEST_F(HostFileSystem, MoveRenamesFilesAndFoldersButNeverReplaces)
{
    host::createDirectories(folder / "tree" / "sub");
    writeFileBytes(folder / "tree" / "sub" / "x", kNew);
    writeFileBytes(folder / "file", kOld);
    writeFileBytes(folder / "taken", kNew);

    // When the destination name is taken, by a file or a folder, move throws EEXIST naming the
    // destination and leaves both sides untouched.
    host::move(folder / "tree", folder / "moved");
    EXPECT_EQ(readFileBytes(folder / "moved" / "sub" / "x"), kNew);
    host::move(folder / "file", folder / "moved" / "file");
    EXPECT_EQ(readFileBytes(folder / "moved" / "file"), kOld);

    EXPECT_EQ(hostErrorText([&] { host::move(folder / "moved" / "file", folder / "taken"); }),
              systemText(EEXIST, folder / "taken"));
    EXPECT_EQ(hostErrorText([&] { host::move(folder / "taken", folder / "moved"); }),
              systemText(EEXIST, folder / "moved"));
    EXPECT_EQ(readFileBytes(folder / "taken"), kNew);
    EXPECT_EQ(readFileBytes(folder / "moved" / "file"), kOld);
    EXPECT_THROW(host::move(folder / "moved", folder / "moved" / "sub" / "inside"),
                 host::HostError);
    EXPECT_THROW(host::move(folder / "missing", folder / "elsewhere"), host::HostError);
}

TEST_F(HostFileSystem, CopyTakesFilesAndTreesButNeverReplaces)
{
    host::createDirectories(folder / "tree" / "sub" / "empty");
    writeFileBytes(folder / "tree" / "sub" / "x", kNew);
    writeFileBytes(folder / "tree" / ".hidden", kOld);
    writeFileBytes(folder / "file", kOld);

    // copy takes the hidden file and the empty folder too, and leaves the source as it was.
    host::copy(folder / "tree", folder / "copy");
    EXPECT_EQ(readFileBytes(folder / "copy" / "sub" / "x"), kNew);
    EXPECT_EQ(readFileBytes(folder / "copy" / ".hidden"), kOld);
    EXPECT_TRUE(fs::is_directory(folder / "copy" / "sub" / "empty"));
    EXPECT_EQ(readFileBytes(folder / "tree" / "sub" / "x"), kNew);
    host::copy(folder / "file", folder / "copy" / "file");
    EXPECT_EQ(readFileBytes(folder / "copy" / "file"), kOld);

    EXPECT_EQ(hostErrorText([&] { host::copy(folder / "file", folder / "copy" / "file"); }),
              systemText(EEXIST, folder / "copy" / "file"));
    // Copying onto an existing folder is refused with EEXIST rather than placing the tree inside
    // it as copy/tree.
    EXPECT_EQ(hostErrorText([&] { host::copy(folder / "tree", folder / "copy"); }),
              systemText(EEXIST, folder / "copy"));
    EXPECT_FALSE(fs::exists(folder / "copy" / "tree"));
    EXPECT_EQ(hostErrorText([&] { host::copy(folder / "missing", folder / "other"); }),
              systemText(ENOENT, folder / "missing"));
}

TEST_F(HostFileSystem, CopyOfAFolderIntoItselfIsRefused)
{
    host::createDirectories(folder / "tree" / "sub");
    writeFileBytes(folder / "tree" / "sub" / "x", kNew);
    // Copying a folder into its own subtree is refused with EINVAL naming the source, and nothing
    // is made at the target.
    EXPECT_EQ(hostErrorText([&] { host::copy(folder / "tree", folder / "tree" / "sub" / "c"); }),
              systemText(EINVAL, folder / "tree"));
    EXPECT_FALSE(fs::exists(folder / "tree" / "sub" / "c"));
}

TEST_F(HostFileSystem, FailedTreeCopyLeavesNoPartialTarget)
{
    host::createDirectories(folder / "tree" / "a");
    writeFileBytes(folder / "tree" / "a" / "x", kNew);
    // The fifo makes copying tree fail, and whatever was made at copy must be gone afterwards.
    ASSERT_EQ(mkfifo((folder / "tree" / "pipe").c_str(), 0600), 0);
    EXPECT_THROW(host::copy(folder / "tree", folder / "copy"), host::HostError);
    EXPECT_FALSE(fs::exists(folder / "copy"));
}

TEST_F(HostFileSystem, MoveAcrossFileSystemsCopiesAndRemovesTheSource)
{
    // /dev/shm counts as another file system only when its st_dev differs from the scratch
    // folder's; otherwise the test is skipped.
    const fs::path other = "/dev/shm";
    struct stat here, there;
    if (stat(folder.path().c_str(), &here) != 0 || stat(other.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    const fs::path target = other / folder.path().filename();
    host::createDirectories(folder / "tree" / "sub");
    writeFileBytes(folder / "tree" / "sub" / "x", kNew);

    // Across file systems, move has to copy and then remove the source, so both results are
    // checked. Moving the tree back onto the existing scratch folder is refused with EEXIST.
    host::move(folder / "tree", target);
    EXPECT_FALSE(fs::exists(folder / "tree"));
    EXPECT_EQ(readFileBytes(target / "sub" / "x"), kNew);
    EXPECT_EQ(hostErrorText([&] { host::move(target, folder.path()); }),
              systemText(EEXIST, folder.path()));
    fs::remove_all(target);
}
