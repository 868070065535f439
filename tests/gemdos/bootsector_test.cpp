/*
 * Checks how the boot sector is read, laid out and created. parse copies the first 512 bytes and
 * reads the little-endian BPB fields at fixed offsets. The derived positions (FAT start, root
 * directory, data area, cluster count) are computed from those fields and stay at zero or small
 * values on corrupt input instead of faulting. makeBlank builds sectors for preset formats and
 * custom geometries. A 24-bit serial sits at bytes 8-10, and the final word keeps the big-endian
 * word sum away from the executable value 0x1234.
 */
#include "gemdos/bootsector.h"
#include "image/diskimageerror.h"

#include <gtest/gtest.h>

namespace {

// A 512-byte sector holding only the fields the derived values read.
Bytes sectorWith(std::uint16_t reserved, std::uint8_t fatCount, std::uint16_t sectorsPerFAT,
                 std::uint16_t rootEntries, std::uint16_t total16, std::uint32_t total32)
{
    // Bytes per sector is fixed at 512 and sectors per cluster at 2. Only the fields passed in
    // vary, so the expected positions below depend on them alone.
    Bytes s(512, 0);
    writeUInt16LE(s, 512, 11);
    s[13] = 2;
    writeUInt16LE(s, reserved, 14);
    s[16] = fatCount;
    writeUInt16LE(s, rootEntries, 17);
    writeUInt16LE(s, total16, 19);
    writeUInt16LE(s, sectorsPerFAT, 22);
    writeUInt32LE(s, total32, 32);
    return s;
}

} // namespace

TEST(BootSector, ParseRefusesShortSectorsAndCutsLongOnes)
{
    try {
        // One byte short of a sector must throw invalidFormat, with the size in the detail text.
        BootSector::parse(Bytes(511, 0));
        FAIL() << "a 511-byte sector parsed";
    } catch (const DiskImageError &e) {
        EXPECT_EQ(e.kind(), DiskImageError::Kind::invalidFormat);
        EXPECT_EQ(e.detail(), "Boot sector too small (511 bytes)");
    }
    // A longer buffer is cut to 512 bytes. Bytes per sector reads the two 0xAB bytes at offset 11
    // as 0xABAB, which shows that no check of the field's value is made here.
    Bytes big(1024, 0xAB);
    const BootSector b = BootSector::parse(big);
    EXPECT_EQ(b.rawData, Bytes(512, 0xAB));
    EXPECT_EQ(b.bytesPerSector, 0xABAB);
}

TEST(BootSector, ParseReadsEveryFieldAtItsOffset)
{
    Bytes s(512, 0);
    // Eight bytes: two leading spaces and a trailing NUL. The expected oemName "TOS 1" shows both
    // are dropped.
    const char oem[] = "  TOS 1\0";
    std::copy(oem, oem + 8, s.begin() + 3);
    // Each field gets a value different from every other field, so that an offset read from the
    // wrong place shows up as a mismatch.
    writeUInt16LE(s, 0x0200, 11);
    s[13] = 0x04;
    writeUInt16LE(s, 0x0003, 14);
    s[16] = 0x05;
    writeUInt16LE(s, 0x0106, 17);
    writeUInt16LE(s, 0x0207, 19);
    s[21] = 0xF9;
    writeUInt16LE(s, 0x0308, 22);
    writeUInt16LE(s, 0x0409, 24);
    writeUInt16LE(s, 0x050A, 26);
    writeUInt32LE(s, 0x0A0B0C0D, 28);
    writeUInt32LE(s, 0x01020304, 32);
    const BootSector b = BootSector::parse(s);
    EXPECT_EQ(b.bytesPerSector, 0x0200);
    EXPECT_EQ(b.sectorsPerCluster, 4);
    EXPECT_EQ(b.reservedSectors, 3);
    EXPECT_EQ(b.fatCount, 5);
    EXPECT_EQ(b.rootEntryCount, 0x0106);
    EXPECT_EQ(b.totalSectors16, 0x0207);
    EXPECT_EQ(b.mediaDescriptor, 0xF9);
    EXPECT_EQ(b.sectorsPerFAT, 0x0308);
    EXPECT_EQ(b.sectorsPerTrack, 0x0409);
    EXPECT_EQ(b.numberOfHeads, 0x050A);
    EXPECT_EQ(b.hiddenSectors, 0x0A0B0C0Du);
    EXPECT_EQ(b.totalSectors32, 0x01020304u);
    EXPECT_EQ(b.oemName, "TOS 1");
}

