/*
 * Builds hard-disk images sector by sector with putAHDIEntry and putDOSEntry, then checks several
 * things: how readPartitionTable lists, numbers and flags partitions, how it refuses damaged
 * tables, and how loadDiskImage picks a numbered partition. The disk from atariDisk is the shared
 * base. Each refusal case damages a fresh copy of it, and the loading test writes a boot sector at
 * each of its partition starts. Expected numbers follow the order partitions are listed in, with
 * the extended chain expanded where its primary slot stands.
 */
#include "image/diskimagefiles.h"
#include "image/partitiontable.h"
#include "support/harddiskfiles.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// Copies the DiskPartition fields the tests check, so whole listings compare with one defaulted
// ==.
struct Listed
{
    int number;
    std::string id;
    std::uint64_t firstSector;
    std::uint64_t sectorCount;
    bool mayHoldGEMDOS;

    bool operator==(const Listed &) const = default;
};

std::vector<Listed> listed(const Bytes &file)
{
    std::vector<Listed> result;
    for (const DiskPartition &p : readPartitionTable(ContainerSource::ofBytes(file)))
        result.push_back({p.number, p.id, p.firstSector, p.sectorCount, p.mayHoldGEMDOS});
    return result;
}

// A disk with the four primary AHDI entries GEM, XGM (two extended partitions), RAW and BGM.
Bytes atariDisk()
{
    Bytes file;
    // Primary entries give absolute sectors: GEM covers 2..101, RAW 600..649 and BGM 700..799,
    // while XGM reserves 200..499 for the chain.
    putAHDIEntry(file, 0, 0, {"GEM", 2, 100});
    putAHDIEntry(file, 0, 1, {"XGM", 200, 300});
    putAHDIEntry(file, 0, 2, {"RAW", 600, 50});
    putAHDIEntry(file, 0, 3, {"BGM", 700, 100});
    // Each extended root sector: a partition counted from it, and a link counted from the
    // first extended root sector.
    putAHDIEntry(file, 200, 0, {"GEM", 1, 99});
    putAHDIEntry(file, 200, 1, {"XGM", 100, 200});
    putAHDIEntry(file, 300, 0, {"BGM", 2, 150});
    // A zero sector at 799 makes the file 800 sectors long, just enough for BGM's 700 + 100.
    putAt(file, 799, Bytes(512, 0));
    return file;
}

} // namespace

TEST(PartitionTable, ListsAtariAndDOSTablesInTheirOrder)
{
    // XGM's two partitions take numbers 2 and 3 in its slot, pushing RAW to 4; RAW is the only one
    // not flagged as able to hold GEMDOS.
    EXPECT_EQ(listed(atariDisk()), (std::vector<Listed>{{1, "GEM", 2, 100, true},
                                                        {2, "GEM", 201, 99, true},
                                                        {3, "BGM", 302, 150, true},
                                                        {4, "RAW", 600, 50, false},
                                                        {5, "BGM", 700, 100, true}}));

    Bytes dos;
    putDOSEntry(dos, 0, 0x06, 2048, 4096);
    putDOSEntry(dos, 1, 0x83, 6144, 100);
    putDOSEntry(dos, 3, 0x0E, 8192, 10);
    // Covers sector 8192 + 10 - 1 = 8201 so the last partition fits inside the file.
    putAt(dos, 8201, Bytes(512, 0));
    // Empty slot 2 is skipped, so slot 3 becomes partition 3; the id names the DOS type byte in
    // hex, and type 0x83 is the one not flagged for GEMDOS.
    EXPECT_EQ(listed(dos), (std::vector<Listed>{{1, "DOS 0x06", 2048, 4096, true},
                                                {2, "DOS 0x83", 6144, 100, false},
                                                {3, "DOS 0x0E", 8192, 10, true}}));

    // A volume without a table: its boot code stands where DOS entries would.
    Bytes volume(4096, 0);
    volume[0x1BE] = 0x33;
    volume[510] = 0x55;
    volume[511] = 0xAA;
    EXPECT_TRUE(listed(volume).empty());
    EXPECT_TRUE(listed(Bytes(100, 0)).empty());
}

