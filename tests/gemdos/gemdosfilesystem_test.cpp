/*
 * Tests GEMDOSFilesystem end to end on freshly formatted in-memory images. Mounting checks the
 * boot sector against the image, and listing walks the root and folder cluster chains. Reading
 * follows FAT chains with damage checks, while writing, deleting, renaming, moving and replacing
 * must change only what they need. TestDisk gives an image that logs reads and writes and can fail
 * chosen writes, plus remount to read the volume afresh. Many tests compare raw image bytes before
 * and after a refused operation to show that a failure leaves the disk as it was.
 */
#include "gemdos/filename83.h"
#include "gemdos/gemdosdirectory.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/gemdosfilesystem.h"
#include "gemdos/gemdostree.h"
#include "gemdos/volumecheck.h"
#include "image/diskimageerror.h"
#include "support/sampleimages.h"
#include "support/testdisk.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>

namespace {

// ds_dd_9: FAT copies at 1 and 6, root directory 11 to 17, data from 18, 2 sectors a cluster.
constexpr std::int64_t kRootSector = 11;
// Data from sector 18 in 1440 sectors gives (1440 - 18) / 2 = 711 clusters, numbered 2 to 712, the
// range named in the damage messages below.
constexpr std::int64_t kDataSector = 18;
// A cluster is two sectors of 512 bytes.
constexpr std::int64_t kClusterBytes = 1024;

// Both ends are included, so range(1, 5) gives five sector numbers.
std::vector<std::int64_t> range(std::int64_t first, std::int64_t last)
{
    std::vector<std::int64_t> r;
    for (std::int64_t n = first; n <= last; ++n)
        r.push_back(n);
    return r;
}

std::vector<std::int64_t> concat(std::initializer_list<std::vector<std::int64_t>> parts)
{
    std::vector<std::int64_t> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Cluster numbers start at 2, so cluster 2 is sector 18 and cluster 40 is 18 + 38 * 2 = 94.
std::int64_t clusterSector(std::int64_t cluster)
{
    return kDataSector + (cluster - 2) * 2;
}

// Runs action and returns the GEMDOSError it throws; any other exception passes through to the
// test. If nothing is thrown, it records a failure and returns a fileNotFound error so the
// caller's checks can still run.
template <typename F> GEMDOSError gemdosErrorOf(F &&action)
{
    try {
        action();
    } catch (const GEMDOSError &e) {
        return e;
    }
    ADD_FAILURE() << "no GEMDOSError thrown";
    return GEMDOSError::fileNotFound("<none>");
}

std::vector<std::string> names(const std::vector<GEMDOSEntry> &entries)
{
    std::vector<std::string> result;
    for (const auto &e : entries)
        result.push_back(e.displayName());
    return result;
}

// The FAT copies on the image hold the table in memory, and no cluster is lost.
void expectConsistent(const TestDisk &disk)
{
    const BootSector &b = disk.fs->bootSector();
    for (int copy = 0; copy < b.fatCount; ++copy)
        EXPECT_EQ(storedFATCopy(*disk.image, b, copy), disk.fs->fat().rawData()) << copy;
    EXPECT_TRUE(lostClusters(*disk.fs).empty());
}

// ---------------------------------------------------------------------------------------------
// Mount

struct BootPatch
{
    // Trace label of the case.
    const char *what;
    // Edits the boot sector bytes in place.
    std::function<void(Bytes &)> patch;
    // Text that must appear in the error description.
    const char *expected;
};

TEST(GEMDOSMount, RefusesVolumesItCannotAddress)
{
    // Offsets follow the standard boot-sector fields: bytes per sector at 11, sectors per cluster
    // at 13, reserved sectors at 14 and FAT count at 16. Root entries sit at 17, the 16-bit total
    // at 19, sectors per FAT at 22, sectors per track at 24 and the 32-bit total at 32.
    const BootPatch cases[] = {
        {"0 bytes per sector", [](Bytes &s) { writeUInt16LE(s, 0, 11); }, "0 bytes per sector"},
        {"sector size differs", [](Bytes &s) { writeUInt16LE(s, 1024, 11); },
         "1024 bytes per sector, but the image has sectors of 512 bytes"},
        {"0 sectors per cluster", [](Bytes &s) { s[13] = 0; }, "0 sectors per cluster"},
        {"0 FAT copies", [](Bytes &s) { s[16] = 0; }, "0 FAT copies"},
        {"total below data area", [](Bytes &s) { writeUInt16LE(s, 17, 19); },
         "the volume has 17 sectors, fewer than the data area's first sector 18"},
        {"32-bit total below data area",
         [](Bytes &s) {
             // A 16-bit total of 0 makes the 32-bit total at offset 32 the one that counts.
             writeUInt16LE(s, 0, 19);
             writeUInt32LE(s, 5, 32);
         },
         "the volume has 5 sectors"},
        {"FAT beyond image",
         [](Bytes &s) {
             // With 800 sectors per FAT, the two copies end at 1 + 2 * 800 - 1 = 1600. The total
             // is raised so that the larger data-area start does not trip the total check instead.
             writeUInt16LE(s, 800, 22);
             writeUInt16LE(s, 0xFFFF, 19);
         },
         "the FAT copies end at sector 1600, beyond the image's 1440 sectors"},
        {"reserved sectors push FAT out",
         [](Bytes &s) {
             // 1437 reserved sectors plus two copies of 5 sectors end at 1437 + 10 - 1 = 1446.
             writeUInt16LE(s, 1437, 14);
             writeUInt16LE(s, 0xFFFF, 19);
         },
         "the FAT copies end at sector 1446"},
        {"more sectors than the image, in another layout",
         [](Bytes &s) {
             // 1600 / (2 sides * 10 sectors) gives 80 tracks, while the image's 1440 sectors fill
             // only 72 such tracks, so tracks 72 to 79 are named missing.
             writeUInt16LE(s, 1600, 19);
             writeUInt16LE(s, 10, 24);
         },
         "tracks 72 to 79 are missing: the volume declares 1600 sectors (80 tracks of 2 sides "
         "and 10 sectors), the image holds 1440"},
        {"root beyond image",
         [](Bytes &s) {
             // 0xFFF0 root entries of 32 bytes each need far more sectors than the image holds.
             writeUInt16LE(s, 0xFFF0, 17);
             writeUInt16LE(s, 0xFFFF, 19);
         },
         "the root directory ends at sector"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
        // Patches the boot sector, then clears the log so that only writes made while remounting
        // would show.
        Bytes boot = disk.image->readSector(0);
        c.patch(boot);
        disk.image->writeSector(0, boot);
        disk.image->clearLog();
        const GEMDOSError e = gemdosErrorOf([&] { disk.remount(); });
        EXPECT_EQ(e.kind(), GEMDOSError::Kind::corruptFilesystem);
        EXPECT_NE(e.description().find(c.expected), std::string::npos) << e.description();
        EXPECT_EQ(e.description().rfind("Corrupt filesystem: ", 0), 0u);
        // A refused mount writes nothing.
        EXPECT_TRUE(disk.image->writes().empty());
    }
}

TEST(GEMDOSMount, ShortBootSectorIsAnImageFormatError)
{
    // Sectors of 256 bytes cannot hold the boot sector, and that is reported as an image format
    // error rather than filesystem damage.
    auto image = std::make_shared<TestDiskImage>(DiskGeometry{80, 2, 9, 256});
    try {
        GEMDOSFilesystem fs(image);
        FAIL() << "mounted";
    } catch (const DiskImageError &e) {
        EXPECT_EQ(e.kind(), DiskImageError::Kind::invalidFormat);
        EXPECT_NE(e.description().find("(256 bytes)"), std::string::npos);
    }
}

TEST(GEMDOSMount, ZeroSectorsPerFATGivesATableWithNoFreeClusters)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    Bytes boot = disk.image->readSector(0);
    // With no FAT sectors the table holds no clusters, so the mount succeeds but nothing can be
    // allocated.
    writeUInt16LE(boot, 0, 22);
    disk.image->writeSector(0, boot);
    disk.remount();
    EXPECT_EQ(disk.fs->freeSpace(), 0);
    EXPECT_EQ(gemdosErrorOf([&] { disk.fs->writeFile("A.TXT", Bytes(10, 1), 0); }).kind(),
              GEMDOSError::Kind::diskFull);
}

// ---------------------------------------------------------------------------------------------
// Listing

TEST(GEMDOSListing, EndMarkerEndsTheRootEvenBeforeLaterEntries)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    // Slots 0 and 32 stay zero, so the zero slot at 0 ends the root before LATER.TXT.
    putEntry(*disk.image, kRootSector, 64, "LATER.TXT", 0x20, 0, 0);
    disk.remount();
    EXPECT_TRUE(disk.fs->listRootDirectory().empty());
    // Once slot 0 is filled, the zero slot 32 still ends the root, so LATER.TXT stays hidden.
    putEntry(*disk.image, kRootSector, 0, "FIRST.TXT", 0x20, 0, 0);
    disk.remount();
    EXPECT_EQ(names(disk.fs->listRootDirectory()), (std::vector<std::string>{"FIRST.TXT"}));
}

TEST(GEMDOSListing, UsageCountsWholeClusters)
{
    const struct
    {
        DiskFormat format;
        // Total, free and cluster bytes of the blank volume.
        VolumeUsage blank;
    } cases[] = {
        {DiskFormat::ss_dd_9, {368640, 361472, 1024}},
        {DiskFormat::ds_hd_18, {1474560, 1457664, 512}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.format));
        TestDisk disk = formattedDisk(c.format);
        VolumeUsage usage = disk.fs->usage();
        EXPECT_EQ(usage.totalBytes, c.blank.totalBytes);
        EXPECT_EQ(usage.freeBytes, c.blank.freeBytes);
        EXPECT_EQ(usage.clusterBytes, c.blank.clusterBytes);
        // One byte past a cluster takes a second whole cluster, so two clusters' bytes move from
        // free to used.
        disk.fs->writeFile("ONE.BYT", Bytes(c.blank.clusterBytes + 1, 1), 0);
        usage = disk.fs->usage();
        EXPECT_EQ(usage.freeBytes, c.blank.freeBytes - 2 * c.blank.clusterBytes);
        EXPECT_EQ(usage.usedBytes(), c.blank.usedBytes() + 2 * c.blank.clusterBytes);
    }
}

