/*
 * Decodes DIM floppy files. The 32-byte header gives sides, sectors per track and the first and
 * last track, and the sector size is derived from how many bytes follow the header.
 */
#include "image/dimloader.h"

#include "image/diskimageerror.h"

namespace {

constexpr std::size_t kHeaderSize = 32;

} // namespace

bool hasDIMHeader(ByteView file)
{
    return file.size() >= kHeaderSize && file[0] == 0x42 && file[1] == 0x42;
}

std::unique_ptr<STDiskImage> decodeDIM(ByteView file)
{
    if (!hasDIMHeader(file))
        programError("decodeDIM without a DIM header");
    if (readUInt8(file, 3) != 0)
        throw DiskImageError::invalidFormat("Compressed DIM files are not supported.");
    // The header keeps sides minus one, and tracks run from first to last inclusive.
    const std::int64_t sides = readUInt8(file, 6) + 1;
    const std::int64_t sectorsPerTrack = readUInt8(file, 8);
    const std::int64_t firstTrack = readUInt8(file, 10);
    const std::int64_t lastTrack = readUInt8(file, 12);
    if (sectorsPerTrack == 0 || lastTrack < firstTrack)
        throw DiskImageError::invalidFormat("Invalid DIM geometry fields.");
    const std::int64_t tracks = lastTrack - firstTrack + 1;
    const std::int64_t bytesPerSector =
        std::int64_t(file.size() - kHeaderSize) / (tracks * sectorsPerTrack * sides);
    if (!isSectorSize(bytesPerSector))
        throw DiskImageError::invalidFormat("Invalid calculated sector size for DIM: " +
                                            std::to_string(bytesPerSector));
    const DiskGeometry stored{tracks, sides, sectorsPerTrack, bytesPerSector};
    requireAllocatable(stored);
    Bytes sectors = readBytes(file, kHeaderSize, std::size_t(stored.totalBytes()));
    // Copiers may leave out the unused tracks at the end of a disk.
    DiskGeometry geometry = stored;
    if (const auto declared = stored.withTracksDeclaredBy(sectors)) {
        geometry = *declared;
        // Sectors beyond the stored tracks are filled with 0xE5 bytes.
        sectors.resize(std::size_t(geometry.totalBytes()), 0xE5);
    }
    return std::make_unique<STDiskImage>(geometry, std::move(sectors), STDiskImage::Origin::dim);
}
