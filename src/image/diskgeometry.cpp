/*
 * Works out floppy and partition geometry and holds the table of preset disk formats. detect tries
 * four readings in turn: a floppy boot sector, the exact size of a preset, and a hard-disk volume
 * whose boot sector matches the file size. Last comes any size that is a multiple of 512, fitted
 * to the floppy ranges by fromSectorCount. The products of a geometry are overflow-checked, and
 * isAllocatable bounds them against a memory limit before any buffer is made.
 */
#include "image/diskgeometry.h"

#include "image/diskimageerror.h"

namespace {

// In the order of allDiskFormats.
constexpr DiskPreset kPresets[] = {
    {DiskFormat::ss_dd_9, "ss_dd_9", "SS/DD 360 KB", {80, 1, 9, 512}, {2, 112, 0xF8, 3}},
    {DiskFormat::ds_dd_9, "ds_dd_9", "DS/DD 720 KB", {80, 2, 9, 512}, {2, 112, 0xF9, 5}},
    {DiskFormat::ds_dd_10, "ds_dd_10", "DS/DD 800 KB", {80, 2, 10, 512}, {2, 112, 0xF9, 5}},
    {DiskFormat::ds_dd_11, "ds_dd_11", "DS/HD 880 KB", {80, 2, 11, 512}, {2, 112, 0xF9, 5}},
    {DiskFormat::ds_hd_18, "ds_hd_18", "DS/HD 1.44 MB", {80, 2, 18, 512}, {1, 224, 0xF0, 9}},
};

std::optional<DiskGeometry> fromBootSector(std::int64_t fileSize, ByteView data)
{
    const std::int64_t bytesPerSector = readUInt16LE(data, 11);
    // Only the 16-bit total count is read here; a zero there refuses this reading.
    const std::int64_t totalSectors = readUInt16LE(data, 19);
    const std::int64_t sectorsPerTrack = readUInt16LE(data, 24);
    const std::int64_t sides = readUInt16LE(data, 26);
    if (!isSectorSize(bytesPerSector) || sectorsPerTrack < 1 ||
        sectorsPerTrack > kFloppySectorsPerTrack.high)
        return std::nullopt;
    if (!kFloppySides.contains(sides) || totalSectors == 0 || fileSize < 512)
        return std::nullopt;
    // Transfer tools leave a few bytes behind a disk, never a whole track; a file a track or
    // more larger than its boot sector says is a larger disk.
    if (fileSize - totalSectors * bytesPerSector >= sectorsPerTrack * bytesPerSector)
        return std::nullopt;
    const std::int64_t tracks = totalSectors / (sides * sectorsPerTrack);
    if (!kFloppyTracks.contains(tracks))
        return std::nullopt;
    return DiskGeometry{tracks, sides, sectorsPerTrack, bytesPerSector};
}

// A hard-disk partition saved as a raw dump: exactly the sectors its boot sector declares, of
// a logical size up to 8192 bytes.
std::optional<DiskGeometry> fromVolumeSize(std::int64_t fileSize, ByteView data)
{
    if (data.size() < 36)
        return std::nullopt;
    const std::int64_t bytesPerSector = readUInt16LE(data, 11);
    const std::int64_t totalSectors =
        readUInt16LE(data, 19) != 0 ? readUInt16LE(data, 19) : readUInt32LE(data, 32);
    // With 2048-byte sectors and 16384 declared, the file must be exactly 33,554,432 bytes, and
    // the result is 16384 single-sector tracks on one side.
    if (bytesPerSector < 128 || bytesPerSector > 8192 ||
        (bytesPerSector & (bytesPerSector - 1)) != 0 || totalSectors == 0 ||
        totalSectors * bytesPerSector != fileSize)
        return std::nullopt;
    return DiskGeometry{totalSectors, 1, 1, bytesPerSector};
}

DiskGeometry fromSectorCount(std::int64_t sectors)
{
    const std::int64_t sides = sectors >= 1100 ? 2 : 1;
    std::optional<DiskGeometry> best;
    std::int64_t bestRemainder = 0;
    // Tracks ascend in the outer loop, so the first exact fit with the fewest tracks wins. Failing
    // that, the smallest positive remainder wins, the earliest on ties. When every product exceeds
    // sectors, the result is 80 tracks of 9.
    for (std::int64_t tracks = kFloppyTracks.low; tracks <= kFloppyTracks.high; ++tracks) {
        for (std::int64_t spt = kFloppySectorsPerTrack.low; spt <= kFloppySectorsPerTrack.high;
             ++spt) {
            const std::int64_t remainder = sectors - tracks * sides * spt;
            if (remainder == 0)
                return {tracks, sides, spt, 512};
            if (remainder > 0 && (!best || remainder < bestRemainder)) {
                best = DiskGeometry{tracks, sides, spt, 512};
                bestRemainder = remainder;
            }
        }
    }
    return best.value_or(DiskGeometry{80, sides, 9, 512});
}

} // namespace