TEST(GEMDOSListing, VolumeLabelIsTheFirstLabelSlotOfTheRoot)
{
    // Builds a slot with only name and attributes; every other field is zero.
    const auto raw = [](std::string_view name11, std::uint8_t attributes) {
        Bytes slot(32, 0);
        std::copy(name11.begin(), name11.end(), slot.begin());
        slot[11] = attributes;
        return slot;
    };
    // The label is the first slot with the 0x08 bit that is neither deleted nor a long-name piece
    // (0x0F), even with other bits set (0x28). A label past the zero end mark is not found.
    const struct
    {
        const char *name;
        std::vector<Bytes> slots;
        std::string label;
    } cases[] = {
        {"plain", {raw("MY DISK    ", 0x08)}, "MY DISK"},
        {"Atari characters",
         {raw("\x9A"
              "BER       ",
              0x08)},
         "ÜBER"},
        {"after a file, a deleted label and a long-name piece",
         {raw("FILE    TXT", 0x20),
          raw("\xE5"
              "LD        ",
              0x08),
          raw(std::string_view("A\0b\0c\0d\0e\0f", 11), 0x0F), raw("NEW        ", 0x28)},
         "NEW"},
        {"none before the end mark",
         {raw("FILE    TXT", 0x20), Bytes(32, 0), raw("LATE", 0x08)},
         ""},
        {"none", {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
        // Each case rewrites the root's first sector on a fresh disk, and volumeLabel sees the
        // change with no remount in between.
        Bytes root = disk.image->readSector(kRootSector);
        for (std::size_t i = 0; i < c.slots.size(); ++i)
            std::copy(c.slots[i].begin(), c.slots[i].end(), root.begin() + 32 * i);
        disk.image->writeSector(kRootSector, root);
        EXPECT_EQ(disk.fs->volumeLabel(), c.label);
    }
    // A label given when formatting is stored in upper case.
    EXPECT_EQ(formattedDisk(DiskFormat::ds_dd_9, "Work Disk").fs->volumeLabel(), "WORK DISK");
}

TEST(GEMDOSListing, SubdirectoryEntriesCarryTheSectorsThatHoldThem)
{
    // A folder on clusters 5 and 40: 32 entries in cluster 5, 18 in cluster 40.
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    // The chain runs 5 → 40 → end, so a folder's clusters need not be next to each other.
    putEntry(*disk.image, kRootSector, 0, "SUB", 0x10, 5, 0);
    putFATEntry(*disk.image, disk.fs->bootSector(), 5, 40);
    putFATEntry(*disk.image, disk.fs->bootSector(), 40, 0xFFF);
    int n = 0;
    for (std::int64_t cluster : {5, 40}) {
        const int count = cluster == 5 ? 32 : 18;
        for (int i = 0; i < count; ++i, ++n) {
            // A 512-byte sector holds 16 slots, so entry i of a cluster lies in that cluster's
            // sector i / 16 at offset (i % 16) * 32.
            const std::int64_t sector = clusterSector(cluster) + i / 16;
            putEntry(*disk.image, sector, (i % 16) * 32, "F" + std::to_string(n), 0x20, 0, 0);
        }
    }
    disk.remount();
    const auto entries = disk.fs->listDirectory(5);
    ASSERT_EQ(entries.size(), 50u);
    EXPECT_EQ(entries[49].displayName(), "F49");
    // F49 is entry 17 of cluster 40: sector 18 + 38 * 2 + 17 / 16 = 95, offset (17 % 16) * 32 =
    // 32.
    EXPECT_EQ(entries[49].directorySector, 18 + 38 * 2 + 1);
    EXPECT_EQ(entries[49].directoryOffset, 32);
    EXPECT_EQ(entries[0].directorySector, clusterSector(5));
    EXPECT_EQ(entries[31].directorySector, clusterSector(5) + 1);
    EXPECT_EQ(entries[31].directoryOffset, 480);
    EXPECT_EQ(entries[32].directorySector, clusterSector(40));
}

TEST(GEMDOSListing, SubdirectoriesHideDotEntriesAndRootShowsEverything)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const GEMDOSEntry dir = disk.fs->createDirectory("DIR", 0);
    disk.fs->writeFile("A.TXT", Bytes{1}, dir.startCluster);
    EXPECT_EQ(names(disk.fs->listDirectory(dir.startCluster)),
              (std::vector<std::string>{"A.TXT"}));
    EXPECT_EQ(names(disk.fs->listRootDirectory()), (std::vector<std::string>{"DIR"}));
    EXPECT_EQ(names(disk.fs->list(0)), (std::vector<std::string>{"DIR"}));
    // listDirectory gives an empty list for the root's 0, for cluster 1 and for the end values
    // 0xFF8 and 0xFFF. The root is listed through listRootDirectory or list(0).
    for (std::uint16_t cluster : {0, 1, 0xFF8, 0xFFF})
        EXPECT_TRUE(disk.fs->listDirectory(cluster).empty()) << cluster;
}

TEST(GEMDOSListing, LoopingDirectoryChainEnds)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const GEMDOSEntry dir = disk.fs->createDirectory("DIR", 0);
    // Thirty-one files plus '.' and '..' make 33 slots, one more than a 1024-byte cluster holds,
    // so the folder spans two clusters.
    for (int i = 0; i < 31; ++i)
        disk.fs->writeFile("F" + std::to_string(i), {}, dir.startCluster);
    // The second cluster links back to the first.
    const auto chain = disk.fs->fat().clusterChain(dir.startCluster);
    ASSERT_EQ(chain.size(), 2u);
    // After this link back, listing has to stop at the repeated cluster, yet it still returns all
    // 31 files.
    putFATEntry(*disk.image, disk.fs->bootSector(), chain[1], chain[0]);
    disk.remount();
    EXPECT_EQ(disk.fs->listDirectory(dir.startCluster).size(), 31u);
}

