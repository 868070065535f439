/*
 * Checks host::HostFolder, which is opened on a folder and then writes files, opens children and
 * replaces items by name inside it. The tests plant links at names, swap the opened folder for a
 * link, or make an old tree impossible to remove whole. They then check which folder received the
 * writes and that outside was left alone. TearDown clears the handler set by
 * host::setReplacedItemHandler so it never reaches the next test.
 */
#include "host/hosterror.h"
#include "host/hostfolder.h"
#include "host/replaceditemhandler.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using host::HostFolder;

namespace {

const Bytes kNew{'n', 'e', 'w'};

class HostFolderTest : public ::testing::Test
{
protected:
    void TearDown() override { host::setReplacedItemHandler(nullptr); }

    TempFolder root;
    // These are initialized after root, so they lie inside it. outside holds secret.txt, which the
    // tests check stays untouched.
    fs::path outside = root / "outside";
    fs::path destination = root / "destination";

    void SetUp() override
    {
        writeFileText(outside / "secret.txt", "keep me");
        fs::create_directories(destination);
    }
};

} // namespace

TEST_F(HostFolderTest, NeverWritesThroughALinkPlantedAtTheName)
{
    fs::create_symlink(outside / "secret.txt", destination / "file.txt");
    fs::create_symlink(outside, destination / "folder");
    const HostFolder folder = HostFolder::open(destination);

    // Without the replace flag, a link at the name is an error. With the flag, the link itself
    // gives way to a regular file, so secret.txt never gets the bytes. child and createFolder
    // refuse a name that is a link to a folder.
    EXPECT_THROW(folder.writeFile("file.txt", kNew, false), host::HostError);
    folder.writeFile("file.txt", kNew, true);
    EXPECT_THROW(folder.child("folder"), host::HostError);
    EXPECT_THROW(folder.createFolder("folder"), host::HostError);

    EXPECT_FALSE(fs::is_symlink(destination / "file.txt"));
    EXPECT_EQ(readFileBytes(destination / "file.txt"), kNew);
    EXPECT_EQ(treeOf(outside), std::vector<std::string>{"secret.txt"});
    EXPECT_EQ(readFileText(outside / "secret.txt"), "keep me");
}

TEST_F(HostFolderTest, AFolderOpenedOnceStaysTheOneWrittenInto)
{
    const HostFolder folder = HostFolder::open(destination);
    const HostFolder sub = folder.createFolder("sub");
    // Swapped for a link after it was opened: the open folder is still the one written.
    fs::rename(destination / "sub", root / "moved");
    fs::create_symlink(outside, destination / "sub");
    sub.writeFile("x.txt", kNew, false);

    // The write lands in the folder that was opened, now at moved, not at whatever the name sub
    // points to now.
    EXPECT_EQ(readFileBytes(root / "moved" / "x.txt"), kNew);
    EXPECT_EQ(treeOf(outside), std::vector<std::string>{"secret.txt"});
}

TEST_F(HostFolderTest, ReplacingHandsTheOldItemToTheHandlerFirst)
{
    writeFileText(destination / "old" / "inner.txt", "old tree");
    writeFileText(destination / "file.txt", "old file");
    std::vector<fs::path> handed;
    // The handler receives the full path of each old item, old first and then file.txt, and moves
    // it out to a trash- name under root before the new item takes its place.
    host::setReplacedItemHandler([&](const fs::path &old) {
        handed.push_back(old);
        fs::rename(old, root / ("trash-" + old.filename().string()));
    });
    const HostFolder folder = HostFolder::open(destination);
    const std::string temporary = folder.createTemporaryFolder("old");
    folder.child(temporary).writeFile("new.txt", kNew, false);
    folder.replace(temporary, "old");
    folder.writeFile("file.txt", kNew, true);

    EXPECT_EQ(handed, (std::vector<fs::path>{destination / "old", destination / "file.txt"}));
    EXPECT_EQ(treeOf(destination), (std::vector<std::string>{"file.txt", "old/", "old/new.txt"}));
    EXPECT_EQ(readFileText(root / "trash-old" / "inner.txt"), "old tree");
    EXPECT_EQ(readFileText(root / "trash-file.txt"), "old file");
}

