/*
 * Checks host::listFolderEntries against a scratch folder built with the test file helpers. The
 * first test compares each entry's kind, size and modification time with how the files and links
 * were made. The second checks that a path that cannot be listed appears in the error text.
 */
#include "host/folderentries.h"
#include "host/hosterror.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Finds the entry with exactly this name and returns a pointer into entries, or nullptr when none
// matches, so callers assert before dereferencing.
const host::FolderEntry *named(const std::vector<host::FolderEntry> &entries,
                               const std::string &name)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const host::FolderEntry &e) { return e.name == name; });
    return found == entries.end() ? nullptr : &*found;
}

TEST(FolderEntries, TellsKindSizeAndTimeFollowingLinks)
{
    TempFolder folder;
    writeFileBytes(folder / "file.st", std::vector<std::uint8_t>(1234, 7));
    writeFileBytes(folder / ".hidden", std::vector<std::uint8_t>(3, 1));
    fs::create_directory(folder / "sub");
    fs::create_symlink(folder / "sub", folder / "link to sub");
    fs::create_symlink(folder / "file.st", folder / "link to file");
    fs::create_symlink(folder / "gone", folder / "dangling");
    struct stat info
    {
    };
    ASSERT_EQ(stat((folder / "file.st").c_str(), &info), 0);

    const auto entries = host::listFolderEntries(folder.path());
    // Five entries remain: file.st, sub, the two working links and the dangling one.
    EXPECT_EQ(entries.size(), 5u) << "the hidden file is left out";
    struct Expected
    {
        const char *name;
        bool isDirectory;
        std::uint64_t size;
    };
    // The links report what they lead to: "link to sub" is a folder with size 0, and "link to
    // file" has the 1234 bytes of file.st.
    for (const Expected &e :
         {Expected{"file.st", false, 1234}, Expected{"sub", true, 0},
          Expected{"link to sub", true, 0}, Expected{"link to file", false, 1234}}) {
        SCOPED_TRACE(e.name);
        const host::FolderEntry *entry = named(entries, e.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->isDirectory, e.isDirectory);
        EXPECT_EQ(entry->size, e.size);
        EXPECT_TRUE(entry->hasModified);
    }
    // The expected time is the whole seconds from stat times a billion plus its nanoseconds, and
    // it is compared exactly.
    EXPECT_EQ(named(entries, "file.st")->modifiedNanoseconds,
              std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec);
    // A link that leads nowhere is listed as itself, not dropped and not a failure.
    const host::FolderEntry *dangling = named(entries, "dangling");
    ASSERT_NE(dangling, nullptr);
    EXPECT_FALSE(dangling->isDirectory);
}

TEST(FolderEntries, AFolderThatCannotBeListedNamesItself)
{
    TempFolder folder;
    writeFileBytes(folder / "plain", std::vector<std::uint8_t>(1, 0));
    // A missing path and a plain file both fail, each with its own path in the error text.
    for (const fs::path &location : {folder / "missing", folder / "plain"}) {
        SCOPED_TRACE(location.string());
        try {
            host::listFolderEntries(location);
            ADD_FAILURE() << "listed";
        } catch (const host::HostError &error) {
            EXPECT_NE(std::string(error.what()).find(location.string()), std::string::npos);
        }
    }
}

} // namespace
