#include "gemdos/gemdoserror.h"
#include "gemdos/volumecheck.h"
#include "support/sampleimages.h"
#include "support/testdisk.h"

#include <gtest/gtest.h>

namespace {

std::string problemsOf(const DiskImage &image)
{
    std::string text;
    for (const VolumeProblem &problem : checkVolume(image))
        text += problem.text() + "\n";
    return text;
}

const GEMDOSEntry *named(const std::vector<GEMDOSEntry> &entries, const std::string &name)
{
    for (const GEMDOSEntry &entry : entries)
        if (entry.displayName() == name)
            return &entry;
    return nullptr;
}

struct LayoutCase
{
    const char *what;
    FAT16Layout layout;
    std::int64_t filledClusters; // taken by a first file, so that later chains lie above them
};

// 512-byte sectors as partitioning tools make them, and the large logical sectors of big
// partitions, where every sector number counts logical sectors.
const LayoutCase kLayouts[] = {
    {"512-byte sectors", {12000, 512, 1, 256}, 4100},
    {"2048-byte sectors", {5000, 2048, 1, 256}, 4100},
    {"4096-byte sectors", {4200, 4096, 1, 512}, 10},
};

} // namespace

// Every operation on a FAT16 volume, with chains that pass the cluster numbers a 12-bit table
// would read as end marks (0xFF8 and up), read back after a fresh mount.
TEST(FAT16Volume, EveryOperationWorksAcrossTheTwelveBitMarks)
{
    for (const LayoutCase &c : kLayouts) {
        SCOPED_TRACE(c.what);
        TestDisk disk = fat16Disk(c.layout, "HARDDISK");
        GEMDOSFilesystem &fs = *disk.fs;
        ASSERT_EQ(fs.fat().entryBits(), 16);
        EXPECT_EQ(fs.volumeLabel(), "HARDDISK");
        const std::int64_t clusterBytes = fs.bootSector().bytesPerCluster();
        const std::int64_t freeBefore = fs.freeSpace();

        const Bytes big = patternBytes(std::size_t(clusterBytes * c.filledClusters + 7), 1);
        fs.writeFile("BIG.DAT", big, 0);
        const GEMDOSEntry games = fs.createDirectory("GAMES", 0);
        if (c.filledClusters > 0xFF8) {
            EXPECT_GT(games.startCluster, 0xFF8);
        }
        const Bytes small = patternBytes(std::size_t(clusterBytes * 3), 2);
        fs.writeFile("SMALL.PRG", small, games.startCluster);
        for (int i = 0; i < 70; ++i) // grows the folder past its first cluster
            fs.writeFile("F" + std::to_string(i), patternBytes(10, unsigned(i)),
                         games.startCluster);
        const GEMDOSEntry note = fs.writeFile("NOTE.TXT", patternBytes(100, 3), 0);
        fs.rename(note, "README.TXT", 0);
        const auto readme = fs.find("README.TXT", 0);
        ASSERT_TRUE(readme);
        fs.move(*readme, games.startCluster);
        const auto folderClusters = std::int64_t(fs.fat().clusterChain(games.startCluster).size());
        EXPECT_EQ(freeBefore - fs.freeSpace(),
                  clusterBytes * (c.filledClusters + 1 + folderClusters + 3 + 70 + 1));

        disk.remount();
        EXPECT_EQ(problemsOf(*disk.image), "");
        const auto root = disk.fs->listRootDirectory();
        ASSERT_NE(named(root, "BIG.DAT"), nullptr);
        EXPECT_EQ(disk.fs->readFile(*named(root, "BIG.DAT")), big);
        const auto inGames = disk.fs->listDirectory(games.startCluster);
        EXPECT_EQ(inGames.size(), 72u);
        ASSERT_NE(named(inGames, "SMALL.PRG"), nullptr);
        EXPECT_EQ(disk.fs->readFile(*named(inGames, "SMALL.PRG")), small);
        ASSERT_NE(named(inGames, "README.TXT"), nullptr);
        EXPECT_EQ(disk.fs->readFile(*named(inGames, "README.TXT")), patternBytes(100, 3));

        disk.fs->deleteEntry(*named(root, "BIG.DAT"));
        EXPECT_EQ(problemsOf(*disk.image), "");
        disk.remount();
        EXPECT_EQ(named(disk.fs->listRootDirectory(), "BIG.DAT"), nullptr);
        EXPECT_EQ(freeBefore - disk.fs->freeSpace(), clusterBytes * (folderClusters + 3 + 70 + 1));
    }
}

