/*
 * Formats in-memory test images with GEMDOSFilesystem::format and checks the result sector by
 * sector. For each preset it checks the boot sector's FAT, root and data extents against a
 * hand-computed table and checks the order of image writes. Further tests cover how volume labels
 * are converted and stored, the limits of custom geometries, the erasing of old contents, the
 * refusal of impossible geometries before any write, and stopping at the first failed write.
 * TestDiskImage logs the sector number of each write, so write order is compared as a list built
 * with range.
 */
#include "gemdos/gemdoserror.h"
#include "gemdos/gemdosfilesystem.h"
#include "image/diskimageerror.h"
#include "support/sampleimages.h"
#include "support/testdisk.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// Returns first..last inclusive, so range(0, 100) has 101 entries; the result is empty when first
// > last.
std::vector<std::int64_t> range(std::int64_t first, std::int64_t last)
{
    std::vector<std::int64_t> r;
    for (std::int64_t n = first; n <= last; ++n)
        r.push_back(n);
    return r;
}

// Expected sector extents of one preset, each bound inclusive, plus its FAT media byte, data
// cluster count and cluster size.
struct Layout
{
    DiskFormat format;
    std::int64_t fat0Last;
    std::int64_t fat1First;
    std::int64_t fat1Last;
    std::int64_t rootFirst;
    std::int64_t rootLast;
    std::int64_t dataFirst;
    std::int64_t dataLast;
    std::uint8_t media;
    std::int64_t clusters;
    std::int64_t clusterBytes;
};

// In the ss_dd_9 row the FATs are sectors 1–3 and 4–6 and the root is 7–13. Data is 14–719, which
// is 706 sectors; at two sectors per 1024-byte cluster that gives 353 clusters. ds_hd_18 uses one
// 512-byte sector per cluster, so its data sectors 33–2879 give 2847 clusters.
const Layout kLayouts[] = {
    {DiskFormat::ss_dd_9, 3, 4, 6, 7, 13, 14, 719, 0xF8, 353, 1024},
    {DiskFormat::ds_dd_9, 5, 6, 10, 11, 17, 18, 1439, 0xF9, 711, 1024},
    {DiskFormat::ds_dd_10, 5, 6, 10, 11, 17, 18, 1599, 0xF9, 791, 1024},
    {DiskFormat::ds_dd_11, 5, 6, 10, 11, 17, 18, 1759, 0xF9, 871, 1024},
    {DiskFormat::ds_hd_18, 9, 10, 18, 19, 32, 33, 2879, 0xF0, 2847, 512},
};