bool isSectorSize(std::int64_t n)
{
    return n == 128 || n == 256 || n == 512 || n == 1024;
}

std::int64_t DiskGeometry::totalSectors() const
{
    std::int64_t perTrack = 0;
    std::int64_t sectors = 0;
    // Both products are checked, so an overflow stops the program instead of wrapping.
    if (__builtin_mul_overflow(sides, sectorsPerTrack, &perTrack) ||
        __builtin_mul_overflow(tracks, perTrack, &sectors))
        programError("disk geometry overflows");
    return sectors;
}

std::int64_t DiskGeometry::totalBytes() const
{
    std::int64_t bytes = 0;
    if (__builtin_mul_overflow(totalSectors(), bytesPerSector, &bytes))
        programError("disk geometry overflows");
    return bytes;
}

std::string DiskGeometry::description() const
{
    // Any sides value other than 2 reads SS; 80 × 2 × 9 × 512 gives "DS 9s/tr – 720 KB".
    return std::string(sides == 2 ? "DS " : "SS ") + std::to_string(sectorsPerTrack) +
           "s/tr \u2013 " + std::to_string(totalBytes() / 1024) + " KB";
}

std::optional<DiskGeometry> DiskGeometry::detect(std::int64_t fileSize,
                                                 std::optional<ByteView> fileData)
{
    // The boot sector is tried only with at least 30 bytes, which covers the fields it reads up to
    // offset 27.
    if (fileData && fileData->size() >= 30) {
        if (auto geometry = fromBootSector(fileSize, *fileData))
            return geometry;
    }
    for (const auto &r : kPresets)
        if (r.geometry.totalBytes() == fileSize)
            return r.geometry;
    if (fileData) {
        if (auto geometry = fromVolumeSize(fileSize, *fileData))
            return geometry;
    }
    if (fileSize < 0 || fileSize % 512 != 0)
        return std::nullopt;
    return fromSectorCount(fileSize / 512);
}

std::optional<DiskGeometry> DiskGeometry::withTracksDeclaredBy(ByteView bootSector) const
{
    if (bootSector.size() < 30)
        return std::nullopt;
    const std::int64_t declaredSectors = readUInt16LE(bootSector, 19);
    // Only a boot sector with the same sector size, sectors per track and sides, declaring more
    // sectors than this geometry holds, changes the tracks.
    if (readUInt16LE(bootSector, 11) != bytesPerSector ||
        readUInt16LE(bootSector, 24) != sectorsPerTrack || readUInt16LE(bootSector, 26) != sides ||
        declaredSectors <= totalSectors())
        return std::nullopt;
    const std::int64_t perTrack = sides * sectorsPerTrack;
    if (perTrack <= 0)
        return std::nullopt;
    // Rounded up: 70 × 2 × 9 stored and 1450 declared sectors give 81 tracks, or 1458 sectors.
    const std::int64_t declaredTracks = (declaredSectors + perTrack - 1) / perTrack;
    if (declaredTracks > kFloppyTracks.high)
        return std::nullopt;
    return DiskGeometry{declaredTracks, sides, sectorsPerTrack, bytesPerSector};
}

bool isAllocatable(const DiskGeometry &g, std::int64_t maxBytes)
{
    if (g.tracks <= 0 || g.sides <= 0 || g.sectorsPerTrack <= 0 || g.bytesPerSector <= 0)
        return false;
    // Divide instead of multiplying so that absurd header values cannot overflow.
    std::int64_t budget = maxBytes / g.bytesPerSector;
    budget /= g.sectorsPerTrack;
    budget /= g.sides;
    // Nested integer divisions equal one division by the product, so the test is exact: 64 MiB
    // over 512, 9 and 2 allows up to 7281 tracks.
    return g.tracks <= budget;
}

void requireAllocatable(const DiskGeometry &geometry)
{
    if (!isAllocatable(geometry))
        throw DiskImageError::invalidFormat("Disk geometry needs more than 64 MiB of memory");
}

const DiskPreset &preset(DiskFormat format)
{
    for (const auto &r : kPresets)
        if (r.format == format)
            return r;
    // Every DiskFormat value is expected in kPresets; one absent from it ends the program.
    programError("unknown DiskFormat");
}

std::string rawValue(DiskFormat format)
{
    return std::string(preset(format).label);
}

std::optional<DiskFormat> diskFormatFromRawValue(std::string_view label)
{
    for (const auto &r : kPresets)
        if (label == r.label)
            return r.format;
    return std::nullopt;
}

std::optional<DiskFormat> diskFormatFromId(std::string_view id)
{
    for (const auto &r : kPresets)
        if (id == r.id)
            return r.format;
    return std::nullopt;
}

DiskGeometry geometry(DiskFormat format)
{
    return preset(format).geometry;
}

std::string CreationFormat::id() const
{
    // A geometry without a preset reports "Custom".
    return preset ? rawValue(*preset) : "Custom";
}