// The damage checks with 16-bit links: a link that a 12-bit table would take for an end mark
// is followed, and the 16-bit marks are recognised.
TEST(FAT16Volume, DamageIsFoundWithWideLinks)
{
    using Kind = VolumeProblem::Kind;
    struct Case
    {
        const char *what;
        std::uint16_t value; // of A.TXT's last cluster; 0 for its first cluster's own number
        Kind kind;
        const char *text;
        bool deleteRefused; // a loop is freed whole; a chain into foreign clusters is not
    };
    const Case cases[] = {
        {"loop back to its start", 0, Kind::chainLoop, "A.TXT: chain loops back to cluster",
         false},
        {"link into free 0xFF8", 0xFF8, Kind::badChain,
         "A.TXT: chain runs into cluster 4088, marked free", true},
        {"reserved 0xFFF0", 0xFFF0, Kind::badChain, "reserved value 0xFFF0", true},
        {"past the volume", 0xF000, Kind::badChain, "out-of-range cluster 61440", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestDisk disk = fat16Disk({12000, 512, 1, 256});
        const GEMDOSEntry a = disk.fs->writeFile("A.TXT", patternBytes(1500, 1), 0);
        const auto chain = disk.fs->fat().clusterChain(a.startCluster);
        putFATEntry(*disk.image, disk.fs->bootSector(), chain.back(),
                    c.value == 0 ? chain.front() : c.value);
        const std::vector<VolumeProblem> problems = checkVolume(*disk.image);
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(problems.front().kind, c.kind) << problems.front().text();
        EXPECT_NE(problems.front().text().find(c.text), std::string::npos)
            << problems.front().text();
        disk.remount();
        const auto root = disk.fs->listRootDirectory();
        ASSERT_NE(named(root, "A.TXT"), nullptr);
        if (c.deleteRefused) {
            EXPECT_THROW(disk.fs->deleteEntry(*named(root, "A.TXT")), GEMDOSError);
        }
    }

    TestDisk crossed = fat16Disk({12000, 512, 1, 256});
    const GEMDOSEntry a = crossed.fs->writeFile("A.TXT", patternBytes(1500, 1), 0);
    const GEMDOSEntry b = crossed.fs->writeFile("B.TXT", patternBytes(1000, 2), 0);
    putFATEntry(*crossed.image, crossed.fs->bootSector(),
                crossed.fs->fat().clusterChain(a.startCluster).back(), b.startCluster);
    EXPECT_NE(
        problemsOf(*crossed.image)
            .find("B.TXT: cluster " + std::to_string(b.startCluster) + " is also used by /A.TXT"),
        std::string::npos)
        << problemsOf(*crossed.image);
}

TEST(FAT16Volume, PartitionsWithoutAFAT16VolumeAreRefused)
{
    struct Case
    {
        const char *what;
        std::size_t offset; // a 16-bit field set to 0
    };
    for (const Case c : {Case{"no FAT size, as FAT32", 22}, Case{"no root directory", 17}}) {
        SCOPED_TRACE(c.what);
        TestDisk disk = fat16Disk({12000, 512, 1, 256});
        Bytes boot = disk.image->readSector(0);
        writeUInt16LE(boot, 0, c.offset);
        disk.image->writeSector(0, boot);
        try {
            disk.remount();
            ADD_FAILURE() << "mounted";
        } catch (const GEMDOSError &e) {
            EXPECT_EQ(e.description(), "Corrupt filesystem: the partition holds no FAT12 or "
                                       "FAT16 volume (a FAT32 one, perhaps)");
        }
    }
}

TEST(FAT16Volume, TheTableIsChosenByClusterCount)
{
    // 4084 clusters keep 12-bit entries on any image; 4085 take 16 bits.
    struct Case
    {
        std::uint32_t sectors;
        int bits;
    };
    for (const Case c : {Case{4084 + 1 + 2 * 16 + 16, 12}, Case{4085 + 1 + 2 * 16 + 16, 16}}) {
        SCOPED_TRACE(c.sectors);
        Bytes volume = blankFAT16Volume({c.sectors, 512, 1, 256});
        writeUInt16LE(volume, 16, 22); // sectors per FAT, so that the counts come out exact
        auto image = std::make_shared<TestDiskImage>(DiskGeometry{c.sectors, 1, 1, 512}, volume);
        GEMDOSFilesystem fs(image);
        EXPECT_EQ(fs.fat().entryBits(), c.bits);
    }
}