TEST(BootSector, DerivedPositions)
{
    // reserved 0 counts as 1; the FATs, root and data move with it.
    BootSector b = BootSector::parse(sectorWith(0, 2, 5, 112, 1440, 0));
    // With reserved read as 1: the FATs start at 1. The root starts at 1 + 2 × 5 = 11. 112 entries
    // × 32 bytes = 3584 bytes = 7 sectors, so data starts at 18. Cluster n starts at 18 + (n − 2)
    // × 2.
    EXPECT_EQ(b.fatStartSector(), 1);
    EXPECT_EQ(b.rootDirStartSector(), 11);
    EXPECT_EQ(b.firstDataSector(), 18);
    EXPECT_EQ(b.firstSectorOfCluster(2), 18);
    EXPECT_EQ(b.firstSectorOfCluster(40), 18 + 38 * 2);

    // total16 is 0 here, so totalSectors falls back to total32 (2880). The data area starts at 3 +
    // 10 + 7 = 20.
    b = BootSector::parse(sectorWith(3, 2, 5, 100, 0, 2880));
    EXPECT_EQ(b.fatStartSector(), 3);
    EXPECT_EQ(b.rootDirStartSector(), 13);
    EXPECT_EQ(b.rootDirSectors(), 7); // 3200 bytes, counted up
    EXPECT_EQ(b.firstDataSector(), 20);
    EXPECT_EQ(b.totalSectors(), 2880);
    EXPECT_EQ(b.dataClusterCount(), (2880 - 20) / 2);
    EXPECT_EQ(b.bytesPerCluster(), 1024);

    // When both totals are set, the 16-bit field wins.
    b = BootSector::parse(sectorWith(1, 2, 5, 112, 1440, 2880));
    EXPECT_EQ(b.totalSectors(), 1440);
}

TEST(BootSector, CorruptFieldsGiveNoClustersInsteadOfFaulting)
{
    // Fewer sectors than the system area needs.
    EXPECT_EQ(BootSector::parse(sectorWith(1, 2, 5, 112, 10, 0)).dataClusterCount(), 0);

    Bytes zeroes(512, 0);
    const BootSector b = BootSector::parse(zeroes);
    EXPECT_EQ(b.rootDirSectors(), 0);
    EXPECT_EQ(b.dataClusterCount(), 0);
    EXPECT_EQ(BootSector::bootChecksum(zeroes), 0);
    EXPECT_FALSE(b.isExecutable());
    // A default-constructed BootSector, with no raw bytes, must also report not executable.
    EXPECT_FALSE(BootSector{}.isExecutable());
}

TEST(BootSector, WordSumIsBigEndianAndDecidesExecutable)
{
    Bytes s(512, 0);
    // The sum runs over 256 big-endian words. 0x1200 (bytes 0-1) plus 0x0034 (bytes 510-511) gives
    // exactly 0x1234, which marks the sector executable.
    s[0] = 0x12;
    s[1] = 0x00;
    s[511] = 0x34;
    EXPECT_EQ(BootSector::bootChecksum(s), 0x1234);
    EXPECT_TRUE(BootSector::parse(s).isExecutable());
    // 0xFFFF + 0x0002 = 0x10001, which wraps to 0x0001, so the sum is taken modulo 65536.
    s[0] = 0xFF;
    s[1] = 0xFF;
    s[2] = 0x00;
    s[3] = 0x02;
    s[511] = 0;
    EXPECT_EQ(BootSector::bootChecksum(s), 0x0001); // modulo 65536
}

