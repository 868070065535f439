/*
 * Tests DiskImageError's texts and STDiskImage, a raw image kept as plain sectors in linear order.
 * In-memory tests cover the 0xE5 blank fill and range checks. They also cover the split between
 * rawData, which holds just the geometry's sectors, and containerBytes, which holds the whole
 * file. File tests go through loadDiskImage and save in a temporary folder. They cover geometry
 * detected from file size, padding of short files, tails kept on long ones and refused paths. They
 * also cover saves that fail at each step of the atomic write without touching the old file.
 */
#include "host/hostfilesystem.h"
#include "image/diskimageerror.h"
#include "image/diskimagefiles.h"
#include "image/diskimageformat.h"
#include "image/stdiskimage.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

Bytes pattern(std::size_t size, std::uint8_t salt = 0)
{
    Bytes data(size);
    // Each sector's bytes are offset by 3 more than the sector before, so sectors differ: sector 0
    // starts with 0, sector 1 with (512 + 3) mod 256 = 3.
    for (std::size_t i = 0; i < size; ++i)
        data[i] = std::uint8_t(i / 512 * 3 + i + salt);
    return data;
}

DiskImageError errorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const DiskImageError &e) {
        return e;
    }
    // Reaching here means nothing was thrown; logic_error makes the test fail instead of returning
    // an error to compare.
    throw std::logic_error("no DiskImageError");
}

class STDiskImageFiles : public ::testing::Test
{
protected:
    // Clears any injected write failure so it cannot reach the next test.
    void TearDown() override { host::testing::failAtomicWriteAt(std::nullopt); }

    std::unique_ptr<DiskImage> loadFile(const std::string &name, const Bytes &content)
    {
        writeFileBytes(folder / name, content);
        return loadDiskImage(folder / name);
    }

    TempFolder folder;
};

} // namespace

TEST(DiskImageError, DescriptionsAreTheFixedTexts)
{
    // Only the file name, not its folder, appears in this text.
    EXPECT_STREQ(DiskImageError::fileNotFound("/some/where/disk.st").what(),
                 "File not found: disk.st");
    EXPECT_STREQ(DiskImageError::invalidFormat("bad").what(), "Invalid disk image format: bad");
    EXPECT_STREQ(DiskImageError::unknownGeometry(368641).what(),
                 "Cannot determine disk geometry for 368641 bytes");
    EXPECT_STREQ(DiskImageError::sectorOutOfRange(-1).what(), "Sector -1 is out of range");
    EXPECT_STREQ(DiskImageError::ioError("Disk full").what(), "I/O error: Disk full");
    EXPECT_STREQ(DiskImageError::readOnly().what(), "Disk image is read-only");
    EXPECT_EQ(DiskImageError::invalidFormat("bad").detail(), "bad");
    EXPECT_EQ(DiskImageError::sectorOutOfRange(1440).number(), 1440);
}

TEST(STDiskImage, BlankImageIsFilledWith0xE5)
{
    STDiskImage image({80, 2, 9, 512});
    EXPECT_EQ(image.formatName(), "ST (raw)");
    EXPECT_FALSE(image.isModified());
    EXPECT_TRUE(image.sourcePath().empty());
    EXPECT_FALSE(image.isHardDiskPartition());
    // 80 × 2 × 9 × 512 = 737280 bytes, all 0xE5.
    EXPECT_EQ(image.containerBytes(), Bytes(737280, 0xE5));
    EXPECT_EQ(image.readSector(1439), Bytes(512, 0xE5));
}

TEST(STDiskImage, SectorsOutsideTheDiskAreRefused)
{
    STDiskImage image({80, 2, 9, 512});
    const Bytes sector(512, 7);
    // Below zero, one past the last sector 1439, and far beyond; reads and writes must give the
    // same text.
    for (const std::int64_t n : {std::int64_t(-1), std::int64_t(1440), std::int64_t(1) << 40}) {
        SCOPED_TRACE(n);
        const auto read = errorOf([&] { image.readSector(n); });
        EXPECT_EQ(read.kind(), DiskImageError::Kind::sectorOutOfRange);
        EXPECT_EQ(read.description(), "Sector " + std::to_string(n) + " is out of range");
        EXPECT_EQ(errorOf([&] { image.writeSector(n, sector); }).description(),
                  read.description());
    }
    // Refused writes leave the image unmodified and its bytes blank.
    EXPECT_FALSE(image.isModified());
    EXPECT_EQ(image.containerBytes(), Bytes(737280, 0xE5));
}