TEST(GEMDOSListing, FolderPastTheLastClusterIsDamage)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    // Cluster 1000 lies beyond 712, the last cluster of this volume.
    putEntry(*disk.image, kRootSector, 0, "FAR", 0x10, 1000, 0);
    putFATEntry(*disk.image, disk.fs->bootSector(), 1000, 0xFFF);
    disk.remount();
    disk.image->clearLog();
    EXPECT_EQ(gemdosErrorOf([&] { disk.fs->listDirectory(1000); }).description(),
              "Corrupt filesystem: the folder at cluster 1000 lies outside the volume");
    // The same check guards writing into that folder, and neither call writes anything.
    EXPECT_EQ(gemdosErrorOf([&] { disk.fs->writeFile("A", {}, 1000); }).kind(),
              GEMDOSError::Kind::corruptFilesystem);
    EXPECT_TRUE(disk.image->writes().empty());
}

// ---------------------------------------------------------------------------------------------
// Reading

TEST(GEMDOSRead, EmptyFileReadsNothingFromTheDisk)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    putEntry(*disk.image, kRootSector, 0, "EMPTY", 0x20, 0, 0);
    const GEMDOSEntry entry = disk.fs->listRootDirectory().at(0);
    disk.image->clearLog();
    // Size 0 means no chain is followed, so no sector is read.
    EXPECT_TRUE(disk.fs->readFile(entry).empty());
    EXPECT_TRUE(disk.image->reads().empty());
}

TEST(GEMDOSRead, FoldersAndLabelsAreNotFiles)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const GEMDOSEntry games = disk.fs->createDirectory("games", 0);
    const GEMDOSError e = gemdosErrorOf([&] { disk.fs->readFile(games); });
    EXPECT_EQ(e.kind(), GEMDOSError::Kind::notAFile);
    EXPECT_EQ(e.description(), "GAMES is not a file");

    GEMDOSEntry label = games;
    // A volume label is refused as not a file, just like a folder.
    label.attributes.rawValue = FileAttributes::volumeLabel;
    EXPECT_EQ(gemdosErrorOf([&] { disk.fs->readFile(label); }).kind(),
              GEMDOSError::Kind::notAFile);
}

TEST(GEMDOSRead, FilesWhoseChainsCannotHoldThemAreDamaged)
{
    struct Case
    {
        const char *name;
        std::uint16_t startCluster;
        std::uint32_t size;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> links; // cluster, value
        const char *damage; // after "Corrupt filesystem: NAME"
    };
    // SHORT's two clusters hold 2 * 1024 = 2048 < 3000 bytes. LOOP's chain 2 → 3 → 2 counts each
    // cluster once, giving 2048 too. NOCHAIN starts at 0 yet claims 10 bytes. The other files
    // start or link outside 2-712, or reach a bad (0xFF7) or free (0) cluster before their size is
    // covered.
    const Case cases[] = {
        {"SHORT.DAT",
         2,
         3000,
         {{2, 3}, {3, 0xFFF}},
         " should hold 3000 bytes, but its clusters hold only 2048"},
        {"LOOP.DAT",
         2,
         100000,
         {{2, 3}, {3, 2}},
         " should hold 100000 bytes, but its clusters hold only 2048"},
        {"NOCHAIN.DAT", 0, 10, {}, " should hold 10 bytes, but its clusters hold only 0"},
        // Cluster 1 and the reserved values would read the root or nothing at all as data.
        {"RESERVED.DAT", 1, 10, {}, ": the first cluster 1 is outside 2-712"},
        {"ENDMARK.DAT", 0xFF8, 10, {}, ": the first cluster 4088 is outside 2-712"},
        {"LINK1.DAT", 2, 3000, {{2, 1}}, ": cluster 2 links to 0x001, outside 2-712"},
        {"LINKFF0.DAT", 2, 3000, {{2, 3}, {3, 0xFF0}}, ": cluster 3 links to 0xFF0, outside"},
        {"LINKFF6.DAT", 2, 3000, {{2, 0xFF6}}, ": cluster 2 links to 0xFF6, outside 2-712"},
        {"BAD.DAT", 2, 3000, {{2, 0xFF7}}, ": the chain runs into cluster 2, marked bad"},
        {"FREE.DAT", 2, 3000, {{2, 3}}, ": the chain runs into cluster 3, marked free"},
        {"FAR.DAT", 2, 3000, {{2, 713}}, ": cluster 2 links to 0x2C9, outside 2-712"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
        for (const auto &[cluster, value] : c.links)
            putFATEntry(*disk.image, disk.fs->bootSector(), cluster, value);
        // remount then reads both the patched FAT and the new entry from the image.
        putEntry(*disk.image, kRootSector, 0, c.name, 0x20, c.startCluster, c.size);
        disk.remount();
        const GEMDOSEntry entry = disk.fs->listRootDirectory().at(0);
        const GEMDOSError e = gemdosErrorOf([&] { disk.fs->readFile(entry); });
        EXPECT_EQ(e.kind(), GEMDOSError::Kind::corruptFilesystem);
        const std::string expected = std::string("Corrupt filesystem: ") + c.name + c.damage;
        // Only the start of the message is compared, so text after the damage phrase may vary.
        EXPECT_EQ(e.description().substr(0, expected.size()), expected) << e.description();
    }
}

TEST(GEMDOSRead, LongerChainsAreCutToTheSize)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    // The 1500 bytes take clusters 2 and 3.
    const Bytes data = patternBytes(1500, 1);
    const GEMDOSEntry written = disk.fs->writeFile("A.DAT", data, 0);
    // A third cluster linked on, lying beyond the image: never read.
    putFATEntry(*disk.image, disk.fs->bootSector(), 3, 1000);
    putFATEntry(*disk.image, disk.fs->bootSector(), 1000, 0xFFF);
    disk.remount();
    EXPECT_EQ(disk.fs->readFile(disk.fs->listRootDirectory().at(0)), data);
}

TEST(GEMDOSRead, ContentsRoundTripAcrossClusterBoundaries)
{
    for (DiskFormat format : {DiskFormat::ds_dd_9, DiskFormat::ds_hd_18}) {
        TestDisk disk = formattedDisk(format);
        // The sizes sit on both sides of the 512-byte sector and 1024-byte cluster edges, with a
        // few spanning many clusters.
        const std::size_t sizes[] = {1, 511, 512, 513, 1023, 1024, 1025, 5000, 100000};
        unsigned seed = 0;
        for (std::size_t size : sizes)
            disk.fs->writeFile("F" + std::to_string(size), patternBytes(size, ++seed), 0);
        disk.remount();
        // The seed restarts at 0, so the same order pairs each size with its pattern again.
        seed = 0;
        for (std::size_t size : sizes) {
            const auto entries = disk.fs->listRootDirectory();
            const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto &e) {
                return e.displayName() == "F" + std::to_string(size);
            });
            ASSERT_NE(it, entries.end());
            EXPECT_EQ(it->fileSize, size);
            EXPECT_EQ(disk.fs->readFile(*it), patternBytes(size, ++seed)) << size;
        }
        expectConsistent(disk);
    }
}