// Makes the file impossible to delete, for root too where the file system allows: immutable,
// or else in a folder without write permission. Undone when it goes, wherever it went.
class UndeletableFile
{
public:
    // Both files are opened read-only so their flags and mode can be changed later through the
    // descriptors. If the immutable flag cannot be set, a non-root user falls back to a 0555
    // folder. Root ignores that mode, so works() is false for root without the flag.
    explicit UndeletableFile(const fs::path &file)
        : m_file(::open(file.c_str(), O_RDONLY | O_CLOEXEC)),
          m_folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        m_immutable = setImmutable(true);
        if (!m_immutable && ::geteuid() != 0)
            ::fchmod(m_folder, 0555);
    }
    // Going through the descriptors undoes the lock even after the old tree was moved to another
    // name. 0755 is restored whether or not the fallback was used.
    ~UndeletableFile()
    {
        if (m_immutable)
            setImmutable(false);
        ::fchmod(m_folder, 0755);
        ::close(m_file);
        ::close(m_folder);
    }
    bool works() const { return m_immutable || ::geteuid() != 0; }

private:
    // Reads the inode flags, sets or clears only the immutable bit and writes them back. Returns
    // false if either ioctl fails.
    bool setImmutable(bool on) const
    {
        int flags = 0;
        if (::ioctl(m_file, FS_IOC_GETFLAGS, &flags) != 0)
            return false;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        return ::ioctl(m_file, FS_IOC_SETFLAGS, &flags) == 0;
    }

    int m_file;
    int m_folder;
    bool m_immutable = false;
};

TEST_F(HostFolderTest, AnOldTreeThatCannotBeRemovedWholeNeverCostsTheNewOneItsPlace)
{
    // Each pass replaces old with a new folder or with a file, while the locked b.txt keeps the
    // old tree from being removed whole.
    for (const bool newIsFolder : {true, false}) {
        SCOPED_TRACE(newIsFolder);
        fs::remove_all(destination / "old");
        writeFileText(destination / "old" / "a.txt", "old a");
        writeFileText(destination / "old" / "locked" / "b.txt", "old b");
        writeFileText(destination / "old" / "z.txt", "old z");
        const HostFolder folder = HostFolder::open(destination);
        std::string leftover;
        {
            const UndeletableFile locked(destination / "old" / "locked" / "b.txt");
            if (!locked.works())
                GTEST_SKIP() << "no way to make a file undeletable here";
            try {
                if (newIsFolder) {
                    const std::string temporary = folder.createTemporaryFolder("old");
                    folder.child(temporary).writeFile("new.txt", kNew, false);
                    folder.replace(temporary, "old");
                } else {
                    folder.writeFile("old", kNew, true);
                }
                ADD_FAILURE() << "the old tree's leftover went unreported";
            } catch (const host::HostError &error) {
                leftover = error.what();
            }
        }
        EXPECT_EQ(newIsFolder ? readFileBytes(destination / "old" / "new.txt")
                              : readFileBytes(destination / "old"),
                  kNew);
        EXPECT_NE(leftover.find("'old' was replaced, but not all of the old one could be "
                                "removed"),
                  std::string::npos)
            << leftover;
        // The lock is undone once the inner scope ends, so every entry except old can be cleared
        // here. old itself is cleared at the top of the next pass.
        for (const fs::directory_entry &item : fs::directory_iterator(destination)) {
            if (item.path().filename() != "old")
                fs::remove_all(item.path());
        }
    }
}

TEST_F(HostFolderTest, WithoutAHandlerTheOldItemIsDeletedAndAHandlerMayRefuse)
{
    writeFileText(destination / "old" / "inner.txt", "old tree");
    const HostFolder folder = HostFolder::open(destination);
    std::string temporary = folder.createTemporaryFolder("old");
    folder.replace(temporary, "old");
    EXPECT_EQ(treeOf(destination), std::vector<std::string>{"old/"});

    host::setReplacedItemHandler(
        [](const fs::path &old) { throw host::HostError(old, "Trash is full"); });
    temporary = folder.createTemporaryFolder("old");
    // A handler that throws stops the replacement, and old stays. The unused temporary is then
    // removed with removeTree, leaving only old/.
    EXPECT_THROW(folder.replace(temporary, "old"), host::HostError);
    folder.removeTree(temporary);
    EXPECT_EQ(treeOf(destination), std::vector<std::string>{"old/"});
}