TEST(BootSector, PresetValues)
{
    struct Case
    {
        DiskFormat format;
        int sectorsPerCluster, sectorsPerFAT, rootEntryCount, totalSectors, rootDirStart,
            rootDirSectors, firstDataSector, dataClusterCount, media, sectorsPerTrack, heads;
    };
    // Example ds_hd_18: the root start is 1 + 2 × 9 = 19. 224 entries × 32 / 512 = 14 sectors, so
    // data starts at 33. 2880 − 33 = 2847 single-sector clusters. ss_dd_9 gives (720 − 14) / 2 =
    // 353.
    const Case cases[] = {
        {DiskFormat::ss_dd_9, 2, 3, 112, 720, 7, 7, 14, 353, 0xF8, 9, 1},
        {DiskFormat::ds_dd_9, 2, 5, 112, 1440, 11, 7, 18, 711, 0xF9, 9, 2},
        {DiskFormat::ds_dd_10, 2, 5, 112, 1600, 11, 7, 18, 791, 0xF9, 10, 2},
        {DiskFormat::ds_dd_11, 2, 5, 112, 1760, 11, 7, 18, 871, 0xF9, 11, 2},
        {DiskFormat::ds_hd_18, 1, 9, 224, 2880, 19, 14, 33, 2847, 0xF0, 18, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.format));
        const BootSector b = BootSector::makeBlank(c.format, 0x123456);
        EXPECT_EQ(b.bytesPerSector, 512);
        EXPECT_EQ(b.reservedSectors, 1);
        EXPECT_EQ(b.fatCount, 2);
        EXPECT_EQ(b.sectorsPerCluster, c.sectorsPerCluster);
        EXPECT_EQ(b.sectorsPerFAT, c.sectorsPerFAT);
        EXPECT_EQ(b.rootEntryCount, c.rootEntryCount);
        EXPECT_EQ(b.totalSectors16, c.totalSectors);
        EXPECT_EQ(b.totalSectors(), c.totalSectors);
        // The boot sector's total must agree with the geometry table for the same format.
        EXPECT_EQ(b.totalSectors(), geometry(c.format).totalSectors());
        EXPECT_EQ(b.rootDirStartSector(), c.rootDirStart);
        EXPECT_EQ(b.rootDirSectors(), c.rootDirSectors);
        EXPECT_EQ(b.firstDataSector(), c.firstDataSector);
        EXPECT_EQ(b.dataClusterCount(), c.dataClusterCount);
        EXPECT_EQ(b.mediaDescriptor, c.media);
        EXPECT_EQ(b.sectorsPerTrack, c.sectorsPerTrack);
        EXPECT_EQ(b.numberOfHeads, c.heads);
        EXPECT_EQ(b.hiddenSectors, 0u);
        EXPECT_EQ(b.totalSectors32, 0u);
    }
}

TEST(BootSector, BlankSectorLayout)
{
    const BootSector b = BootSector::makeBlank(DiskFormat::ds_dd_9, 0xC0FFEE);
    ASSERT_EQ(b.rawData.size(), 512u);
    const Bytes head(b.rawData.begin(), b.rawData.begin() + 8);
    // Bytes 0-1 are a fixed two-byte start, byte 2 is zero, and the OEM text starts at byte 3.
    EXPECT_EQ(head, (Bytes{0x60, 0x1C, 0x00, 'F', 'L', 'O', 'P', 'P'}));
    // The serial is stored little-endian in bytes 8-10: 0xC0FFEE becomes EE FF C0, and
    // serialNumber reads it back.
    EXPECT_EQ(b.rawData[8], 0xEE);
    EXPECT_EQ(b.rawData[9], 0xFF);
    EXPECT_EQ(b.rawData[10], 0xC0);
    EXPECT_EQ(b.serialNumber(), 0xC0FFEEu);
    const Bytes fields(b.rawData.begin() + 11, b.rawData.begin() + 36);
    // Read little-endian: 512 bytes per sector, 2 per cluster, 1 reserved, 2 FATs, 112 root
    // entries (0x70), 1440 sectors (0x05A0), media 0xF9, 5 per FAT, 9 per track, 2 heads, then
    // zero hidden sectors and a zero 32-bit total.
    const Bytes expected{0x00, 0x02, 0x02, 0x01, 0x00, 0x02, 0x70, 0x00, 0xA0,
                         0x05, 0xF9, 0x05, 0x00, 0x09, 0x00, 0x02, 0,    0,
                         0,    0,    0,    0,    0,    0,    0};
    EXPECT_EQ(fields, expected);
    // Everything after the BPB up to the checksum word must be zero.
    for (std::size_t i = 36; i < 510; ++i)
        ASSERT_EQ(b.rawData[i], 0) << "byte " << i;
}

