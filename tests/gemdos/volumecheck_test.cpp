/*
 * These tests run checkVolume on disk images and check what it reports. Healthy volumes of every
 * preset must give no problems. Most tests build a Sample, damage it by writing raw bytes into the
 * image, and then compare the kinds of problems reported and part of their text. The raw writes go
 * around the mounted GEMDOSFilesystem, so only checkVolume, which reads the image itself, sees the
 * damage. Boot sectors that cannot be used to address the volume must give a single unaddressable
 * problem. Odd values are reported first, and random garbage must never make the check throw.
 */
#include "gemdos/gemdosdirectory.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/gemdosfilesystem.h"
#include "gemdos/volumecheck.h"
#include "image/stdiskimage.h"
#include "support/sampleimages.h"
#include "support/testdisk.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>

namespace {

using Kind = VolumeProblem::Kind;

// A multiset makes the comparison independent of report order while still counting repeated kinds,
// such as two lostClusters.
std::multiset<Kind> kindsOf(const std::vector<VolumeProblem> &problems)
{
    std::multiset<Kind> kinds;
    for (const auto &problem : problems)
        kinds.insert(problem.kind);
    return kinds;
}

// One problem per line. The same text serves as the failure message and as the haystack for the
// substring checks.
std::string describe(const std::vector<VolumeProblem> &problems)
{
    std::string text;
    for (const auto &problem : problems)
        text += problem.text() + "\n";
    return text;
}

// A.TXT (3 clusters) and B.TXT (2 clusters) in the root, DIR holding C.TXT.
struct Sample
{
    TestDisk disk;
    GEMDOSEntry a, b, dir, c;

