#include "gemdos/folderdisk.h"
#include "support/tempfolder.h"
#include "support/testdisk.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(FolderDisk, LabelsAreMadeValidFromTheFolderName)
{
    const std::pair<std::string, std::string> cases[] = {
        {"games", "GAMES"},
        {"My Disk v1.2", "MY_DISK_V1_"},
        {"a/b/Demo-Disk!/", "DEMO-DISK"},
        {"Ünï (copy)", "N_COPY"},
    };
    for (const auto &[folder, label] : cases)
        EXPECT_EQ(folderdisk::labelFor(folder), label) << folder;
}

TEST(FolderDisk, NamesInsideFoldersMapWithTheirPathAndLinksToFoldersAreLeftOut)
{
    TempFolder host;
    writeFileText(host / "tree" / "sub folder" / "long name one.txt", "1");
    writeFileText(host / "tree" / "sub folder" / "long name two.txt", "2");
    fs::create_directory_symlink("..", host / "tree" / "sub folder" / "loop");
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);

    const folderdisk::Filled filled = folderdisk::fill(*disk.fs, host / "tree");
    EXPECT_EQ(filled.renamed, (std::vector<folderdisk::Renaming>{
                                  {"sub folder", "SUBFOLDE"},
                                  {"sub folder/long name one.txt", "SUBFOLDE\\LONGNAME.TXT"},
                                  {"sub folder/long name two.txt", "SUBFOLDE\\LONGNA~1.TXT"}}));
    EXPECT_EQ(filled.skipped, std::vector<std::string>{"Skipped link to a folder: " +
                                                       (host / "tree/sub folder/loop").string()});
    // Two files of one cluster each and the folder's cluster.
    EXPECT_EQ(folderdisk::neededBytes(host / "tree", 1024), 3u * 1024);
}