// ---------------------------------------------------------------------------------------------
// Writing files

TEST(GEMDOSWrite, EmptyFileTakesNoCluster)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const std::int64_t before = disk.fs->freeSpace();
    const GEMDOSEntry entry = disk.fs->writeFile("empty.txt", {}, 0);
    // Start cluster 0 means the file has no chain.
    EXPECT_EQ(entry.startCluster, 0);
    EXPECT_EQ(entry.fileSize, 0u);
    EXPECT_EQ(disk.fs->freeSpace(), before);
    EXPECT_TRUE(disk.fs->readFile(disk.fs->listRootDirectory().at(0)).empty());
}

TEST(GEMDOSWrite, LastClusterIsFilledWithZeros)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    // Clusters 2 and 3 are first filled with 0xAA, so any leftover byte would show.
    for (std::int64_t s = kDataSector; s < kDataSector + 4; ++s)
        disk.image->writeSector(s, Bytes(512, 0xAA));
    const GEMDOSEntry entry = disk.fs->writeFile("a.bin", Bytes(1025, 0x11), 0);
    // 1025 bytes need clusters 2 and 3, and only the first byte of cluster 3 is data.
    EXPECT_EQ(disk.fs->fat().clusterChain(entry.startCluster), (std::vector<std::uint16_t>{2, 3}));
    Bytes third(512, 0);
    third[0] = 0x11;
    EXPECT_EQ(disk.image->readSector(clusterSector(3)), third);
    EXPECT_EQ(disk.image->readSector(clusterSector(3) + 1), Bytes(512, 0));
}

TEST(GEMDOSWrite, StoredEntryDescribesTheNewFile)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const GEMDOSEntry entry = disk.fs->writeFile("readme.txt", Bytes(3000, 7), 0);
    EXPECT_EQ(entry.displayName(), "README.TXT");
    EXPECT_EQ(entry.attributes.rawValue, FileAttributes::archive);
    EXPECT_EQ(entry.fileSize, 3000u);
    EXPECT_EQ(entry.directorySector, kRootSector);
    EXPECT_EQ(entry.directoryOffset, 0);
    const Bytes sector = disk.image->readSector(kRootSector);
    // The root's first slot holds exactly what encode makes of the returned entry.
    EXPECT_EQ(Bytes(sector.begin(), sector.begin() + 32), GEMDOSDirectory::encode(entry));
    const auto listed = disk.fs->listRootDirectory().at(0);
    EXPECT_EQ(listed.fatDate, entry.fatDate);
    EXPECT_EQ(listed.fatTime, entry.fatTime);
    EXPECT_EQ(listed.startCluster, 2);
}

TEST(GEMDOSWrite, NamesReadBackAsTheyWereSanitised)
{
    const char *hostNames[] = {"über.prg",      "Café.txt",         "straße", "ÄÖÜ.ß", "naïve.doc",
                               "euro€sign.txt", "My Document.docx", "ñandú",  "ÿes"};
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    for (const char *host : hostNames)
        disk.fs->writeFile(host, Bytes{1}, 0);
    disk.remount();
    const auto listed = names(disk.fs->listRootDirectory());
    ASSERT_EQ(listed.size(), std::size(hostNames));
    for (std::size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(listed[i], Filename83::sanitise(hostNames[i])) << hostNames[i];
    EXPECT_EQ(listed[0], "ÜBER.PRG");
    // ß is stored as SS.
    EXPECT_EQ(listed[2], "STRASSE");
}

TEST(GEMDOSWrite, ExistingNamesAreRefusedWithoutChange)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const GEMDOSEntry dir = disk.fs->createDirectory("DIR", 0);
    // The checks run once in the root and once in DIR.
    for (std::uint16_t cluster : {std::uint16_t(0), dir.startCluster}) {
        disk.fs->writeFile("NOTES.TXT", Bytes(10, 1), cluster);
        const Bytes before = disk.image->rawData();
        disk.image->clearLog();
        // Case changes and the space that sanitising drops lead to the same stored name, and the
        // error names the stored form.
        for (const char *name : {"notes.txt", "no tes.txt", "NOTES.TXT"}) {
            const GEMDOSError e =
                gemdosErrorOf([&] { disk.fs->writeFile(name, Bytes(5000, 2), cluster); });
            EXPECT_EQ(e.kind(), GEMDOSError::Kind::fileAlreadyExists);
            EXPECT_EQ(e.description(), "File already exists: NOTES.TXT");
        }
        EXPECT_EQ(
            gemdosErrorOf([&] { disk.fs->createDirectory("notes.txt", cluster); }).description(),
            "File already exists: NOTES.TXT");
        // A new folder's name is checked against existing names in the same way.
        EXPECT_EQ(gemdosErrorOf([&] { disk.fs->createDirectory("dir", 0); }).description(),
                  "File already exists: DIR");
        EXPECT_TRUE(disk.image->writes().empty());
        EXPECT_EQ(disk.image->rawData(), before);
        expectConsistent(disk);
    }
}

TEST(GEMDOSWrite, RootTakesItsCapacityThenRefuses)
{
    for (const char *label : {"", "LABEL"}) {
        SCOPED_TRACE(label);
        TestDisk disk = formattedDisk(DiskFormat::ds_dd_9, label);
        // The root holds 7 sectors * 16 slots = 112 entries, and a label takes one of them.
        const int capacity = *label ? 111 : 112;
        for (int i = 0; i < capacity; ++i)
            disk.fs->writeFile("F" + std::to_string(i), Bytes(10, 1), 0);
        const Bytes before = disk.image->rawData();
        const std::int64_t free = disk.fs->freeSpace();
        const GEMDOSError e =
            gemdosErrorOf([&] { disk.fs->writeFile("ONE.MORE", Bytes(5000, 1), 0); });
        EXPECT_EQ(e.kind(), GEMDOSError::Kind::directoryFull);
        // The root appears as "\" in the message.
        EXPECT_EQ(e.description(), "Directory is full (max entries reached): \\");
        EXPECT_EQ(gemdosErrorOf([&] { disk.fs->createDirectory("DIR", 0); }).kind(),
                  GEMDOSError::Kind::directoryFull);
        EXPECT_EQ(disk.image->rawData(), before);
        EXPECT_EQ(disk.fs->freeSpace(), free);
        expectConsistent(disk);

        // Deleting entry 50 frees its slot, and the next file goes into that very slot.
        const GEMDOSEntry victim = disk.fs->listRootDirectory().at(50);
        disk.fs->deleteEntry(victim);
        const GEMDOSEntry again = disk.fs->writeFile("AGAIN", Bytes(10, 1), 0);
        EXPECT_EQ(again.directorySector, victim.directorySector);
        EXPECT_EQ(again.directoryOffset, victim.directoryOffset);
    }
}