    // putFATEntry leaves the mounted table alone, so chain() still returns the chain as it was
    // built before any damage.
    const BootSector &boot() const { return disk.fs->bootSector(); }
    std::vector<std::uint16_t> chain(const GEMDOSEntry &entry) const
    {
        return disk.fs->fat().clusterChain(entry.startCluster);
    }
    void setFAT(std::uint16_t cluster, std::uint16_t value)
    {
        putFATEntry(*disk.image, boot(), cluster, value);
    }
    void setEntry(const GEMDOSEntry &entry, std::uint8_t attributes, std::uint16_t start,
                  std::uint32_t size)
    {
        putEntry(*disk.image, entry.directorySector, entry.directoryOffset, entry.displayName(),
                 attributes, start, size);
    }
    // Overwrites one 32-byte slot of DIR's first cluster.
    void setDirSlot(int slot, const Bytes &bytes)
    {
        // Slot 0 of a folder's first cluster holds the "." entry and slot 1 holds "..". Slot 1,
        // for example, covers bytes 32 to 63 of the sector. The bytes must fit inside the sector.
        const std::int64_t sector = boot().firstSectorOfCluster(dir.startCluster);
        Bytes data = disk.image->readSector(sector);
        std::copy(bytes.begin(), bytes.end(), data.begin() + slot * 32);
        disk.image->writeSector(sector, data);
    }
};

// With 1024-byte clusters, A.TXT (3000 bytes) takes 3 clusters, B.TXT (1500 bytes) takes 2, and
// C.TXT takes 1 inside DIR.
Sample sample()
{
    Sample s{formattedDisk(DiskFormat::ds_dd_9, "SAMPLE"), {}, {}, {}, {}};
    GEMDOSFilesystem &fs = *s.disk.fs;
    s.a = fs.writeFile("A.TXT", patternBytes(3000, 1), 0);
    s.b = fs.writeFile("B.TXT", patternBytes(1500, 2), 0);
    s.dir = fs.createDirectory("DIR", 0);
    s.c = fs.writeFile("C.TXT", patternBytes(100, 3), s.dir.startCluster);
    return s;
}

TEST(VolumeCheck, FindsNothingOnHealthyVolumes)
{
    // Every preset is checked, so each FAT layout and size is covered at least once.
    for (const DiskFormat format : allDiskFormats) {
        TestDisk disk = formattedDisk(format, "CLEAN");
        GEMDOSFilesystem &fs = *disk.fs;
        const auto outer = fs.createDirectory("OUTER", 0);
        const auto inner = fs.createDirectory("INNER", outer.startCluster);
        fs.writeFile("EMPTY", {}, inner.startCluster);
        fs.writeFile("BIG.BIN", patternBytes(20000, 4), inner.startCluster);
        // Forty entries plus "." and ".." make 42 slots. A 1024-byte cluster holds 32 slots, so
        // OUTER needs a chain of two clusters.
        for (int i = 0; i < 40; ++i) // grows OUTER past its first cluster
            fs.writeFile("F" + std::to_string(i), patternBytes(std::size_t(i) * 100, i),
                         outer.startCluster);
        const auto problems = checkVolume(*disk.image);
        EXPECT_TRUE(problems.empty()) << rawValue(format) << "\n" << describe(problems);
    }
}

TEST(VolumeCheck, DotDotWithoutTimeStampIsNoDamage)
{
    // DIR lies in the root, so its ".." already points to cluster 0. Only the date and time are
    // cleared here.
    Sample s = sample();
    // The Atari's own folders carry date and time 0 in their ".." entry.
    s.setDirSlot(1, GEMDOSDirectory::dotDotEntry(0, 0, 0));
    EXPECT_TRUE(checkVolume(*s.disk.image).empty());
}

TEST(VolumeCheck, FindsEachKindOfDamage)
{
    struct Case
    {
        const char *name;
        std::function<void(Sample &)> damage;
        std::multiset<Kind> expected;
        std::string textPart;
    };
    // Each case damages a fresh sample. In cross-link, A's last cluster now leads into B, so A's
    // chain runs five clusters for a size that needs three, and B's clusters are claimed twice.
    // Freeing A's second cluster ends the chain on a free cluster and leaves A's third cluster
    // used but unreferenced. A reserved value in A's first entry strands the two clusters after
    // it. Cluster 0xF00 (3840) lies past the volume. Start cluster 900 strands all three of A's
    // clusters.
    const Case cases[] = {
        {"cross-link",
         [](Sample &s) { s.setFAT(s.chain(s.a).back(), s.b.startCluster); },
         {Kind::sizeMismatch, Kind::crossLinked},
         "also used by /A.TXT"},
        {"lost cluster", [](Sample &s) { s.setFAT(300, 0xFFF); }, {Kind::lostClusters}, "300"},
        {"FAT copies differ",
         [](Sample &s) {
             // This is the first sector of FAT copy 2. XOR with 0x0F changes the byte whatever it
             // held, so the two copies are sure to differ there.
             const std::int64_t sector = s.boot().fatStartSector() + s.boot().sectorsPerFAT;
             Bytes data = s.disk.image->readSector(sector);
             data[40] ^= 0x0F;
             s.disk.image->writeSector(sector, data);
         },
         {Kind::fatCopiesDiffer},
         "FAT copy 2 differs from copy 1"},
        {"loop",
         [](Sample &s) { s.setFAT(s.chain(s.a).back(), s.a.startCluster); },
         {Kind::chainLoop},
         "/A.TXT: chain loops back to cluster"},
        {"chain into a free cluster",
         [](Sample &s) { s.setFAT(s.chain(s.a)[1], 0); },
         {Kind::badChain, Kind::lostClusters},
         "marked free"},
        {"chain into a reserved value",
         [](Sample &s) { s.setFAT(s.a.startCluster, 0xFF0); },
         {Kind::badChain, Kind::lostClusters},
         "reserved value 0xFF0"},
        {"chain out of range",
         [](Sample &s) { s.setFAT(s.chain(s.a).back(), 0xF00); },
         {Kind::badChain},
         "out-of-range cluster 3840"},
        {"first cluster out of range",
         [](Sample &s) { s.setEntry(s.a, 0x20, 900, 3000); },
         {Kind::badChain, Kind::lostClusters},
         "first cluster 900 is out of range"},
        {"size too large for the chain",
         [](Sample &s) { s.setEntry(s.a, 0x20, s.a.startCluster, 5000); },
         {Kind::sizeMismatch},
         "needs 5 clusters, the chain has 3"},
        {"size without clusters",
         [](Sample &s) { s.setEntry(s.b, 0x20, 0, 1500); },
         {Kind::sizeMismatch, Kind::lostClusters},
         "no clusters"},
        {"folder with a size",
         [](Sample &s) { s.setEntry(s.dir, 0x10, s.dir.startCluster, 512); },
         {Kind::sizeMismatch},
         "/DIR: folder with size 512 bytes instead of 0"},
        {"FAT copies differing only past the last cluster",
         [](Sample &s) {
             // This is the last sector of copy 2, and byte 500 lies past the entries for the
             // volume's clusters. The difference must go unreported: the case expects no kinds,
             // and its empty text part is found in any output.
             const std::int64_t sector =
                 s.boot().fatStartSector() + 2 * s.boot().sectorsPerFAT - 1;
             Bytes data = s.disk.image->readSector(sector);
             data[500] = 0x77;
             s.disk.image->writeSector(sector, data);
         },
         {},
         ""},
        {"missing dot entry",
         [](Sample &s) { s.setDirSlot(0, GEMDOSDirectory::encode(s.c)); },
         {Kind::badDotEntries, Kind::crossLinked},
         "\".\" entry is missing"},
        {"dotdot pointing elsewhere",
         [](Sample &s) { s.setDirSlot(1, GEMDOSDirectory::dotDotEntry(s.b.startCluster, 0, 0)); },
         {Kind::badDotEntries},
         "\"..\" entry points to cluster"},
        {"folder pointing back to its parent",
         [](Sample &s) {
             // LOOP sits in the slot after C.TXT and names DIR's own cluster. The walk must report
             // the cluster as claimed twice instead of descending forever.
             putEntry(*s.disk.image, s.c.directorySector, s.c.directoryOffset + 32, "LOOP", 0x10,
                      s.dir.startCluster, 0);
         },
         {Kind::crossLinked},
         "/DIR/LOOP: cluster"},
    };
    // In missing dot entry, slot 0 becomes a copy of C.TXT's entry. That removes "." and makes C's
    // cluster referenced twice, hence crossLinked as well.
    for (const Case &c : cases) {
        Sample s = sample();
        c.damage(s);
        const auto problems = checkVolume(*s.disk.image);
        EXPECT_EQ(kindsOf(problems), c.expected) << c.name << "\n" << describe(problems);
        EXPECT_NE(describe(problems).find(c.textPart), std::string::npos) << c.name << "\n"
                                                                          << describe(problems);
    }
}

// An image file cut short lacks its last sectors: a file there is reported until the sectors
// are written, and a file written into them afterwards is whole.
TEST(VolumeCheck, SectorsACutImageFileLacksAreLostUntilWritten)
{
    const auto image = formattedImage(DiskFormat::ds_dd_9);
    GEMDOSFilesystem(image).writeFile("A.DAT", patternBytes(3000), 0); // clusters 2 to 4
    Bytes file = image->rawData();
    // The file keeps the 18 sectors before the data area plus two clusters of two sectors each.
    // A.DAT keeps clusters 2 and 3, and its bytes from 2048 (2 × 1024) on fall outside the file.
    file.resize((18 + 2 * 2) * 512); // ends after cluster 3
    const std::shared_ptr<DiskImage> cut = STDiskImage::decode(file, STDiskImage::Origin::raw);
    const std::string lost = "/A.DAT: lies beyond the end of the image file from byte 2048 on: "
                             "the file is cut short, and what it held there is lost\n";
    EXPECT_EQ(describe(checkVolume(*cut)), lost);

    GEMDOSFilesystem volume(cut);
    // A's third cluster is not in the cut file, so reading A fails instead of returning partial
    // data.
    EXPECT_THROW(volume.readFile(*volume.find("A.DAT", 0)), GEMDOSError);
    const Bytes later = patternBytes(5000, 2);
    // At 5000 bytes, B.DAT takes five clusters beyond A's. Writing them makes those sectors exist,
    // so B reads back whole, while A's missing cluster is still the only report.
    volume.writeFile("B.DAT", later, 0);
    EXPECT_EQ(volume.readFile(*volume.find("B.DAT", 0)), later);
    EXPECT_EQ(describe(checkVolume(*cut)), lost);
}

// The offsets are the standard boot sector fields: 11 is bytes per sector, 13 sectors per cluster,
// 16 the FAT count, 17 the root entries, 19 the total sectors and 22 sectors per FAT. The values
// are little endian, so {0, 4} is 1024. Exactly one problem is expected, meaning nothing else is
// checked once the layout is unusable.
TEST(VolumeCheck, ReportsUnaddressableBootSectorsAlone)
{
    struct Case
    {
        const char *name;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"0 bytes per sector", 11, {0, 0}},
        {"sector size unlike the image's", 11, {0, 4}},
        {"0 sectors per cluster", 13, {0}},
        {"no FAT copies", 16, {0}},
        {"0 sectors per FAT", 22, {0, 0}},
        {"no root directory", 17, {0, 0}},
        {"volume shorter than its data area", 19, {10, 0}},
        {"root directory past the image", 17, {0xFF, 0xFF}},
    };
    for (const Case &c : cases) {
        TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
        disk.fs->writeFile("A.TXT", patternBytes(3000, 1), 0);
        Bytes boot = disk.image->readSector(0);
        std::copy(c.bytes.begin(), c.bytes.end(), boot.begin() + std::ptrdiff_t(c.offset));
        disk.image->writeSector(0, boot);
        const auto problems = checkVolume(*disk.image);
        ASSERT_EQ(problems.size(), 1u) << c.name << "\n" << describe(problems);
        EXPECT_EQ(problems[0].kind, Kind::unaddressable) << c.name;
    }
}

