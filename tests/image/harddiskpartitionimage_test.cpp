/*
 * Tests editing one partition of a raw hard-disk image and writing it back without disturbing the
 * rest of the disk. The RawHardDisk fixture builds a sparse 2 MiB disk with a root sector, two 256
 * KiB FAT16 partitions and marker sectors outside them. It keeps the original bytes so that
 * expectedWith can predict the file after a save. The tests load partition 2, edit sectors, and
 * check the saved bytes, that holes stay unallocated, that a file changed since loading is
 * refused, and that write failures injected through host::testing leave the file untouched. The
 * free tests cover refused files and a disk past 128 MiB.
 */
#include "host/filesave.h"
#include "host/hosterror.h"
#include "image/diskimagefiles.h"
#include "image/gzipcodec.h"
#include "image/harddiskpartitionimage.h"
#include "support/harddiskfiles.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// A raw hard disk of 2 MiB with holes: two 256 KiB partitions, and marked bytes between and
// after them that no save may touch.
class RawHardDisk : public ::testing::Test
{
protected:
    // Positions and sizes are in 512-byte sectors: the first partition starts 32 KiB in, and each
    // partition is 512 sectors (256 KiB).
    static constexpr std::uint32_t kFirst = 64;
    static constexpr std::uint32_t kSecond = 1024; // 512 KiB in
    static constexpr std::uint32_t kSectors = 512;
    // 2 MiB is 4096 sectors, so the last marked sector below is index 4095.
    static constexpr std::uint64_t kSize = 2 * kMiB;

    void SetUp() override
    {
        Bytes root;
        putAHDIEntry(root, 0, 0, {"GEM", kFirst, kSectors});
        putAHDIEntry(root, 0, 1, {"BGM", kSecond, kSectors});
        const FAT16Layout layout{kSectors, 512, 1, 256};
        // Only the listed sectors are written and everything else is left as a hole, which
        // allocatedBytes later checks. The 0x5A sector sits right after the first partition, and
        // the 0xA5 sector is the disk's last.
        writeSparseDisk(disk, kSize,
                        {{0, root},
                         {kFirst, blankFAT16Volume(layout, "FIRST")},
                         {kFirst + kSectors, Bytes(512, 0x5A)},
                         {kSecond, blankFAT16Volume(layout, "SECOND")},
                         {kSize / 512 - 1, Bytes(512, 0xA5)}});
        original = readFileBytes(disk);
    }

    // Clearing injected failures here keeps a test that stops early from breaking the writes of
    // later tests.
    void TearDown() override { host::testing::failAtomicWriteAt(std::nullopt); }

    // The file's bytes with the second partition's replaced by the image's sectors.
    Bytes expectedWith(const DiskImage &image) const
    {
        Bytes expected = original;
        const ByteView sectors = image.sectorData();
        // The second partition begins at byte 1024 × 512 = 524288.
        std::copy(sectors.begin(), sectors.end(),
                  expected.begin() + std::ptrdiff_t(std::uint64_t(kSecond) * 512));
        return expected;
    }

    static std::uint64_t allocatedBytes(const std::filesystem::path &file)
    {
        struct stat info;
        EXPECT_EQ(::stat(file.c_str(), &info), 0);
        // st_blocks counts 512-byte units, so this is the space the file really occupies, not its
        // length.
        return std::uint64_t(info.st_blocks) * 512;
    }

    TempFolder folder;
    std::filesystem::path disk = folder / "hd.img";
    Bytes original;
};

} // namespace

TEST_F(RawHardDisk, APartitionIsEditedAndWrittenBackAroundTheRestOfTheDisk)
{
    // The same disk is tried under both raw extensions; each pass renames the file and carries the
    // saved bytes forward as original.
    for (const char *name : {"hd.img", "HD.HD"}) {
        SCOPED_TRACE(name);
        const auto file = folder / name;
        std::filesystem::rename(disk, file);
        disk = file;

        // The third argument picks partition 2, the one starting at sector 1024.
        auto image = loadDiskImage(disk, std::nullopt, 2);
        EXPECT_EQ(image->formatName(), "Raw Hard Disk, Partition 2");
        EXPECT_EQ(image->format(), DiskImageFormat::img);
        EXPECT_TRUE(image->isHardDiskPartition());
        EXPECT_EQ(image->geometry().totalBytes(), std::int64_t(kSectors) * 512);
        image->writeSector(100, Bytes(512, 0x11));
        // Sectors 100 and 511, the partition's last, show that writes land at the right offsets up
        // to its end.
        image->writeSector(std::int64_t(kSectors) - 1, Bytes(512, 0x22));
        image->save(disk);
        EXPECT_FALSE(image->isModified());
        EXPECT_EQ(readFileBytes(disk), expectedWith(*image));
        // The holes between the partitions are still holes.
        EXPECT_LT(allocatedBytes(disk), kMiB);

        // The stamp of the saved file is the one the next save expects.
        image->writeSector(1, Bytes(512, 0x33));
        image->save(disk);
        EXPECT_EQ(readFileBytes(disk), expectedWith(*image));
        // The next pass compares against this saved state.
        original = readFileBytes(disk);
    }
}

