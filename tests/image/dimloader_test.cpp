/*
 * Tests DIM loading. dimFile builds a 32-byte header, starting with two 0x42 bytes and holding the
 * given fields, followed by patterned data. The fixture writes it under a name and loads it. The
 * tests check the geometry computed from the header and the data size, the order of refusals, the
 * fallback to a raw dump, and the 64 MiB cap.
 */
#include "image/diskimagefiles.h"
#include "image/stdiskimage.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// Sides are stored minus one, and tracks run from firstTrack to lastTrack inclusive. The defaults
// give 80 tracks on 2 sides of 9 sectors.
struct DimHeader
{
    std::uint8_t compressed = 0;
    std::uint8_t sidesMinusOne = 1;
    std::uint8_t sectorsPerTrack = 9;
    std::uint8_t firstTrack = 0;
    std::uint8_t lastTrack = 79;
};

Bytes dimFile(const DimHeader &h, std::size_t dataSize)
{
    Bytes file(32 + dataSize);
    file[0] = 0x42;
    file[1] = 0x42;
    file[3] = h.compressed;
    file[6] = h.sidesMinusOne;
    file[8] = h.sectorsPerTrack;
    file[10] = h.firstTrack;
    file[12] = h.lastTrack;
    for (std::size_t i = 32; i < file.size(); ++i)
        file[i] = std::uint8_t((i - 32) / 512 + (i - 32) % 251);
    return file;
}

class DimFiles : public ::testing::Test
{
protected:
    std::unique_ptr<DiskImage> load(const Bytes &content, const std::string &name = "d.dim")
    {
        writeFileBytes(folder / name, content);
        return loadDiskImage(folder / name);
    }
    std::string refusal(const Bytes &content)
    {
        return diskImageErrorText([&] { load(content); });
    }

    TempFolder folder;
};

} // namespace

TEST_F(DimFiles, PlainImagesOpenWithTheComputedGeometry)
{
    struct Case
    {
        const char *name;
        DimHeader header;
        std::size_t dataSize;
        DiskGeometry geometry;
    };
    // Sector size is data bytes / (tracks * sides * sectors), rounded down. For example, 737280 /
    // 1440 = 512, 737380 / 1440 also gives 512, tracks 2 to 81 give 80, and tracks 5 to 6 give 257
    // / 2 = 128.
    const Case cases[] = {
        {"double sided", {}, 737280, {80, 2, 9, 512}},
        {"extra bytes dropped", {}, 737280 + 100, {80, 2, 9, 512}},
        {"stored from track 2", {0, 1, 9, 2, 81}, 737280, {80, 2, 9, 512}},
        {"single sided", {0, 0, 10, 0, 81}, 82 * 10 * 512, {82, 1, 10, 512}},
        {"256-byte sectors", {}, 737280 / 2, {80, 2, 9, 256}},
        {"1024-byte sectors", {0, 0, 5, 0, 79}, 80 * 5 * 1024, {80, 1, 5, 1024}},
        {"128-byte sectors", {0, 0, 1, 5, 6}, 2 * 128 + 1, {2, 1, 1, 128}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = dimFile(c.header, c.dataSize);
        for (const char *name : {"d.dim", "GAME.DIM"}) {
            const auto image = load(file, name);
            EXPECT_EQ(image->geometry(), c.geometry);
            EXPECT_EQ(image->formatName(), "Double Image (DIM)");
            EXPECT_EQ(image->sourcePath(), folder / name);
            EXPECT_FALSE(image->isModified());
            EXPECT_FALSE(image->isHardDiskPartition());
            const auto size = std::size_t(c.geometry.totalBytes());
            // Only the geometry's bytes after the header are kept, so trailing extra data is
            // dropped.
            EXPECT_EQ(image->containerBytes(), Bytes(file.begin() + 32, file.begin() + 32 + size));
        }
    }
}

TEST_F(DimFiles, RefusalsComeInTheirOrder)
{
    struct Case
    {
        const char *name;
        DimHeader header;
        std::size_t dataSize;
        std::string text;
    };
    // A compressed flag is refused before any geometry check, even with value 7. Geometry fields
    // are checked before the data size. A sector size of 300, 2048 or 511 (737279 / 1440) is
    // refused.
    const Case cases[] = {
        {"header only", {}, 0, "Invalid calculated sector size for DIM: 0"},
        {"compressed", {1, 1, 9, 0, 79}, 737280, "Compressed DIM files are not supported."},
        {"compressed before geometry",
         {7, 1, 0, 9, 3},
         0,
         "Compressed DIM files are not supported."},
        {"no sectors per track", {0, 1, 0, 0, 79}, 737280, "Invalid DIM geometry fields."},
        {"last before first", {0, 1, 9, 10, 9}, 737280, "Invalid DIM geometry fields."},
        {"geometry before size", {0, 1, 0, 0, 79}, 0, "Invalid DIM geometry fields."},
        {"sector size 300", {}, 80 * 2 * 9 * 300, "Invalid calculated sector size for DIM: 300"},
        {"sector size 2048", {}, 737280 * 4, "Invalid calculated sector size for DIM: 2048"},
        {"sector size 511", {}, 737280 - 1, "Invalid calculated sector size for DIM: 511"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(dimFile(c.header, c.dataSize)), invalidFormatText(c.text));
    }
}

TEST_F(DimFiles, WithoutTheMagicOrTheExtensionTheFileIsARawDump)
{
    // 737280 - 32 bytes of data makes the whole file 737280 bytes. Changing the second magic byte
    // turns it into a raw dump with a .dim name.
    Bytes noMagic = dimFile({}, 737280 - 32);
    noMagic[1] = 0x41;
    EXPECT_EQ(load(noMagic, "GAME.DIM")->formatName(), "ST (raw) [renamed .dim]");

    const Bytes magic = dimFile({}, 737280 - 32);
    // With an .st name, the header is kept as part of the raw image.
    const auto raw = load(magic, "disk.st");
    EXPECT_EQ(raw->formatName(), "ST (raw)");
    EXPECT_EQ(raw->containerBytes(), magic);
}

TEST_F(DimFiles, GeometriesOver64MiBAreRefused)
{
    // 2 tracks of 256 sides of 129 sectors of 1024 bytes, just over the limit; the file is
    // sparse.
    const Bytes header = dimFile({0, 255, 129, 0, 1}, 0);
    writeFileBytes(folder / "huge.dim", header);
    std::filesystem::resize_file(folder / "huge.dim", 32 + 2 * 256 * 129 * 1024);
    EXPECT_EQ(diskImageErrorText([&] { loadDiskImage(folder / "huge.dim"); }),
              invalidFormatText("Disk geometry needs more than 64 MiB of memory"));
}