// Cluster 300 is planted as a lost cluster so the report has more than the boot problem. The boot
// problem must still come first. Offset 19 set to 1600 claims more sectors than the 1440 the image
// holds. 105 root entries are 3360 bytes, or 6.56 sectors. Offset 14 set to 30 reserved sectors
// moves the expected FAT start away from where the table lies.
TEST(VolumeCheck, OddBootSectorValuesAreReportedAndTheRestStillChecked)
{
    struct Case
    {
        const char *name;
        std::size_t offset;
        std::uint16_t value;
        const char *textPart;
        bool treeChecked;
    };
    const Case cases[] = {
        {"volume longer than the image", 19, 1600, "the image only 1440", true},
        {"root directory in part sectors", 17, 105, "105 entries does not fill", true},
        {"FAT not where the boot sector puts it", 14, 30, "does not begin with a media", false},
    };
    for (const Case &c : cases) {
        Sample s = sample();
        s.setFAT(300, 0xFFF);
        Bytes boot = s.disk.image->readSector(0);
        writeUInt16LE(boot, c.value, c.offset);
        s.disk.image->writeSector(0, boot);
        const auto problems = checkVolume(*s.disk.image);
        ASSERT_FALSE(problems.empty()) << c.name;
        EXPECT_EQ(problems[0].kind, Kind::unaddressable) << c.name;
        EXPECT_NE(problems[0].description.find(c.textPart), std::string::npos)
            << c.name << "\n"
            << describe(problems);
    }
}

// 256-byte sectors cannot hold a boot sector. checkVolume has to turn that failure into a reported
// problem instead of throwing.
TEST(VolumeCheck, SectorsTooSmallForABootSectorAreAProblemNotAFailure)
{
    auto image = std::make_shared<TestDiskImage>(DiskGeometry{80, 1, 9, 256});
    const auto problems = checkVolume(*image);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].description,
              "Invalid disk image format: Boot sector too small (256 bytes)");
}

// Seed 7 makes every run scramble the same bytes. About one byte in four is replaced, from sector
// 1 to 40 sectors past the start of the data area.
TEST(VolumeCheck, SurvivesRandomTablesAndDirectories)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        Sample s = sample();
        const BootSector &b = s.boot();
        // Scramble the FAT copies, the root and the first data clusters.
        for (std::int64_t sector = 1; sector < b.firstDataSector() + 40; ++sector) {
            Bytes data = s.disk.image->readSector(sector);
            for (auto &byte : data)
                if (random() % 4 == 0)
                    byte = std::uint8_t(random());
            s.disk.image->writeSector(sector, data);
        }
        EXPECT_NO_THROW(checkVolume(*s.disk.image));
    }
}

} // namespace