TEST(BootSector, BlankSectorsAreNeverExecutable)
{
    // Whatever the serial, the checksum word keeps the sum away from 0x1234, and is 0
    // whenever that already holds.
    for (DiskFormat format : allDiskFormats) {
        // A step of 0x1357 samples about 3400 serials spread over the full 24-bit range for each
        // format.
        for (std::uint32_t serial = 0; serial < 0x1000000; serial += 0x1357) {
            const BootSector b = BootSector::makeBlank(format, serial);
            ASSERT_FALSE(b.isExecutable()) << rawValue(format) << " serial " << serial;
            const std::uint16_t word = readUInt16BE(b.rawData, 510);
            Bytes withoutWord = b.rawData;
            withoutWord[510] = withoutWord[511] = 0;
            // The checksum word is only nonzero when it is needed, that is, when the sector would
            // sum to 0x1234 without it.
            if (BootSector::bootChecksum(withoutWord) != 0x1234) {
                ASSERT_EQ(word, 0);
            }
        }
    }
}

TEST(BootSector, ChecksumWordBreaksAnExecutableSum)
{
    // Find a serial whose sector would sum to exactly 0x1234 with a zero checksum word.
    const BootSector probe = BootSector::makeBlank(DiskFormat::ds_dd_9, 0);
    Bytes s = probe.rawData;
    s[510] = s[511] = 0;
    // The serial is 0 here, so this sum covers everything except the serial and the checksum word.
    const std::uint16_t sumWithoutSerial = BootSector::bootChecksum(s);
    // Bytes 8 and 9 form one word and byte 10 the high byte of the next; with byte 10 at 0 the
    // serial's low 16 bits add as the big-endian word (byte 8, byte 9).
    const std::uint16_t needed = static_cast<std::uint16_t>(0x1234 - sumWithoutSerial);
    // The word at bytes 8-9 is (byte 8 << 8) | byte 9, and byte 8 holds the serial's low byte. So
    // the needed word's high byte becomes the serial's low byte and its low byte becomes the
    // serial's second byte.
    const std::uint32_t serial = std::uint32_t(needed >> 8) | std::uint32_t(needed & 0xFF) << 8;
    const BootSector b = BootSector::makeBlank(DiskFormat::ds_dd_9, serial);
    Bytes withoutWord = b.rawData;
    withoutWord[510] = withoutWord[511] = 0;
    ASSERT_EQ(BootSector::bootChecksum(withoutWord), 0x1234);
    // Given a sector that would be executable, makeBlank must set a nonzero word that changes the
    // sum.
    EXPECT_NE(readUInt16BE(b.rawData, 510), 0);
    EXPECT_FALSE(b.isExecutable());
}

TEST(BootSector, OemTextKeepsItsHeadBeforeTheSerial)
{
    for (DiskFormat format : allDiskFormats) {
        // The OEM field spans bytes 3-10, so its last three bytes are the serial bytes 0x43, 0x42,
        // 0x41. The first five keep their text.
        const BootSector b = BootSector::makeBlank(format, 0x414243); // "CBA"
        EXPECT_EQ(b.oemName, "FLOPPCBA");
    }
}