// Also true for an empty buffer.
bool allZero(const Bytes &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

TEST(GEMDOSFormat, PresetsGetTheirLayoutWithEverySectorWrittenOnceInOrder)
{
    for (const Layout &l : kLayouts) {
        SCOPED_TRACE(rawValue(l.format));
        auto image = std::make_shared<TestDiskImage>(geometry(l.format));
        const auto fs = GEMDOSFilesystem::format(image, l.format, "");
        // The format must write every sector from 0 to the last exactly once, in ascending order,
        // so a skipped or repeated sector shows up here.
        EXPECT_EQ(image->writes(), range(0, l.dataLast));

        const BootSector &b = fs->bootSector();
        EXPECT_EQ(b.fatStartSector(), 1);
        // The FAT starts at sector 1, so sectorsPerFAT equals fat0Last, e.g. 3 for ss_dd_9.
        EXPECT_EQ(b.fatStartSector() + b.sectorsPerFAT - 1, l.fat0Last);
        EXPECT_EQ(b.fatStartSector() + b.sectorsPerFAT, l.fat1First);
        EXPECT_EQ(b.rootDirStartSector(), l.rootFirst);
        EXPECT_EQ(b.firstDataSector(), l.dataFirst);
        EXPECT_EQ(b.totalSectors() - 1, l.dataLast);
        EXPECT_EQ(b.dataClusterCount(), l.clusters);
        // A fresh disk has every data cluster free, e.g. 711 × 1024 bytes for ds_dd_9.
        EXPECT_EQ(fs->freeSpace(), l.clusters * l.clusterBytes);
        EXPECT_FALSE(b.isExecutable());
        // Bytes 3 to 7 of the boot sector must hold this text.
        EXPECT_EQ(std::string(b.rawData.begin() + 3, b.rawData.begin() + 8), "FLOPP");

        // Both FAT copies are compared with one buffer of sectorsPerFAT × 512 bytes. The media
        // byte and two 0xFF bytes fill the two reserved FAT12 entries, and every cluster entry
        // after them is zero, meaning free.
        Bytes expectedFAT(std::size_t(l.fat0Last * 512), 0);
        expectedFAT[0] = l.media;
        expectedFAT[1] = expectedFAT[2] = 0xFF;
        EXPECT_EQ(storedFATCopy(*image, b, 0), expectedFAT);
        EXPECT_EQ(storedFATCopy(*image, b, 1), expectedFAT);
        // ASSERT stops at the first nonzero sector and names it, instead of reporting thousands of
        // sectors.
        for (std::int64_t s = l.rootFirst; s <= l.dataLast; ++s)
            ASSERT_TRUE(allZero(image->readSector(s))) << s;
        EXPECT_TRUE(fs->listRootDirectory().empty());
    }
}

TEST(GEMDOSFormat, NewDisksGetDifferentSerialNumbers)
{
    std::set<std::uint32_t> serials;
    for (int i = 0; i < 4; ++i)
        serials.insert(formattedDisk(DiskFormat::ds_dd_9).fs->bootSector().serialNumber());
    EXPECT_GT(serials.size(), 1u);
}

TEST(GEMDOSFormat, VolumeLabelIsStoredInTheAtariCharacterSet)
{
    const struct
    {
        const char *name;
        const char *stored; // 11 bytes, or empty for no label
    } cases[] = {
        {"My Disk", "MY DISK    "},
        {"fourteen chars", "FOURTEEN CH"},
        {"über", "\x9a"
                 "BER       "},
        {"a€b.c*d", "AB.C*D     "},
        {"", ""},
        {"€€", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto image = std::make_shared<TestDiskImage>(geometry(DiskFormat::ds_dd_9));
        const auto fs = GEMDOSFilesystem::format(image, DiskFormat::ds_dd_9, c.name);
        // Sector 11 is the first root-directory sector of ds_dd_9 (see kLayouts), where the label
        // entry goes.
        const Bytes root = image->readSector(11);
        EXPECT_TRUE(fs->listRootDirectory().empty());
        // When nothing of the name survives conversion, as for "" and "€€", no label entry is
        // written and each sector is written just once.
        if (*c.stored == 0) {
            EXPECT_TRUE(allZero(root));
            EXPECT_EQ(image->writes(), range(0, 1439));
            continue;
        }
        // Names are upper-cased, padded with spaces to 11 bytes and cut after 11 characters.
        // Characters outside the Atari set are dropped, e.g. "a€b.c*d" becomes "AB.C*D", with the
        // dot kept as an ordinary character.
        EXPECT_EQ(std::string(root.begin(), root.begin() + 11), c.stored);
        EXPECT_EQ(root[11], 0x08);
        // Bytes 22–25 are not checked; bytes 12–21 and everything from 26 on must be zero.
        EXPECT_TRUE(allZero(Bytes(root.begin() + 12, root.begin() + 22)));
        EXPECT_TRUE(allZero(Bytes(root.begin() + 26, root.end())));
        // The label's sector is written a second time; everything else once, in order.
        std::vector<std::int64_t> expected = range(0, 17);
        expected.push_back(11);
        const auto data = range(18, 1439);
        expected.insert(expected.end(), data.begin(), data.end());
        EXPECT_EQ(image->writes(), expected);
    }
}

TEST(GEMDOSFormat, CustomGeometriesUseTheirOwnParameters)
{
    TestDisk single = formattedDisk(DiskGeometry{80, 1, 9, 512});
    const BootSector &s = single.fs->bootSector();
    // An 80×1×9 disk has 720 sectors like ss_dd_9, yet gets 5 FAT sectors instead of 3. So its
    // root starts at 11 and data at 18; only the media byte matches the preset.
    EXPECT_EQ(s.sectorsPerFAT, 5);
    EXPECT_EQ(s.rootDirStartSector(), 11);
    EXPECT_EQ(s.firstDataSector(), 18);
    EXPECT_EQ(s.mediaDescriptor, 0xF8);

    // 4860 sectors with a 9-sector table: clusters above 3071 cannot be addressed.
    TestDisk big = formattedDisk(DiskGeometry{90, 2, 27, 512});
    // 90 × 2 × 27 = 4860 sectors, one per cluster.
    EXPECT_EQ(big.fs->bootSector().sectorsPerCluster, 1);
    // Only cluster numbers 2..3071 can be used: 3070 clusters of 512 bytes, fewer than the data
    // sectors.
    EXPECT_EQ(big.fs->freeSpace(), 3070 * 512);
    const GEMDOSEntry all = big.fs->writeFile("ALL", Bytes(3070 * 512, 1), 0);
    const auto chain = big.fs->fat().clusterChain(all.startCluster);
    EXPECT_EQ(chain.size(), 3070u);
    // The chain ends at the highest addressable cluster, so the whole usable range was handed out.
    EXPECT_EQ(chain.back(), 3071);
    EXPECT_THROW(big.fs->writeFile("MORE", Bytes(1, 1), 0), GEMDOSError);
    // Remounting rereads the filesystem from the image, so the read checks what was stored.
    big.remount();
    EXPECT_EQ(big.fs->readFile(big.fs->listRootDirectory().at(0)), Bytes(3070 * 512, 1));
}

TEST(GEMDOSFormat, OldContentsAreErased)
{
    // Every sector starts out holding a nonzero pattern, so leftover bytes would show.
    auto image = std::make_shared<TestDiskImage>(geometry(DiskFormat::ds_dd_9),
                                                 patternBytes(1440 * 512, 3));
    const auto fs = GEMDOSFilesystem::format(image, DiskFormat::ds_dd_9, "");
    // From sector 11 (the ds_dd_9 root) on, every sector must read back as zero.
    for (std::int64_t s = 11; s < 1440; ++s)
        ASSERT_TRUE(allZero(image->readSector(s))) << s;
    EXPECT_EQ(fs->freeSpace(), 711 * 1024);
}

TEST(GEMDOSFormat, UnformattableGeometriesAreRefusedBeforeWriting)
{
    // The cases are: sectors of 256 bytes; one 9-sector track, too small to hold two FATs and a
    // root; 90 × 2 × 400 = 72000 sectors, above 65535; a request for 1440 sectors on a 720-sector
    // image; and an all-zero geometry.
    const struct
    {
        const char *what;
        DiskGeometry image;
        DiskGeometry requested;
    } cases[] = {
        {"256-byte sectors", {80, 2, 9, 256}, {80, 2, 9, 256}},
        {"too small for FAT and root", {1, 1, 9, 512}, {1, 1, 9, 512}},
        {"more sectors than 16 bits hold", {90, 2, 400, 512}, {90, 2, 400, 512}},
        {"image smaller than the geometry", {80, 1, 9, 512}, {80, 2, 9, 512}},
        {"empty geometry", {80, 1, 9, 512}, {0, 0, 0, 512}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto image = std::make_shared<TestDiskImage>(c.image);
        try {
            // Must throw DiskImageError of kind invalidFormat. A normal return reaches
            // ADD_FAILURE, and any other exception type escapes and fails the test.
            GEMDOSFilesystem::format(image, c.requested, "X");
            ADD_FAILURE() << "formatted";
        } catch (const DiskImageError &e) {
            EXPECT_EQ(e.kind(), DiskImageError::Kind::invalidFormat);
        }
        // Checks must come before the first write, so a refused format leaves the image untouched.
        EXPECT_TRUE(image->writes().empty());
    }
    auto small = std::make_shared<TestDiskImage>(geometry(DiskFormat::ss_dd_9));
    // A preset is also refused when its 2880 sectors exceed the 720-sector image.
    EXPECT_THROW(GEMDOSFilesystem::format(small, DiskFormat::ds_hd_18, ""), DiskImageError);
    EXPECT_TRUE(small->writes().empty());
}

TEST(GEMDOSFormat, ImageErrorStopsTheFormat)
{
    auto image = std::make_shared<TestDiskImage>(geometry(DiskFormat::ds_dd_9));
    // Writes to sector 100 throw.
    image->failWritesTo({100});
    EXPECT_THROW(GEMDOSFilesystem::format(image, DiskFormat::ds_dd_9, ""), DiskImageError);
    // The failed write to sector 100 is still in the log, and nothing comes after it: the format
    // stops at the first error.
    EXPECT_EQ(image->writes(), range(0, 100));
}

} // namespace
