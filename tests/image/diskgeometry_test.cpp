/*
 * Tests DiskGeometry. detect picks a geometry from the file size and an optional first sector,
 * trying the boot sector fields before a size search. withTracksDeclaredBy extends the stored
 * track count. The tests also cover derived totals, the description text, the allocation cap, the
 * DiskFormat preset table and CreationFormat.
 */
#include "image/diskgeometry.h"
#include "image/diskimageerror.h"

#include <gtest/gtest.h>

namespace {

struct BootFields
{
    std::uint16_t bytesPerSector;
    std::uint16_t totalSectors;
    std::uint16_t sectorsPerTrack;
    std::uint16_t sides;
};

// The fields go little-endian into a zeroed buffer at boot sector offsets 11, 19, 24 and 26.
Bytes withBootSector(std::size_t fileSize, BootFields f)
{
    Bytes data(fileSize, 0);
    writeUInt16LE(data, f.bytesPerSector, 11);
    writeUInt16LE(data, f.totalSectors, 19);
    writeUInt16LE(data, f.sectorsPerTrack, 24);
    writeUInt16LE(data, f.sides, 26);
    return data;
}

} // namespace

TEST(DiskGeometry, DetectsBySizeWhenNoBootSectorHolds)
{
    struct Case
    {
        std::int64_t fileSize;
        std::optional<DiskGeometry> expected;
    };
    // Only sizes that are not whole 512-byte sectors (368641, 511) give no geometry. The answer
    // need not match the size: 737792 bytes (1441 sectors) gives 72 * 2 * 10 = 1440 sectors, and 0
    // or 512 bytes give 80 * 1 * 9.
    const Case cases[] = {
        {368640, DiskGeometry{80, 1, 9, 512}},   {737280, DiskGeometry{80, 2, 9, 512}},
        {819200, DiskGeometry{80, 2, 10, 512}},  {901120, DiskGeometry{80, 2, 11, 512}},
        {1474560, DiskGeometry{80, 2, 18, 512}}, {368641, std::nullopt},
        {286720, DiskGeometry{70, 1, 8, 512}},   {1244160, DiskGeometry{81, 2, 15, 512}},
        {737792, DiskGeometry{72, 2, 10, 512}},  {562688, DiskGeometry{73, 1, 15, 512}},
        {563200, DiskGeometry{80, 2, 9, 512}},   {512, DiskGeometry{80, 1, 9, 512}},
        {0, DiskGeometry{80, 1, 9, 512}},        {511, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fileSize);
        EXPECT_EQ(DiskGeometry::detect(c.fileSize, std::nullopt), c.expected);
        // A zero-filled first sector is no boot sector, so the data changes nothing.
        const Bytes zeros(std::size_t(std::min<std::int64_t>(c.fileSize, 512)), 0);
        EXPECT_EQ(DiskGeometry::detect(c.fileSize, ByteView(zeros)), c.expected);
    }
}