TEST(GEMDOSWrite, FullSubdirectoryGrowsIntoTheLowestFreeCluster)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const GEMDOSEntry dir = disk.fs->createDirectory("DIR", 0);
    // DIR holds cluster 2, so TAKEN's 100 bytes go to cluster 3.
    disk.fs->writeFile("TAKEN", Bytes(100, 1), 0); // cluster 3
    // With '.' and '..', these 30 files fill all 32 slots of cluster 2.
    for (int i = 0; i < 30; ++i)
        disk.fs->writeFile("F" + std::to_string(i), {}, dir.startCluster);
    EXPECT_EQ(disk.fs->fat().clusterChain(dir.startCluster).size(), 1u);

    // F30 needs a 33rd slot, so cluster 4, the lowest free one, is linked after 2 and F30 takes
    // its first slot.
    const GEMDOSEntry grown = disk.fs->writeFile("F30", {}, dir.startCluster);
    EXPECT_EQ(disk.fs->fat().clusterChain(dir.startCluster), (std::vector<std::uint16_t>{2, 4}));
    EXPECT_EQ(grown.directorySector, clusterSector(4));
    EXPECT_EQ(grown.directoryOffset, 0);
    // The new cluster holds no "." or "..": the rest of it is zero.
    const Bytes first = disk.image->readSector(clusterSector(4));
    EXPECT_EQ(Bytes(first.begin() + 32, first.end()), Bytes(480, 0));

    disk.remount();
    const auto entries = disk.fs->listDirectory(dir.startCluster);
    ASSERT_EQ(entries.size(), 31u);
    // Each listed entry's slot, read back at its recorded sector and offset, matches what encode
    // gives.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].displayName(), "F" + std::to_string(i));
        const Bytes sector = disk.image->readSector(entries[i].directorySector);
        EXPECT_EQ(Bytes(sector.begin() + entries[i].directoryOffset,
                        sector.begin() + entries[i].directoryOffset + 32),
                  GEMDOSDirectory::encode(entries[i]));
    }
    expectConsistent(disk);
}

TEST(GEMDOSWrite, TooLargeFileIsRefusedWithoutChange)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    // This uses 710 of the 711 clusters, leaving one.
    disk.fs->writeFile("BIG", Bytes(710 * kClusterBytes, 3), 0);
    EXPECT_EQ(disk.fs->freeSpace(), kClusterBytes);
    const Bytes before = disk.image->rawData();
    disk.image->clearLog();
    const GEMDOSError e =
        gemdosErrorOf([&] { disk.fs->writeFile("TWO", Bytes(kClusterBytes + 1, 4), 0); });
    EXPECT_EQ(e.description(), "Disk is full while writing 'TWO'");
    EXPECT_TRUE(disk.image->writes().empty());
    EXPECT_EQ(disk.image->rawData(), before);
    EXPECT_NO_THROW(disk.fs->writeFile("ONE", Bytes(kClusterBytes, 4), 0));
    EXPECT_EQ(disk.fs->freeSpace(), 0);
    expectConsistent(disk);
}

// Fills a folder's first cluster and leaves exactly `freeClusters` clusters free.
TestDisk diskWithFullFolder(std::int64_t freeClusters, GEMDOSEntry &folder)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    folder = disk.fs->createDirectory("DIR", 0);
    for (int i = 0; i < 30; ++i)
        disk.fs->writeFile("F" + std::to_string(i), {}, folder.startCluster);
    // Counts free space in clusters, minus the number to keep; FILLER in the root takes the rest.
    const std::int64_t fill = disk.fs->freeSpace() / kClusterBytes - freeClusters;
    disk.fs->writeFile("FILLER", patternBytes(std::size_t(fill * kClusterBytes), 9), 0);
    return disk;
}

// Returns the lowest cluster, from 2 upward, whose FAT entry is 0.
std::int64_t firstFreeCluster(const GEMDOSFilesystem &fs)
{
    std::uint16_t n = 2;
    while (fs.fat().entry(n) != 0)
        ++n;
    return n;
}