TEST(STDiskImage, WritesLandInLinearSectorOrder)
{
    STDiskImage image({80, 2, 9, 1024});
    const Bytes sector = pattern(1024, 9);
    image.writeSector(19, sector); // track 1, side 0, third sector
    EXPECT_TRUE(image.isModified());
    EXPECT_EQ(image.readSector(19), sector);
    const Bytes raw = image.containerBytes();
    // With 1024-byte sectors, sector 19 starts at byte 19456; the bytes just before and after it
    // stay blank.
    EXPECT_TRUE(std::equal(sector.begin(), sector.end(), raw.begin() + 19 * 1024));
    EXPECT_EQ(raw[19 * 1024 - 1], 0xE5);
    EXPECT_EQ(raw[20 * 1024], 0xE5);
}

TEST(STDiskImage, RawDataAndWriteAllCopyWholeImages)
{
    const Bytes content = pattern(737280 + 512);
    STDiskImage source({72, 2, 10, 512}, content);
    // 72 × 2 × 10 × 512 is 737280, so rawData returns the 1440 sectors without the extra 512
    // bytes.
    const Bytes sectors = source.rawData();
    EXPECT_EQ(sectors, Bytes(content.begin(), content.begin() + 737280));

    STDiskImage copy({72, 2, 10, 512});
    copy.writeAll(sectors);
    EXPECT_TRUE(copy.isModified());
    // A copy filled with writeAll has no extra bytes, so its container is just the sectors.
    EXPECT_EQ(copy.containerBytes(), sectors);
}

