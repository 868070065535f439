/*
 * Tests the loading of AHD hard-disk files. ahdFile builds a synthetic disk whose root sector's
 * primary slot points at one partition, with that partition's boot sector at its start. The
 * fixture writes the bytes into a TempFolder under a chosen name and opens them with
 * loadDiskImage. The tests check the geometry taken from the boot sector, the order in which
 * refusals are reported, the 512 MiB cap, saving as a raw dump, and reading only the partition out
 * of a large sparse file.
 */
#include "image/diskimagefiles.h"
#include "image/stdiskimage.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"
#include "testsupport.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The defaults describe 2880 sectors of 512 bytes, 18 per track on 2 sides, starting at sector 1:
// 2880 / (18 * 2) gives 80 tracks.
struct Partition
{
    const char *id = "BGM";
    std::uint32_t start = 1;
    std::uint32_t size = 2880;
    std::uint16_t bytesPerSector = 512;
    std::uint16_t sectorsPerTrack = 18;
    std::uint16_t sides = 2;
};

// Stores the most significant byte first. For example, 2880 (0xB40) becomes 00 00 0B 40.
void writeUInt32BE(Bytes &data, std::uint32_t value, std::size_t offset)
{
    for (int i = 0; i < 4; ++i)
        data[offset + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

// A root sector whose primary slot describes p, and the partition's sectors after it.
Bytes ahdFile(const Partition &p, std::size_t fileSize)
{
    Bytes file(fileSize);
    // The root sector stays zero. Every later byte mixes its sector number with its offset (byte
    // 513 gives 1 + 7 = 8), so a slice taken at the wrong offset fails the comparisons.
    for (std::size_t i = 512; i < file.size(); ++i)
        file[i] = std::uint8_t(i / 512 + i % 253);
    // The slot spans bytes 454 to 465: a flag byte, a 3-byte id, then big-endian start and size. A
    // file shorter than that, such as the empty case, gets no slot.
    if (file.size() >= 466) {
        file[454] = 0x01;
        std::memcpy(&file[455], p.id, 3);
        writeUInt32BE(file, p.start, 458);
        writeUInt32BE(file, p.size, 462);
    }
    const std::size_t boot = std::size_t(p.start) * 512;
    // The boot fields are written little-endian at 11, 24 and 26, and only when the whole boot
    // sector fits. This is how the "no boot sector" cases leave it out.
    if (file.size() >= boot + 512) {
        writeUInt16LE(file, p.bytesPerSector, boot + 11);
        writeUInt16LE(file, p.sectorsPerTrack, boot + 24);
        writeUInt16LE(file, p.sides, boot + 26);
    }
    return file;
}

// Covers the sectors before the partition plus the partition itself. With the defaults this is (1
// + 2880) * 512 = 1475072 bytes.
std::size_t wholeFile(const Partition &p)
{
    return (std::size_t(p.start) + p.size) * 512;
}

class AhdFiles : public ::testing::Test
{
protected:
    std::unique_ptr<DiskImage> load(const Bytes &content, const std::string &name = "hd.ahd")
    {
        writeFileBytes(folder / name, content);
        return loadDiskImage(folder / name);
    }

    TempFolder folder;
};

} // namespace

TEST_F(AhdFiles, TheFirstPartitionOpens)
{
    struct Case
    {
        const char *name;
        Partition partition;
        DiskGeometry geometry;
    };
    // Slot sizes count 512-byte units, so the default partition holds 1474560 bytes. Tracks come
    // from those bytes: with 2048-byte sectors, 1474560 / (2048 * 36) = 20; with 128-byte sectors,
    // 100 * 512 / (128 * 17) = 23.5, which becomes 23. A zero track field gives one sector per
    // track, and the 16384-byte case expects the 512-byte floppy layout.
    const Case cases[] = {
        {"BGM floppy layout", {}, {80, 2, 18, 512}},
        {"GEM floppy layout", {"GEM"}, {80, 2, 18, 512}},
        {"partial last track", {"GEM", 3, 2881}, {80, 2, 18, 512}},
        {"no sectors per track", {"BGM", 1, 2880, 512, 0, 2}, {2880, 1, 1, 512}},
        {"no sides", {"BGM", 1, 2880, 512, 18, 0}, {2880, 1, 1, 512}},
        {"2048-byte sectors", {"BGM", 1, 2880, 2048, 18, 2}, {20, 2, 18, 2048}},
        {"8192-byte sectors", {"BGM", 1, 2880, 8192, 1, 1}, {180, 1, 1, 8192}},
        {"16384-byte sectors", {"BGM", 1, 2880, 16384, 18, 2}, {80, 2, 18, 512}},
        // Other sector sizes: tracks counted from the bytes taken, never past them.
        {"1024-byte sectors", {"BGM", 1, 2880, 1024, 9, 2}, {80, 2, 9, 1024}},
        {"256-byte sectors", {"BGM", 1, 2880, 256, 18, 2}, {160, 2, 18, 256}},
        {"128-byte sectors", {"BGM", 2, 100, 128, 17, 1}, {23, 1, 17, 128}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One extra kilobyte after the partition must be tolerated and left out of the image.
        const Bytes file = ahdFile(c.partition, wholeFile(c.partition) + 1024);
        for (const char *name : {"hd.ahd", "HD.AHD"}) {
            const auto image = load(file, name);
            EXPECT_EQ(image->geometry(), c.geometry);
            EXPECT_EQ(image->formatName(), "AHD Hard Disk Partition");
            EXPECT_TRUE(image->isHardDiskPartition());
            EXPECT_EQ(image->sourcePath(), folder / name);
            EXPECT_FALSE(image->isModified());
            const auto begin = file.begin() + std::ptrdiff_t(c.partition.start * 512);
            // The container is exactly size * 512 bytes from the start sector, even where the
            // geometry covers less, as in the partial last track case.
            EXPECT_EQ(image->containerBytes(), Bytes(begin, begin + c.partition.size * 512));
            // For the floppy layout the last sector is 80 * 2 * 18 - 1 = 2879, which is read at
            // 2879 * 512 bytes past the partition start.
            const std::int64_t last = c.geometry.totalSectors() - 1;
            const auto lastBegin = begin + std::ptrdiff_t(last * c.geometry.bytesPerSector);
            EXPECT_EQ(image->readSector(last),
                      Bytes(lastBegin, lastBegin + c.geometry.bytesPerSector));
        }
    }
}

TEST_F(AhdFiles, RefusalsComeInTheirOrder)
{
    struct Case
    {
        const char *name;
        Partition partition;
        std::size_t fileSize;
        std::string text;
    };
    const std::string noPartition = "No GEM or BGM partition found in AHD primary slot. ID: '";
    // Each case passes every earlier check and fails one. The NUL id with start and size 0 reports
    // the id, not the entries. Start 0 in a 512-byte file reports the entries before any size
    // problem. For "less than a track", 20 * 512 = 10240 bytes is below 18 * 2 * 512 = 18432.
    const Case cases[] = {
        {"shorter than a sector", {}, 511, "AHD file is too small"},
        {"empty", {}, 0, "AHD file is too small"},
        {"NUL identifier", {"\0\0\0", 0, 0}, 512, noPartition + "'"},
        {"other identifier", {"XGM"}, 2881 * 512, noPartition + "XGM'"},
        {"lower case", {"gem"}, 2881 * 512, noPartition + "gem'"},
        {"trimmed identifier", {" GE"}, 2881 * 512, noPartition + "GE'"},
        {"start 0 before sizes",
         {"GEM", 0, 2880},
         512,
         "Invalid partition table entries in AHD file."},
        {"size 0", {"BGM", 1, 0}, 2881 * 512, "Invalid partition table entries in AHD file."},
        {"no boot sector", {"BGM", 1, 2880}, 512, "AHD file is missing partition start sector."},
        {"far start", {"BGM", 0xFFFFFFFF, 1}, 1024, "AHD file is missing partition start sector."},
        {"partition cut short",
         {"BGM", 1, 2880},
         2880 * 512,
         "AHD file is smaller than partition size."},
        {"huge size",
         {"BGM", 1, 0xFFFFFFFF},
         2881 * 512,
         "AHD file is smaller than partition size."},
        {"less than a track",
         {"BGM", 1, 20, 512, 18, 2},
         21 * 512,
         "AHD partition is smaller than one track."},
        {"less than a track of 1024-byte sectors",
         {"BGM", 1, 30, 1024, 9, 2},
         31 * 512,
         "AHD partition is smaller than one track."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = ahdFile(c.partition, c.fileSize);
        EXPECT_EQ(diskImageErrorText([&] { load(file); }), invalidFormatText(c.text));
    }
}

TEST_F(AhdFiles, PartitionsOver512MiBAreRefused)
{
    // 1048577 sectors is one 512-byte sector more than 512 MiB (1048576 * 512).
    const Partition huge{"GEM", 1, 1048577};
    writeFileBytes(folder / "big.ahd", ahdFile(huge, 1024));
    // Only the first 1024 bytes, root and boot sector, are written. The resize pads the rest with
    // zeros up to the full partition length.
    std::filesystem::resize_file(folder / "big.ahd", wholeFile(huge));
    EXPECT_EQ(diskImageErrorText([&] { loadDiskImage(folder / "big.ahd"); }),
              invalidFormatText("AHD partition is larger than 512 MiB"));
}

TEST_F(AhdFiles, SavingWritesThePartitionAsARawDump)
{
    const Partition p{"GEM", 3, 2881};
    const Bytes file = ahdFile(p, wholeFile(p));
    auto image = load(file);
    image->save(folder / "copy.st");
    EXPECT_EQ(readFileBytes(folder / "copy.st"), Bytes(file.begin() + 3 * 512, file.end()));
}

TEST_F(AhdFiles, OnlyThePartitionIsReadFromALargeDisk)
{
    // A 1 GiB disk (sparse on the host) whose first partition starts near its end: reading the
    // whole file would need far more memory than the partition.
    const Partition p{"GEM", 2000000, 1440, 512, 9, 2};
    // The boot sector at 2000000 * 512 does not fit in 512 bytes, so ahdFile writes only the slot
    // and the boot sector is patched in below.
    Bytes front = ahdFile({"GEM", 2000000, 1440}, 512);
    writeFileBytes(folder / "disk.ahd", front);
    // 1 GiB is 1073741824 bytes, and the partition ends at (2000000 + 1440) * 512 = 1024737280,
    // inside the file.
    std::filesystem::resize_file(folder / "disk.ahd", std::uintmax_t(1) << 30);
    {
        Bytes boot(512, 0);
        writeUInt16LE(boot, p.bytesPerSector, 11);
        writeUInt16LE(boot, p.sectorsPerTrack, 24);
        writeUInt16LE(boot, p.sides, 26);
        // A marker byte, checked through readSector(0), proves that the sector read is the
        // partition's first one.
        boot[0] = 0x60;
        std::FILE *f = std::fopen((folder / "disk.ahd").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        // The offset 1024000000 still fits in a 32-bit long.
        std::fseek(f, long(p.start) * 512, SEEK_SET);
        std::fwrite(boot.data(), 1, boot.size(), f);
        std::fclose(f);
    }
    auto image = loadDiskImage(folder / "disk.ahd");
    // 1440 sectors / (9 * 2) gives 80 tracks.
    EXPECT_EQ(image->geometry(), (DiskGeometry{80, 2, 9, 512}));
    EXPECT_EQ(image->readSector(0)[0], 0x60);
    EXPECT_TRUE(image->isHardDiskPartition());
}