TEST(GEMDOSWrite, FailedWritesGiveBackTheirClusters)
{
    struct Case
    {
        const char *what;
        std::int64_t freeClusters;
        std::function<void(TestDisk &, const GEMDOSEntry &)> fail;
    };
    // With one free cluster, a write cannot have both the folder's new cluster and a cluster for
    // the file or folder. The other cases fail the image write of the data, of the root entry, or
    // of the folder's new cluster.
    const Case cases[] = {
        {"disk full while growing the folder", 1,
         [](TestDisk &d, const GEMDOSEntry &dir) {
             EXPECT_EQ(gemdosErrorOf([&] {
                           d.fs->writeFile("NEW", Bytes(100, 1), dir.startCluster);
                       }).kind(),
                       GEMDOSError::Kind::diskFull);
             EXPECT_EQ(
                 gemdosErrorOf([&] { d.fs->createDirectory("NEWDIR", dir.startCluster); }).kind(),
                 GEMDOSError::Kind::diskFull);
         }},
        {"image error on the data", 5,
         [](TestDisk &d, const GEMDOSEntry &) {
             // The file's data start in the lowest free cluster, and its second sector fails.
             d.image->failWritesTo({clusterSector(firstFreeCluster(*d.fs)) + 1});
             EXPECT_THROW(d.fs->writeFile("NEW", Bytes(3000, 1), 0), DiskImageError);
         }},
        {"image error on the entry", 5,
         [](TestDisk &d, const GEMDOSEntry &) {
             d.image->failWritesTo({kRootSector});
             EXPECT_THROW(d.fs->writeFile("NEW", Bytes(3000, 1), 0), DiskImageError);
             EXPECT_THROW(d.fs->createDirectory("NEWDIR", 0), DiskImageError);
         }},
        {"image error in the folder's new cluster", 5,
         [](TestDisk &d, const GEMDOSEntry &dir) {
             // The file's data take the lowest free cluster and the folder's new cluster the next
             // one, whose second sector fails.
             d.image->failWritesTo({clusterSector(firstFreeCluster(*d.fs) + 1) + 1});
             EXPECT_THROW(d.fs->writeFile("NEW", Bytes(100, 1), dir.startCluster), DiskImageError);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        GEMDOSEntry dir;
        TestDisk disk = diskWithFullFolder(c.freeClusters, dir);
        // Table and free space are taken before the failure and must match after it, so every
        // claimed cluster was given back in memory.
        const Bytes table = disk.fs->fat().rawData();
        const std::int64_t free = disk.fs->freeSpace();
        c.fail(disk, dir);
        EXPECT_EQ(disk.fs->fat().rawData(), table);
        EXPECT_EQ(disk.fs->freeSpace(), free);

        // The next table write stores no lost cluster, and nothing earlier is lost.
        disk.image->failWritesTo({});
        // LATER writes the FAT copies again, so any cluster still claimed in memory would now be
        // stored and found lost.
        disk.fs->writeFile("LATER", {}, 0);
        expectConsistent(disk);
        disk.remount();
        expectConsistent(disk);
        // DIR still holds only its 30 files.
        EXPECT_EQ(disk.fs->listDirectory(dir.startCluster).size(), 30u);
        // The root lists DIR first and FILLER second.
        const auto filler = disk.fs->listRootDirectory().at(1);
        EXPECT_EQ(disk.fs->readFile(filler), patternBytes(filler.fileSize, 9));
    }
}

// ---------------------------------------------------------------------------------------------
// Order of writes: data, then the entry, then every FAT copy

const std::vector<std::int64_t> kFATCopies = concat({range(1, 5), range(6, 10)});

TEST(GEMDOSWriteOrder, EachOperationWritesDataThenEntryThenTable)
{
    struct Case
    {
        const char *what;
        std::function<void(TestDisk &, const GEMDOSEntry &)> action;
        std::vector<std::int64_t> expected;
    };
    // On a disk holding folder DIR (cluster 2, 30 entries) and file OLD.TXT (cluster 3).
    const Case cases[] = {
        {"file into the root",
         [](TestDisk &d, const GEMDOSEntry &) { d.fs->writeFile("A", Bytes(1025, 1), 0); },
         concat({range(clusterSector(4), clusterSector(5) + 1), {kRootSector}, kFATCopies})},
        {"empty file into the root",
         [](TestDisk &d, const GEMDOSEntry &) { d.fs->writeFile("A", {}, 0); },
         concat({{kRootSector}, kFATCopies})},
        {"file into a folder that grows",
         [](TestDisk &d, const GEMDOSEntry &dir) {
             // A needs a 33rd slot in DIR. Its data go to cluster 4 and the folder's new cluster 5
             // is zeroed. The entry goes into 5's first sector, and the FAT copies are written
             // twice.
             d.fs->writeFile("A", Bytes(10, 1), dir.startCluster);
         },
         concat({range(clusterSector(4), clusterSector(4) + 1),
                 range(clusterSector(5), clusterSector(5) + 1),
                 {clusterSector(5)},
                 kFATCopies,
                 kFATCopies})},
        {"folder into the root",
         [](TestDisk &d, const GEMDOSEntry &) { d.fs->createDirectory("NEW", 0); },
         concat({range(clusterSector(4), clusterSector(4) + 1), {kRootSector}, kFATCopies})},
        {"folder into a folder that grows",
         [](TestDisk &d, const GEMDOSEntry &dir) {
             d.fs->createDirectory("NEW", dir.startCluster);
         },
         concat({range(clusterSector(4), clusterSector(4) + 1),
                 range(clusterSector(5), clusterSector(5) + 1),
                 {clusterSector(5)},
                 kFATCopies,
                 kFATCopies})},
        {"delete",
         [](TestDisk &d, const GEMDOSEntry &) {
             // Root slot 1 is OLD.TXT; deleting it writes the root sector and then the FAT copies.
             d.fs->deleteEntry(d.fs->listRootDirectory().at(1));
         },
         concat({{kRootSector}, kFATCopies})},
        {"rename",
         [](TestDisk &d, const GEMDOSEntry &) {
             // A rename writes only the root sector and never the FAT.
             d.fs->rename(d.fs->listRootDirectory().at(1), "NEW.TXT", 0);
         },
         {kRootSector}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
        // DIR takes cluster 2 and OLD.TXT cluster 3, so new data start at cluster 4.
        const GEMDOSEntry dir = disk.fs->createDirectory("DIR", 0);
        disk.fs->writeFile("OLD.TXT", Bytes(10, 1), 0);
        // These 30 files plus '.' and '..' fill DIR's only cluster.
        for (int i = 0; i < 30; ++i)
            disk.fs->writeFile("F" + std::to_string(i), {}, dir.startCluster);
        disk.image->clearLog();
        // Even an empty file, which takes no cluster, is followed by writes of both FAT copies.
        c.action(disk, dir);
        EXPECT_EQ(disk.image->writes(), c.expected);
        expectConsistent(disk);
    }
}

// ---------------------------------------------------------------------------------------------
// Folders, deleting, renaming

TEST(GEMDOSDirectory, NewFolderStartsWithDotEntries)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    // A lower-case name is stored in upper case.
    const GEMDOSEntry games = disk.fs->createDirectory("games", 0);
    EXPECT_EQ(games.displayName(), "GAMES");
    EXPECT_EQ(games.attributes.rawValue, FileAttributes::directory);
    EXPECT_EQ(games.fileSize, 0u);
    const GEMDOSEntry inner = disk.fs->createDirectory("inner", games.startCluster);

    // GAMES holds INNER after its own two entries; INNER holds nothing else.
    for (const auto &[folder, parent, used] :
         {std::tuple{games, std::uint16_t(0), 96}, std::tuple{inner, games.startCluster, 64}}) {
        // Joins both sectors of the folder's cluster.
        const std::int64_t first = clusterSector(folder.startCluster);
        Bytes cluster = disk.image->readSector(first);
        const Bytes second = disk.image->readSector(first + 1);
        cluster.insert(cluster.end(), second.begin(), second.end());
        const Bytes dot =
            GEMDOSDirectory::dotEntry(folder.startCluster, folder.fatDate, folder.fatTime);
        // The '..' of a folder in the root holds 0, and INNER's holds the cluster of GAMES.
        const Bytes dotDot = GEMDOSDirectory::dotDotEntry(parent, folder.fatDate, folder.fatTime);
        EXPECT_EQ(Bytes(cluster.begin(), cluster.begin() + 32), dot);
        EXPECT_EQ(Bytes(cluster.begin() + 32, cluster.begin() + 64), dotDot);
        // Slots past the used ones are zero, so the first unused slot ends the listing.
        EXPECT_EQ(Bytes(cluster.begin() + used, cluster.end()), Bytes(1024 - used, 0));
    }
    // '.' points at the folder's own cluster.
    EXPECT_EQ(readUInt16LE(disk.image->readSector(clusterSector(games.startCluster)), 26),
              games.startCluster);
    expectConsistent(disk);
}

TEST(GEMDOSDelete, FreesTheChainAndMarksOnlyTheFirstByte)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    disk.fs->writeFile("KEEP", Bytes(10, 1), 0);
    // KEEP takes cluster 2, and THREE.DAT takes three further clusters.
    const GEMDOSEntry file = disk.fs->writeFile("THREE.DAT", Bytes(3 * kClusterBytes, 2), 0);
    const std::int64_t free = disk.fs->freeSpace();
    const Bytes before = disk.image->readSector(file.directorySector);

    disk.fs->deleteEntry(file);
    EXPECT_EQ(disk.fs->freeSpace(), free + 3 * kClusterBytes);
    EXPECT_EQ(names(disk.fs->listRootDirectory()), (std::vector<std::string>{"KEEP"}));
    Bytes expected = before;
    // Only the first name byte becomes 0xE5; the rest of the slot and sector stay unchanged.
    expected[std::size_t(file.directoryOffset)] = 0xE5;
    EXPECT_EQ(disk.image->readSector(file.directorySector), expected);
    expectConsistent(disk);

    const GEMDOSEntry folder = disk.fs->createDirectory("EMPTY", 0);
    const std::int64_t withFolder = disk.fs->freeSpace();
    disk.fs->deleteEntry(folder);
    // Deleting an empty folder frees its single cluster.
    EXPECT_EQ(disk.fs->freeSpace(), withFolder + kClusterBytes);
    expectConsistent(disk);
}

TEST(GEMDOSDelete, EntryThatWasNeverStoredIsNotFound)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    // A default entry has no stored slot, so delete and rename find nothing and write nothing.
    GEMDOSEntry unstored;
    unstored.name83 = {"GHOST", ""};
    const Bytes before = disk.image->rawData();
    EXPECT_EQ(gemdosErrorOf([&] { disk.fs->deleteEntry(unstored); }).description(),
              "File not found: GHOST");
    EXPECT_EQ(gemdosErrorOf([&] { disk.fs->rename(unstored, "X", 0); }).kind(),
              GEMDOSError::Kind::fileNotFound);
    EXPECT_EQ(disk.image->rawData(), before);
}

TEST(GEMDOSRename, ReplacesOnlyTheName)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const GEMDOSEntry file = disk.fs->writeFile("letter", Bytes(2000, 3), 0);
    const struct
    {
        const char *newName;
        const char *stored;
    } cases[] = {{"My Letter.doc", "MYLETTER.DOC"}, {"über.prg", "ÜBER.PRG"}, {"x", "X"}};
    for (const auto &c : cases) {
        // Each rename starts again from the first returned entry, whose slot position stays the
        // same.
        disk.fs->rename(file, c.newName, 0);
        const GEMDOSEntry renamed = disk.fs->listRootDirectory().at(0);
        EXPECT_EQ(renamed.displayName(), c.stored);
        // Attributes, date, time and cluster survive, so only the name bytes change.
        EXPECT_EQ(renamed.attributes, file.attributes);
        EXPECT_EQ(renamed.fatDate, file.fatDate);
        EXPECT_EQ(renamed.fatTime, file.fatTime);
        EXPECT_EQ(renamed.startCluster, file.startCluster);
        EXPECT_EQ(disk.fs->readFile(renamed), Bytes(2000, 3));
    }
}