TEST_F(RawHardDisk, TheFirstUsablePartitionIsTheDefault)
{
    // Without a partition number, the first partition, starting at sector 64, is opened.
    const auto image = loadDiskImage(disk);
    EXPECT_EQ(image->formatName(), "Raw Hard Disk, Partition 1");
    EXPECT_EQ(image->readSector(0),
              Bytes(original.begin() + kFirst * 512, original.begin() + (kFirst + 1) * 512));
}

TEST_F(RawHardDisk, AFileChangedByAnotherProgramIsNotOverwritten)
{
    auto image = loadDiskImage(disk, std::nullopt, 2);
    image->writeSector(100, Bytes(512, 0x11));
    // The change lands in the 0x5A marker sector at byte (64 + 512) × 512 = 294912, so the check
    // covers the whole file and not only the partition.
    Bytes changed = original;
    changed[(kFirst + kSectors) * 512] = 0x00; // outside the partition opened
    writeFileBytes(disk, changed);
    try {
        image->save(disk);
        FAIL() << "saved over a changed file";
    } catch (const host::HostError &e) {
        // The stale file is reported as changedOnDisk, and neither the file nor the image's
        // modified flag is touched.
        EXPECT_EQ(e.reason(), host::HostErrorReason::changedOnDisk);
    }
    EXPECT_EQ(readFileBytes(disk), changed);
    EXPECT_TRUE(image->isModified());
}

TEST_F(RawHardDisk, AFailedSaveLeavesTheFileAsItWas)
{
    using Step = host::testing::AtomicWriteStep;
    auto image = loadDiskImage(disk, std::nullopt, 2);
    image->writeSector(100, Bytes(512, 0x11));
    // Each atomic-write step fails in turn with ENOSPC, and each failure surfaces as a
    // DiskImageError.
    for (const Step step : {Step::createTemporary, Step::write, Step::flush, Step::rename}) {
        SCOPED_TRACE(int(step));
        host::testing::failAtomicWriteAt(step, ENOSPC);
        EXPECT_THROW(image->save(disk), DiskImageError);
        EXPECT_TRUE(image->isModified());
        EXPECT_EQ(readFileBytes(disk), original);
        // No temporary file is left behind after any failed step.
        EXPECT_EQ(treeOf(folder.path()), std::vector<std::string>{"hd.img"});
    }
    // With injection cleared, the same image still saves, so a failed save leaves it usable.
    host::testing::failAtomicWriteAt(std::nullopt);
    image->save(disk);
    EXPECT_EQ(readFileBytes(disk), expectedWith(*image));
}

// A file with a second name is patched where it lies, so both names see the new partition.
TEST_F(RawHardDisk, AFileWithTwoNamesIsPatchedInPlace)
{
    const auto other = folder / "link.img";
    std::filesystem::create_hard_link(disk, other);
    auto image = loadDiskImage(disk, std::nullopt, 2);
    image->writeSector(5, Bytes(512, 0x44));

    // A failure at copyBack still leaves the other name with the original bytes.
    host::testing::failAtomicWriteAt(host::testing::AtomicWriteStep::copyBack, EIO);
    EXPECT_THROW(image->save(disk), DiskImageError);
    EXPECT_EQ(readFileBytes(other), original);
    host::testing::failAtomicWriteAt(std::nullopt);

    image->save(disk);
    EXPECT_EQ(readFileBytes(other), expectedWith(*image));
    // The successful save creates no extra file, and the link shows the patched content.
    EXPECT_EQ(treeOf(folder.path()), (std::vector<std::string>{"hd.img", "link.img"}));
}