TEST(BootSector, CustomGeometryParameters)
{
    struct Case
    {
        DiskGeometry geometry;
        int sectorsPerCluster, media, rootEntries, sectorsPerFAT;
    };
    // The cases show the rules the geometry drives. High-density media 0xF0 with 224 root entries
    // goes with single-sector clusters, while smaller disks get 2-sector clusters with 112
    // entries. The last two rows show the cluster size changing when the FAT would otherwise need
    // to grow too large.
    const Case cases[] = {
        {{80, 2, 17, 512}, 1, 0xF0, 224, 8},  // 2720 sectors: high density
        {{82, 2, 11, 512}, 2, 0xF9, 112, 3},  // 1804 sectors
        {{80, 1, 9, 512}, 2, 0xF8, 112, 2},   // single-sided
        {{80, 1, 18, 512}, 1, 0xF0, 224, 5},  // 18 sectors per track
        {{100, 2, 10, 512}, 2, 0xF9, 112, 3}, // exactly 2000 sectors
        {{1, 1, 2001, 512}, 1, 0xF0, 224, 6}, // 2001 sectors
        {{80, 2, 20, 512}, 1, 0xF0, 224, 10}, // 3167 clusters: more than 9 sectors hold
        {{90, 2, 27, 512}, 2, 0xF0, 224, 8},  // single sectors would make 4843 clusters
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.geometry.totalSectors());
        const BootSector b = BootSector::makeBlank(c.geometry, 0x010203);
        EXPECT_EQ(b.sectorsPerCluster, c.sectorsPerCluster);
        EXPECT_EQ(b.mediaDescriptor, c.media);
        EXPECT_EQ(b.rootEntryCount, c.rootEntries);
        EXPECT_EQ(b.sectorsPerFAT, c.sectorsPerFAT);
        EXPECT_EQ(b.bytesPerSector, c.geometry.bytesPerSector);
        EXPECT_EQ(b.totalSectors16, c.geometry.totalSectors());
        EXPECT_EQ(b.sectorsPerTrack, c.geometry.sectorsPerTrack);
        EXPECT_EQ(b.numberOfHeads, c.geometry.sides);
        EXPECT_EQ(b.reservedSectors, 1);
        EXPECT_EQ(b.fatCount, 2);
        EXPECT_EQ(b.serialNumber(), 0x010203u);
        EXPECT_FALSE(b.isExecutable());
    }
    // The sector stays 512 bytes whatever the geometry's sector size.
    const BootSector b = BootSector::makeBlank(DiskGeometry{80, 2, 9, 1024}, 0);
    EXPECT_EQ(b.rawData.size(), 512u);
    EXPECT_EQ(b.bytesPerSector, 1024);
}

// Bytes a FAT12 needs for the two reserved entries and one per cluster.
std::int64_t fatBytesFor(std::int64_t clusters)
{
    // Each 12-bit entry takes 1.5 bytes, rounded up. For example, 711 clusters need (713 × 3 + 1)
    // / 2 = 1070 bytes.
    return ((clusters + 2) * 3 + 1) / 2;
}

TEST(BootSector, EveryNewDiskGeometryGetsAFAT12ThatHoldsEveryClusterAndNoMore)
{
    // Tries every geometry within the floppy limits with 512-byte sectors.
    for (std::int64_t tracks = kFloppyTracks.low; tracks <= kFloppyTracks.high; ++tracks) {
        for (std::int64_t sides = kFloppySides.low; sides <= kFloppySides.high; ++sides) {
            for (std::int64_t spt = kFloppySectorsPerTrack.low; spt <= kFloppySectorsPerTrack.high;
                 ++spt) {
                const DiskGeometry g{tracks, sides, spt, 512};
                const BootSector b = BootSector::makeBlank(g, 0);
                const std::int64_t clusters = b.dataClusterCount();
                SCOPED_TRACE(std::to_string(tracks) + " x " + std::to_string(sides) + " x " +
                             std::to_string(spt));
                // The count stays below 4085, so the table remains 12-bit.
                ASSERT_LT(clusters, 4085); // FAT16 from there on
                ASSERT_GT(clusters, 0);
                ASSERT_LE(fatBytesFor(clusters), b.sectorsPerFAT * 512);
                // One sector less would not hold the clusters it leaves room for.
                BootSector smaller = b;
                smaller.sectorsPerFAT = std::uint16_t(b.sectorsPerFAT - 1);
                ASSERT_GT(fatBytesFor(smaller.dataClusterCount()), smaller.sectorsPerFAT * 512);
                // Less than one cluster of the data area is left over.
                ASSERT_LT(b.totalSectors() - b.firstSectorOfCluster(clusters + 2),
                          b.sectorsPerCluster);
            }
        }
    }
}

TEST(BootSector, RandomSerialsFitTwentyFourBits)
{
    // 33 draws must all fit 24 bits, and at least one must differ from the first, so a constant
    // result fails.
    bool differ = false;
    const std::uint32_t first = BootSector::randomSerial();
    for (int i = 0; i < 32; ++i) {
        const std::uint32_t serial = BootSector::randomSerial();
        EXPECT_LE(serial, 0xFFFFFFu);
        differ = differ || serial != first;
    }
    EXPECT_TRUE(differ);
}