TEST(GEMDOSRename, ANameTakenInTheSameDirectoryIsRefused)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    disk.fs->writeFile("README.TXT", Bytes(10, 1), 0);
    const GEMDOSEntry game = disk.fs->writeFile("GAME.PRG", Bytes(10, 2), 0);
    const GEMDOSEntry games = disk.fs->createDirectory("GAMES", 0);
    const GEMDOSEntry inner = disk.fs->writeFile("INNER.PRG", Bytes(10, 3), games.startCluster);
    const struct
    {
        const char *what;
        GEMDOSEntry entry;
        std::uint16_t directory;
        const char *newName;
        std::string error; // empty: renamed
    } cases[] = {
        {"a file's name", game, 0, "readme.txt", "File already exists: README.TXT"},
        {"a folder's name", game, 0, "Games", "File already exists: GAMES"},
        {"a name taken once sanitised", game, 0, "read me.txt", "File already exists: README.TXT"},
        {"its own name in another case", game, 0, "game.prg", ""},
        {"a name taken in another directory", inner, games.startCluster, "readme.txt", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes before = disk.image->rawData();
        if (c.error.empty()) {
            // Its own name in another case, or a name used only in another folder, is accepted.
            disk.fs->rename(c.entry, c.newName, c.directory);
        } else {
            EXPECT_EQ(gemdosErrorOf([&] {
                          disk.fs->rename(c.entry, c.newName, c.directory);
                      }).description(),
                      c.error);
            EXPECT_EQ(disk.image->rawData(), before);
        }
    }
    // GAME.PRG keeps its name, because its one accepted rename stores the same text, while
    // INNER.PRG became README.TXT inside GAMES.
    EXPECT_EQ(names(disk.fs->listRootDirectory()),
              (std::vector<std::string>{"README.TXT", "GAME.PRG", "GAMES"}));
    EXPECT_EQ(names(disk.fs->listDirectory(games.startCluster)),
              (std::vector<std::string>{"README.TXT"}));
}

// ---------------------------------------------------------------------------------------------
// Directories written by other tools

// Writes 32 raw bytes into a directory slot: name bytes as given (padded with spaces),
// attributes, first cluster 0, size 0.
void putRawSlot(DiskImage &image, std::int64_t sector, std::int64_t offset,
                std::string_view rawName, std::uint8_t attributes)
{
    // Rewrites the whole sector, so the other slots stay as they were.
    Bytes data = image.readSector(sector);
    const auto at = data.begin() + offset;
    // Zeroes the slot, pads the 11 name bytes with spaces, then lays rawName over them.
    std::fill(at, at + 32, 0);
    std::fill(at, at + 11, ' ');
    std::copy(rawName.begin(), rawName.end(), at);
    at[11] = attributes;
    image.writeSector(sector, data);
}

// A long-name piece of another system: sequence byte, then name bytes we never read.
void putLongNamePiece(DiskImage &image, std::int64_t sector, std::int64_t offset,
                      std::uint8_t sequence)
{
    putRawSlot(image, sector, offset, std::string(1, char(sequence)) + "l\0o\0n\0g", 0x0F);
}

// Joins count sectors starting at first into one buffer.
Bytes directoryBytes(const TestDisk &disk, std::int64_t first, std::int64_t count)
{
    Bytes all;
    for (std::int64_t s = first; s < first + count; ++s) {
        const Bytes sector = disk.image->readSector(s);
        all.insert(all.end(), sector.begin(), sector.end());
    }
    return all;
}

TEST(GEMDOSForeignDirectories, UsingTheEndMarkKeepsOldEntriesBehindItHidden)
{
    // Disks of other tools often end a directory with 0x00 and keep older entries after it.
    for (const bool inRoot : {true, false}) {
        SCOPED_TRACE(inRoot ? "root" : "folder");
        TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
        // In a folder, '.' and '..' fill the first two slots, so the test slots begin at 64.
        const std::uint16_t folder = inRoot ? 0 : disk.fs->createDirectory("DIR", 0).startCluster;
        const std::int64_t first = inRoot ? kRootSector : clusterSector(folder);
        const std::int64_t used = inRoot ? 0 : 64; // "." and ".."
        // The layout is KEEP.TXT, a zero end mark, then STALE.TXT, a second KEEP.TXT and LATER.TXT
        // in the next sector, all hidden behind the mark.
        putEntry(*disk.image, first, used, "KEEP.TXT", 0x20, 0, 0);
        putEntry(*disk.image, first, used + 64, "STALE.TXT", 0x20, 40, 100);
        putEntry(*disk.image, first, used + 96, "KEEP.TXT", 0x20, 41, 100);
        putEntry(*disk.image, first + 1, 32, "LATER.TXT", 0x20, 42, 2000);
        disk.remount();
        ASSERT_EQ(names(disk.fs->list(folder)), std::vector<std::string>{"KEEP.TXT"});

        // NEW.TXT takes the end-mark slot, and every slot after it in both sectors becomes zero,
        // so the hidden entries cannot come back.
        const GEMDOSEntry added = disk.fs->writeFile("NEW.TXT", Bytes(10, 1), folder);
        EXPECT_EQ(added.directoryOffset, used + 32);
        const Bytes after = directoryBytes(disk, first, 2);
        EXPECT_EQ(Bytes(after.begin() + used + 64, after.end()),
                  Bytes(after.size() - 64 - used, 0));
        disk.remount();
        EXPECT_EQ(names(disk.fs->list(folder)), (std::vector<std::string>{"KEEP.TXT", "NEW.TXT"}));
        disk.fs->writeFile("NEXT.TXT", Bytes(10, 1), folder);
        // The next file takes the slot right after, which is now the end mark.
        EXPECT_EQ(disk.fs->list(folder).back().directoryOffset, used + 64);
        EXPECT_TRUE(checkVolume(*disk.image).empty());
        expectConsistent(disk);
    }
}