TEST_F(RawHardDisk, SaveAsWritesTheWholeDiskOrThePartitionAlone)
{
    auto image = loadDiskImage(disk, std::nullopt, 2);
    image->writeSector(100, Bytes(512, 0x11));
    const auto shared = std::shared_ptr<DiskImage>(std::move(image));

    // Saving to another raw hard-disk name returns the same object and writes the whole disk, with
    // the edit, to the copy, while the opened file stays as it was.
    const auto copy = saveDiskImageAs(shared, folder / "copy.hd");
    EXPECT_EQ(copy, shared);
    EXPECT_EQ(readFileBytes(folder / "copy.hd"), expectedWith(*shared));
    EXPECT_EQ(readFileBytes(disk), original);
    // The copy keeps the holes.
    EXPECT_LT(allocatedBytes(folder / "copy.hd"), kMiB);

    // A .st target gets only the partition's 512 sectors as a plain image.
    const auto floppy = saveDiskImageAs(shared, folder / "part.st");
    EXPECT_EQ(readFileBytes(folder / "part.st"),
              Bytes(shared->sectorData().begin(), shared->sectorData().end()));
    // The image returned for .st is not a partition, so it cannot go back into a hard-disk file,
    // and no file is created.
    EXPECT_EQ(diskImageErrorText([&] { saveDiskImageAs(floppy, folder / "back.img"); }),
              invalidFormatText("Only a partition opened from a raw hard-disk image (.img, .hd) "
                                "can be saved as one; choose .st or .msa ('back.img')"));
    EXPECT_FALSE(std::filesystem::exists(folder / "back.img"));
}

TEST_F(RawHardDisk, AGzippedDiskIsHeldWholeAndSavedBackGzipped)
{
    const auto packed = folder / "hd.hd.gz";
    // The whole 2 MiB disk is gzipped into one file.
    writeFileBytes(packed, gzipcodec::pack(original));

    auto image = loadDiskImage(packed, std::nullopt, 2);
    image->writeSector(100, Bytes(512, 0x11));
    image->save(packed);
    // The unpacked file is the whole disk with the edit, so the gzip copy is rewritten around the
    // partition.
    EXPECT_EQ(gzipcodec::unpack(readFileBytes(packed), kSize), expectedWith(*image));
}

TEST(RawHardDiskFiles, AFileWithoutAPartitionTableIsRefused)
{
    TempFolder folder;
    const std::string refusal = invalidFormatText(
        "Not a partitioned hard-disk image: no Atari (AHDI) or DOS partition table found.");
    // A floppy-sized file of zeros, a file shorter than one 512-byte sector and an empty file all
    // lack a partition table.
    const std::pair<const char *, Bytes> cases[] = {
        {"floppy.img", Bytes(737280, 0)},
        {"short.hd", Bytes(100, 0)},
        {"empty.img", Bytes()},
    };
    for (const auto &[name, content] : cases) {
        SCOPED_TRACE(name);
        writeFileBytes(folder / name, content);
        EXPECT_EQ(diskImageErrorText([&] { loadDiskImage(folder / name); }), refusal);
    }
}

// Past 128 MiB, a disk is still read only where its partition lies.
TEST(RawHardDiskFiles, ALargeSparseDiskOpensAndSaves)
{
    TempFolder folder;
    const auto disk = folder / "big.img";
    // 2048 sectors make 1 MiB, so the partition starts at sector 409600.
    constexpr std::uint32_t start = 200 * 2048; // 200 MiB in
    Bytes root;
    putAHDIEntry(root, 0, 0, {"GEM", start, 512});
    // Only the root sector and the partition are written, so the 256 MiB file stays sparse.
    writeSparseDisk(disk, 256 * kMiB,
                    {{0, root}, {start, blankFAT16Volume({512, 512, 1, 256}, "FAR")}});

    auto image = loadDiskImage(disk);
    // 512 sectors of 512 bytes give 262144 bytes.
    EXPECT_EQ(image->geometry().totalBytes(), 512 * 512);
    image->writeSector(100, Bytes(512, 0x11));
    image->save(disk);
    // The save patches the partition without changing the file's length.
    EXPECT_EQ(std::filesystem::file_size(disk), 256 * kMiB);
    EXPECT_EQ(loadDiskImage(disk)->readSector(100), Bytes(512, 0x11));
}