TEST(PartitionTable, BadTablesAreRefusedWithoutReadingOutsideTheFile)
{
    struct Case
    {
        const char *what;
        std::function<void(Bytes &)> damage;
        std::string text;
    };
    const Case cases[] = {
        {"start past the end",
         [](Bytes &f) {
             putAHDIEntry(f, 0, 2, {"RAW", 5000, 1});
         },
         "AHD file is missing partition start sector."},
        {"end past the end",
         [](Bytes &f) {
             // 600 + 300 = 900 runs past the 800-sector file.
             putAHDIEntry(f, 0, 2, {"RAW", 600, 300});
         },
         "AHD file is smaller than partition size."},
        {"size 0",
         [](Bytes &f) {
             putAHDIEntry(f, 0, 3, {"BGM", 700, 0});
         },
         "Invalid partition table entries in AHD file."},
        {"overlap",
         [](Bytes &f) {
             // RAW at 50..149 now overlaps GEM at 2..101, reported by their numbers 1 and 4.
             putAHDIEntry(f, 0, 2, {"RAW", 50, 100});
         },
         "Partitions 1 and 4 of the AHD file overlap."},
        {"extended partition overlapping",
         [](Bytes &f) {
             // The chain's BGM now starts at 301 and runs to 650, into RAW at 600..649.
             putAHDIEntry(f, 300, 0, {"BGM", 1, 350});
         },
         "Partitions 3 and 4 of the AHD file overlap."},
        {"chain back to its start",
         [](Bytes &f) {
             // Links count from the first extended root, so 0 leads back to 200 here and 100 in
             // the next case leads to sector 300 itself.
             putAHDIEntry(f, 300, 1, {"XGM", 0, 1});
         },
         "The extended (XGM) partition chain of the AHD file loops."},
        {"chain back to itself",
         [](Bytes &f) {
             putAHDIEntry(f, 300, 1, {"XGM", 100, 1});
         },
         "The extended (XGM) partition chain of the AHD file loops."},
        {"chain outside the file",
         [](Bytes &f) {
             putAHDIEntry(f, 300, 1, {"XGM", 0xFFFFFF00, 1});
         },
         "AHD file is missing an extended partition's root sector."},
        {"DOS entry past the end",
         [](Bytes &f) {
             f.assign(1024, 0);
             // The file is cut to two sectors; 1 + 0xFFFFFFFF needs 33 bits, and the entry must
             // still be reported as too large.
             putDOSEntry(f, 0, 0x06, 1, 0xFFFFFFFF);
         },
         "AHD file is smaller than partition size."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = atariDisk();
        c.damage(file);
        EXPECT_EQ(diskImageErrorText([&] { readPartitionTable(ContainerSource::ofBytes(file)); }),
                  invalidFormatText(c.text));
    }

    // A chain of more extended partitions than any driver makes ends with an error, not after
    // walking the whole file.
    Bytes longChain;
    // Each root i at sector 1 + 2i holds a GEM at 2 + 2i and a link 2(i + 1) counted from sector
    // 1, which is the next root; 100 links give 100 partitions, past the limit of 64.
    putAHDIEntry(longChain, 0, 0, {"XGM", 1, 1000});
    for (std::uint32_t i = 0; i < 100; ++i) {
        putAHDIEntry(longChain, 1 + 2 * i, 0, {"GEM", 1, 1});
        putAHDIEntry(longChain, 1 + 2 * i, 1, {"XGM", 2 * (i + 1), 2});
    }
    EXPECT_EQ(diskImageErrorText([&] { readPartitionTable(ContainerSource::ofBytes(longChain)); }),
              invalidFormatText("AHD file lists more than 64 partitions."));
}

TEST(PartitionTable, LoadingTakesTheNumberedPartition)
{
    TempFolder folder;
    Bytes file = atariDisk();
    for (std::uint64_t first : {2, 201, 302, 600, 700}) {
        Bytes boot(512, 0);
        // Offset 11 is the FAT boot sector's bytes-per-sector field, set here to 512.
        writeUInt16LE(boot, 512, 11);
        // Byte 0 holds the start sector modulo 256, e.g. 302 gives 46 and 700 gives 188, which
        // shows which partition was loaded.
        boot[0] = std::uint8_t(first);
        putAt(file, first, boot);
    }
    writeFileBytes(folder / "hd.ahd", file);
    const auto firstByte = [&](std::optional<int> number) {
        return loadDiskImage(folder / "hd.ahd", {}, number)->readSector(0)[0];
    };
    // Without a number, the first partition, at sector 2, is loaded.
    EXPECT_EQ(firstByte(std::nullopt), 2);
    EXPECT_EQ(firstByte(3), 302 - 256);
    EXPECT_EQ(loadDiskImage(folder / "hd.ahd", {}, 3)->geometry().totalSectors(), 150);
    EXPECT_EQ(firstByte(5), 700 - 512);
    EXPECT_EQ(
        diskImageErrorText([&] { firstByte(4); }),
        invalidFormatText("Partition 4 of the AHD file is not a GEMDOS partition (ID: 'RAW')"));
    EXPECT_EQ(diskImageErrorText([&] { firstByte(6); }),
              invalidFormatText("AHD file has no partition 6 (it has 1 to 5)"));

    Bytes linux;
    // A table whose only entry is type 0x83 gives no partition to load by default.
    putDOSEntry(linux, 0, 0x83, 1, 8);
    putAt(linux, 8, Bytes(512, 0));
    writeFileBytes(folder / "linux.ahd", linux);
    EXPECT_EQ(
        diskImageErrorText([&] { loadDiskImage(folder / "linux.ahd"); }),
        invalidFormatText("No FAT partition found in the DOS partition table of the AHD file."));

    writeFileBytes(folder / "a.st", Bytes(737280, 0));
    EXPECT_EQ(diskImageErrorText([&] { loadDiskImage(folder / "a.st", {}, 1); }),
              invalidFormatText("Only hard-disk images have partitions"));
}