TEST(GEMDOSForeignDirectories, LongNamePiecesGoWithTheirEntry)
{
    // Root slots: 0 a piece of some other name, 1-2 pieces of LONGNA~1.TXT (the first stored
    // carries 0x40), 3 the entry, 4 a piece of B.TXT, 5 B.TXT, 6 DIR, 7-13 deleted. Slots
    // 14-15 hold the pieces of C.TXT, which starts the root's second sector.
    struct Case
    {
        const char *what;
        std::function<void(GEMDOSFilesystem &, const GEMDOSEntry &, std::uint16_t)> change;
        std::vector<std::int64_t> removedSlots;
    };
    // Delete marks the pieces and the entry. Rename rewrites the entry slot with the short name
    // and marks only the pieces. Move marks both, since the entry leaves the root.
    const Case cases[] = {
        {"delete", [](auto &fs, const auto &e, auto) { fs.deleteEntry(e); }, {1, 2, 3}},
        {"rename", [](auto &fs, const auto &e, auto) { fs.rename(e, "SHORT.TXT", 0); }, {1, 2}},
        {"move", [](auto &fs, const auto &e, auto dir) { fs.move(e, dir); }, {1, 2, 3}},
    };
    for (const auto &c : cases) {
        for (const char *target : {"LONGNA~1.TXT", "C.TXT"}) {
            SCOPED_TRACE(std::string(c.what) + " " + target);
            TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
            const std::uint16_t dir = disk.fs->createDirectory("DIR", 0).startCluster;
            // Slot 0 has sequence 0x01 with no 0x40 piece before it, so it is not taken as part of
            // LONGNA~1.TXT.
            putLongNamePiece(*disk.image, kRootSector, 0, 0x01);
            // 0x42 is 0x40 with sequence 2: the piece stored first of a two-piece name, followed
            // by sequence 1.
            putLongNamePiece(*disk.image, kRootSector, 32, 0x42);
            putLongNamePiece(*disk.image, kRootSector, 64, 0x01);
            putEntry(*disk.image, kRootSector, 96, "LONGNA~1.TXT", 0x20, 0, 0);
            putLongNamePiece(*disk.image, kRootSector, 128, 0x41);
            putEntry(*disk.image, kRootSector, 160, "B.TXT", 0x20, 0, 0);
            putEntry(*disk.image, kRootSector, 192, "DIR", 0x10, dir, 0);
            // Slots 7 to 13 are deleted.
            for (std::int64_t offset = 224; offset < 448; offset += 32)
                putRawSlot(*disk.image, kRootSector, offset,
                           "\xE5"
                           "DELETED",
                           0x20);
            // C.TXT's pieces end the first sector and its entry starts the second, so the pieces
            // must be found across a sector boundary.
            putLongNamePiece(*disk.image, kRootSector, 448, 0x42);
            putLongNamePiece(*disk.image, kRootSector, 480, 0x01);
            putEntry(*disk.image, kRootSector + 1, 0, "C.TXT", 0x20, 0, 0);
            disk.remount();
            const Bytes before = directoryBytes(disk, kRootSector, 2);

            const bool second = std::string(target) == "C.TXT";
            c.change(*disk.fs,
                     gemdostree::findByName(disk.fs->listRootDirectory(), target).value(), dir);
            std::vector<std::int64_t> removed = c.removedSlots;
            // The same slots counted back from slot 16.
            for (std::int64_t &slot : removed)
                slot += second ? 13 : 0;
            const Bytes after = directoryBytes(disk, kRootSector, 2);
            // Every other slot of both sectors, including slot 0 and B.TXT's piece, must stay
            // unchanged.
            for (std::int64_t slot = 0; slot < 32; ++slot) {
                const auto at = std::size_t(slot * 32);
                const bool gone = std::find(removed.begin(), removed.end(), slot) != removed.end();
                const auto stored = Bytes(after.begin() + at, after.begin() + at + 32);
                if (gone) {
                    EXPECT_EQ(stored[0], 0xE5) << "slot " << slot;
                } else if (slot != (second ? 16 : 3)) {
                    EXPECT_EQ(stored, Bytes(before.begin() + at, before.begin() + at + 32))
                        << "slot " << slot;
                }
            }
        }
    }
}

TEST(GEMDOSForeignDirectories, DotNamesAreRefusedAsNewNames)
{
    for (const char *name : {".", ".."}) {
        SCOPED_TRACE(name);
        TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
        const GEMDOSEntry file = disk.fs->writeFile("A.TXT", Bytes(10, 1), 0);
        const Bytes before = disk.image->rawData();
        // Each of the three ways to set a name refuses "." and "..".
        const std::function<void()> changes[] = {
            [&] { disk.fs->createDirectory(name, 0); },
            [&] { disk.fs->writeFile(name, Bytes(10, 1), 0); },
            [&] { disk.fs->rename(file, name, 0); },
        };
        for (const auto &change : changes) {
            const GEMDOSError e = gemdosErrorOf(change);
            EXPECT_EQ(e.kind(), GEMDOSError::Kind::invalidName);
            EXPECT_EQ(e.description(), std::string("Invalid filename: ") + name);
        }
        // None of the refused calls writes anything.
        EXPECT_EQ(disk.image->rawData(), before);
    }
}

// ---------------------------------------------------------------------------------------------
// Replacing a file's contents

TEST(GEMDOSReplace, NewContentsTakeNewClustersBeforeTheOldGo)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    // GAME.PRG takes clusters 2 to 4 and AFTER takes cluster 5.
    const GEMDOSEntry old = disk.fs->writeFile("GAME.PRG", patternBytes(3000, 1), 0);
    const GEMDOSEntry after = disk.fs->writeFile("AFTER", Bytes(10, 2), 0);
    const std::int64_t free = disk.fs->freeSpace();
    // The 1500 new bytes take fresh clusters from 6 before 2 to 4 are freed. Three freed minus two
    // taken leaves one more free cluster, and the entry keeps its slot.
    const GEMDOSEntry replaced = disk.fs->replaceFile(old, patternBytes(1500, 3));
    EXPECT_EQ(replaced.directorySector, old.directorySector);
    EXPECT_EQ(replaced.directoryOffset, old.directoryOffset);
    EXPECT_EQ(replaced.startCluster, after.startCluster + 1);
    EXPECT_EQ(disk.fs->freeSpace(), free + kClusterBytes);
    disk.remount();
    const GEMDOSEntry stored = disk.fs->listRootDirectory().at(0);
    EXPECT_EQ(stored.displayName(), "GAME.PRG");
    EXPECT_EQ(disk.fs->readFile(stored), patternBytes(1500, 3));
    expectConsistent(disk);
}

TEST(GEMDOSReplace, AFailedReplacementLeavesTheOldFile)
{
    struct Case
    {
        const char *what;
        std::size_t newSize;
        bool failWrite;
        std::optional<GEMDOSError::Kind> error;
    };
    // The disk keeps 2 clusters free; the old file holds 3.
    const Case cases[] = {
        {"too big even in the old clusters", 6 * kClusterBytes, false,
         GEMDOSError::Kind::diskFull},
        {"image write fails", 2 * kClusterBytes, true, {}},
        {"fits only in the old clusters", 5 * kClusterBytes, false, {}},
    };
    // Six clusters exceed the 2 free plus 3 old ones. Two clusters fit in the free ones, but the
    // image write fails. Five fit only by counting the old three, and that replacement succeeds.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
        const GEMDOSEntry old = disk.fs->writeFile("OLD.DAT", patternBytes(3000, 1), 0);
        // FILLER leaves exactly two clusters free.
        disk.fs->writeFile("FILLER",
                           Bytes(std::size_t(disk.fs->freeSpace() - 2 * kClusterBytes), 7), 0);
        const Bytes before = disk.image->rawData();
        if (c.failWrite)
            disk.image->failWritesTo({clusterSector(disk.fs->fat().lastCluster())});
        try {
            disk.fs->replaceFile(old, patternBytes(c.newSize, 2));
            EXPECT_FALSE(c.error || c.failWrite);
        } catch (const GEMDOSError &e) {
            ASSERT_TRUE(c.error) << e.description();
            EXPECT_EQ(e.description(), "Disk is full while writing 'OLD.DAT'");
        } catch (const DiskImageError &) {
            EXPECT_TRUE(c.failWrite);
        }
        disk.image->failWritesTo({});
        if (c.failWrite) {
            // The clusters taken for the failed new data are given back.
            EXPECT_EQ(disk.fs->freeSpace(), 2 * kClusterBytes);
        }
        disk.remount();
        const GEMDOSEntry stored = disk.fs->listRootDirectory().at(0);
        if (c.error || c.failWrite) {
            // After a failure, the old chain and contents remain in place.
            EXPECT_EQ(disk.fs->readFile(stored), patternBytes(3000, 1));
            EXPECT_EQ(stored.startCluster, old.startCluster);
        } else {
            EXPECT_EQ(disk.fs->readFile(stored), patternBytes(c.newSize, 2));
        }
        if (c.error) {
            // A full disk is found before anything is written.
            EXPECT_EQ(disk.image->rawData(), before);
        }
        expectConsistent(disk);
    }
}

} // namespace