TEST_F(STDiskImageFiles, RawFilesLoadWithTheirDetectedGeometry)
{
    struct Case
    {
        const char *name;
        std::size_t size;
        DiskGeometry geometry;
        const char *formatName;
    };
    // Geometry comes from the size alone: 368640, 737280 and 1474560 bytes give one side of 9, two
    // of 9 and two of 18; a 1024-byte file still gets the single-sided one, the extension matches
    // in any case, and .dim files load as raw with a marked format name.
    const Case cases[] = {
        {"a.st", 737280, {80, 2, 9, 512}, "ST (raw)"},
        {"b.ST", 368640, {80, 1, 9, 512}, "ST (raw)"},
        {"c.St", 1474560, {80, 2, 18, 512}, "ST (raw)"},
        {"GAME.DIM", 737280, {80, 2, 9, 512}, "ST (raw) [renamed .dim]"},
        {"short.dim", 1024, {80, 1, 9, 512}, "ST (raw) [renamed .dim]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes content = pattern(c.size);
        content[0] = 0x60;
        const auto image = loadFile(c.name, content);
        EXPECT_EQ(image->geometry(), c.geometry);
        EXPECT_EQ(image->formatName(), c.formatName);
        EXPECT_EQ(image->sourcePath(), folder / c.name);
        EXPECT_FALSE(image->isModified());
        EXPECT_EQ(image->readSector(0),
                  Bytes(content.begin(), content.begin() + std::min<std::size_t>(c.size, 512)));
    }
}

TEST_F(STDiskImageFiles, ShortFilesArePaddedAndLongerOnesKeepTheirTail)
{
    // 563200 bytes, 1100 sectors, get the 80 × 2 × 9 geometry and are padded with 0xE5 to 737280;
    // the padding is written on save.
    const Bytes shortFile = pattern(563200);
    auto padded = loadFile("short.st", shortFile);
    EXPECT_EQ(padded->geometry(), (DiskGeometry{80, 2, 9, 512}));
    Bytes expected = shortFile;
    expected.resize(737280, 0xE5);
    EXPECT_EQ(padded->containerBytes(), expected);
    padded->save(folder / "short.st");
    EXPECT_EQ(readFileBytes(folder / "short.st"), expected);

    // 737792 = 737280 + 512 is read as 72 × 2 × 10 with a one-sector tail outside the sectors,
    // saved back unchanged.
    const Bytes longFile = pattern(737792);
    auto tailed = loadFile("long.st", longFile);
    EXPECT_EQ(tailed->geometry(), (DiskGeometry{72, 2, 10, 512}));
    EXPECT_EQ(tailed->rawData().size(), 737280u);
    EXPECT_THROW(tailed->readSector(1440), DiskImageError);
    tailed->save(folder / "again.st");
    EXPECT_EQ(readFileBytes(folder / "again.st"), longFile);

    // An empty file loads as a blank single-sided disk.
    auto empty = loadFile("empty.st", {});
    EXPECT_EQ(empty->geometry(), (DiskGeometry{80, 1, 9, 512}));
    EXPECT_EQ(empty->containerBytes(), Bytes(368640, 0xE5));
}

TEST_F(STDiskImageFiles, RefusedFiles)
{
    // 368641 bytes match no geometry.
    writeFileBytes(folder / "odd.st", Bytes(368641, 0));
    const auto odd = errorOf([&] { loadDiskImage(folder / "odd.st"); });
    EXPECT_EQ(odd.kind(), DiskImageError::Kind::unknownGeometry);
    EXPECT_EQ(odd.description(), "Cannot determine disk geometry for 368641 bytes");

    const auto missing = errorOf([&] { loadDiskImage(folder / "missing.st"); });
    EXPECT_EQ(missing.kind(), DiskImageError::Kind::ioError);
    // Missing files and directories give ioError texts naming the full path, unlike fileNotFound
    // above.
    EXPECT_EQ(missing.description(),
              "I/O error: No such file or directory: '" + (folder / "missing.st").string() + "'");

    std::filesystem::create_directory(folder / "folder.st");
    EXPECT_EQ(errorOf([&] { loadDiskImage(folder / "folder.st"); }).description(),
              "I/O error: Is a directory: '" + (folder / "folder.st").string() + "'");

    // Growing the file past kMaxImageBytes changes the refusal from unknownGeometry to
    // invalidFormat.
    std::filesystem::resize_file(folder / "odd.st", kMaxImageBytes + 512);
    EXPECT_EQ(errorOf([&] { loadDiskImage(folder / "odd.st"); }).kind(),
              DiskImageError::Kind::invalidFormat);
}

TEST_F(STDiskImageFiles, SaveWritesTheSectorsAndRecordsTheLocation)
{
    STDiskImage image({80, 2, 9, 512});
    image.writeSector(3, pattern(512));
    image.save(folder / "new.st");
    EXPECT_FALSE(image.isModified());
    EXPECT_EQ(image.sourcePath(), folder / "new.st");
    EXPECT_EQ(readFileBytes(folder / "new.st"), image.containerBytes());
    // Only new.st is left in the folder, so the save leaves no temporary file behind.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"new.st"});
}

TEST_F(STDiskImageFiles, FailedSaveChangesNothing)
{
    const Bytes old = pattern(737280, 1);
    auto image = loadFile("disk.st", old);
    image->writeSector(0, pattern(512, 2));
    writeFileBytes(folder / "plain", {1, 2, 3});
    std::filesystem::create_directory(folder / "dir.st");

    // One target is a directory and the other lies under a regular file; neither can be written.
    const std::filesystem::path targets[] = {folder / "dir.st", folder / "plain" / "disk.st"};
    for (const auto &target : targets) {
        SCOPED_TRACE(target);
        const auto error = errorOf([&] { image->save(target); });
        EXPECT_EQ(error.kind(), DiskImageError::Kind::ioError);
        EXPECT_TRUE(image->isModified());
        EXPECT_EQ(image->sourcePath(), folder / "disk.st");
    }
    EXPECT_EQ(errorOf([&] { image->save(folder / "dir.st"); }).description(),
              "I/O error: Is a directory: '" + (folder / "dir.st").string() + "'");

    using host::testing::AtomicWriteStep;
    for (const auto step : {AtomicWriteStep::createTemporary, AtomicWriteStep::write,
                            AtomicWriteStep::flush, AtomicWriteStep::rename}) {
        SCOPED_TRACE(int(step));
        // Each step of the atomic write fails with ENOSPC in turn; the old file must keep its
        // bytes, the image stays modified and no extra file remains.
        host::testing::failAtomicWriteAt(step, ENOSPC);
        EXPECT_EQ(errorOf([&] { image->save(folder / "disk.st"); }).description(),
                  "I/O error: No space left on device: '" + (folder / "disk.st").string() + "'");
        EXPECT_TRUE(image->isModified());
        EXPECT_EQ(image->sourcePath(), folder / "disk.st");
        EXPECT_EQ(readFileBytes(folder / "disk.st"), old);
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"dir.st", "disk.st", "plain"}));
    }
}