TEST(DiskGeometry, BootSectorRuleComesFirst)
{
    struct Case
    {
        const char *name;
        std::size_t fileSize;
        BootFields fields;
        DiskGeometry expected;
    };
    // Tracks are total / (sectors per track * sides): 1600 / 20 = 80. Declarations that are
    // unusable (28 sectors per track, 3 sides, zero total, 2048-byte sectors) or give 69 or 91
    // tracks fall back to the size search, while 90 tracks are accepted. For the odd size, 740 / 9
    // rounds down to 82.
    const Case cases[] = {
        {"declared as the file", 737280, {512, 1440, 9, 2}, {80, 2, 9, 512}},
        {"declared larger than the file", 737280, {512, 1600, 10, 2}, {80, 2, 10, 512}},
        {"declared smaller than the file", 1474560, {512, 1440, 9, 2}, {80, 2, 18, 512}},
        // Transfer tools leave a few bytes behind a disk; a whole track more is another disk.
        {"a few trailing bytes", 737380, {512, 1440, 9, 2}, {80, 2, 9, 512}},
        {"almost a track more", 737280 + 4607, {512, 1440, 9, 2}, {80, 2, 9, 512}},
        {"a track more", 737280 + 4608, {512, 1440, 9, 2}, {72, 2, 10, 512}},
        {"odd size explained", 368641, {512, 740, 9, 1}, {82, 1, 9, 512}},
        {"28 sectors per track", 737280, {512, 2240, 28, 1}, {80, 2, 9, 512}},
        {"3 sides", 737280, {512, 2160, 9, 3}, {80, 2, 9, 512}},
        {"0 total sectors", 737280, {512, 0, 9, 2}, {80, 2, 9, 512}},
        {"2048-byte sectors", 737280, {2048, 1440, 9, 2}, {80, 2, 9, 512}},
        {"69 tracks", 819200, {1024, 1380, 10, 2}, {80, 2, 10, 512}},
        {"91 tracks", 819200, {512, 1820, 10, 2}, {80, 2, 10, 512}},
        {"90 tracks", 819200, {512, 1800, 10, 2}, {90, 2, 10, 512}},
        {"1024-byte sectors", 737280, {1024, 720, 9, 1}, {80, 1, 9, 1024}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes data = withBootSector(c.fileSize, c.fields);
        EXPECT_EQ(DiskGeometry::detect(std::int64_t(c.fileSize), ByteView(data)), c.expected);
    }
}

TEST(DiskGeometry, TracksDeclaredBeyondTheStoredOnes)
{
    const DiskGeometry stored{40, 2, 9, 512};
    struct Case
    {
        const char *name;
        BootFields fields;
        std::optional<DiskGeometry> expected;
    };
    // Stored as 40 * 2 * 9. 1440 / 18 declares 80 tracks, and 1441 / 18 rounds up to 81. Equal or
    // fewer tracks, a different layout, or 1656 / 18 = 92 give none.
    const Case cases[] = {
        {"declares 80 tracks", {512, 1440, 9, 2}, DiskGeometry{80, 2, 9, 512}},
        {"declares part of a track more", {512, 1441, 9, 2}, DiskGeometry{81, 2, 9, 512}},
        {"declares as many", {512, 720, 9, 2}, std::nullopt},
        {"declares fewer", {512, 700, 9, 2}, std::nullopt},
        {"other sectors per track", {512, 1600, 10, 2}, std::nullopt},
        {"other sides", {512, 1440, 9, 1}, std::nullopt},
        {"other sector size", {1024, 1440, 9, 2}, std::nullopt},
        {"more tracks than a floppy", {512, 1656, 9, 2}, std::nullopt}, // 92 tracks
        {"no boot sector", {0, 0, 0, 0}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes sector = withBootSector(512, c.fields);
        EXPECT_EQ(stored.withTracksDeclaredBy(sector), c.expected);
    }
    // Cut to 29 bytes, the same declaration is ignored here too.
    EXPECT_EQ(
        stored.withTracksDeclaredBy(ByteView(withBootSector(512, {512, 1440, 9, 2})).first(29)),
        std::nullopt);
}

TEST(DiskGeometry, BootSectorNeedsThirtyBytesAndAFullSector)
{
    // 1640 / 20 declares 82 tracks, while the file holds 1620 sectors.
    const Bytes sector = withBootSector(512, {512, 1640, 10, 2});
    const std::int64_t fileSize = 1620 * 512;
    EXPECT_EQ(DiskGeometry::detect(fileSize, ByteView(sector).first(30)),
              (DiskGeometry{82, 2, 10, 512}));
    // 29 bytes hold every field, yet the rule is skipped and the size search answers.
    EXPECT_EQ(DiskGeometry::detect(fileSize, ByteView(sector).first(29)),
              (DiskGeometry{81, 2, 10, 512}));
    // The declared disk covers a 300-byte file, but files under one sector never qualify.
    EXPECT_EQ(DiskGeometry::detect(300, ByteView(sector).first(30)), std::nullopt);
}

TEST(DiskGeometry, DerivedValuesAndDescription)
{
    const DiskGeometry dd{80, 2, 9, 512};
    EXPECT_EQ(dd.totalSectors(), 1440);
    EXPECT_EQ(dd.totalBytes(), 737280);
    // Kilobytes are total bytes / 1024, rounded down: 81 * 9 * 512 = 373248 gives 364.5, which
    // becomes 364.
    EXPECT_EQ(dd.description(), "DS 9s/tr \u2013 720 KB");
    EXPECT_EQ((DiskGeometry{82, 1, 10, 512}).description(), "SS 10s/tr \u2013 410 KB");
    EXPECT_EQ((DiskGeometry{81, 1, 9, 512}).description(), "SS 9s/tr \u2013 364 KB");
}

TEST(DiskGeometry, AllocationCap)
{
    EXPECT_TRUE(isAllocatable({80, 2, 9, 512}));
    // 131072 * 512 bytes is exactly 64 MiB and is allowed; one sector more is not. Zero or
    // negative fields are refused.
    EXPECT_TRUE(isAllocatable({131072, 1, 1, 512}));
    EXPECT_FALSE(isAllocatable({131073, 1, 1, 512}));
    EXPECT_FALSE(isAllocatable({0, 2, 9, 512}));
    EXPECT_FALSE(isAllocatable({80, -2, 9, 512}));
    // Far beyond 64 bits when multiplied out.
    EXPECT_FALSE(isAllocatable({1LL << 40, 1LL << 40, 1LL << 40, 1024}));
    try {
        // 65536 * 2 * 255 * 512 bytes is far over the cap, so FAIL() is reached only if nothing
        // throws.
        requireAllocatable({65536, 2, 255, 512});
        FAIL();
    } catch (const DiskImageError &e) {
        EXPECT_EQ(e.kind(), DiskImageError::Kind::invalidFormat);
    }
}

TEST(DiskFormat, PresetsInTheirFixedOrder)
{
    // Each preset has a display label, returned by rawValue, and a separate id. Both lookups need
    // an exact, case-sensitive match.
    const struct
    {
        const char *label;
        const char *id;
        DiskGeometry geometry;
    } rows[] = {
        {"SS/DD 360 KB", "ss_dd_9", {80, 1, 9, 512}},
        {"DS/DD 720 KB", "ds_dd_9", {80, 2, 9, 512}},
        {"DS/DD 800 KB", "ds_dd_10", {80, 2, 10, 512}},
        {"DS/HD 880 KB", "ds_dd_11", {80, 2, 11, 512}},
        {"DS/HD 1.44 MB", "ds_hd_18", {80, 2, 18, 512}},
    };
    // ASSERT stops the test before the loop could index past rows.
    ASSERT_EQ(allDiskFormats.size(), std::size(rows));
    for (std::size_t i = 0; i < allDiskFormats.size(); ++i) {
        EXPECT_EQ(rawValue(allDiskFormats[i]), rows[i].label);
        EXPECT_EQ(geometry(allDiskFormats[i]), rows[i].geometry);
        EXPECT_EQ(diskFormatFromRawValue(rows[i].label), allDiskFormats[i]);
        EXPECT_EQ(diskFormatFromId(rows[i].id), allDiskFormats[i]);
    }
    EXPECT_EQ(diskFormatFromRawValue("DS/HD 880 KB"), DiskFormat::ds_dd_11);
    EXPECT_EQ(diskFormatFromRawValue("DS/DD 880 KB"), std::nullopt);
    EXPECT_EQ(diskFormatFromRawValue("ds/dd 720 kb"), std::nullopt);
    EXPECT_EQ(diskFormatFromId("DS_DD_9"), std::nullopt);
    EXPECT_EQ(diskFormatFromId("DS/DD 720 KB"), std::nullopt);
}

TEST(CreationFormat, IdAndEquality)
{
    const auto dd = CreationFormat::fromPreset(DiskFormat::ds_dd_9);
    // A preset's id is its display label.
    EXPECT_EQ(dd.id(), "DS/DD 720 KB");
    EXPECT_EQ(CreationFormat::custom().id(), "Custom");
    EXPECT_EQ(CreationFormat::custom(), CreationFormat::custom());
    EXPECT_EQ(dd, CreationFormat::fromPreset(DiskFormat::ds_dd_9));
    EXPECT_NE(dd, CreationFormat::fromPreset(DiskFormat::ds_hd_18));
    EXPECT_NE(dd, CreationFormat::custom());
}
