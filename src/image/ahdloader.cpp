#include "image/ahdloader.h"

#include "image/diskimageerror.h"

namespace {

constexpr std::int64_t kSectorSize = 512;

DiskGeometry partitionGeometry(ByteView partition, std::int64_t sizeInSectors)
{
    const std::int64_t bytesPerSector = readUInt16LE(partition, 11);
    const std::int64_t sectorsPerTrack = readUInt16LE(partition, 24);
    const std::int64_t sides = readUInt16LE(partition, 26);
    if (sectorsPerTrack == 0 || sides == 0 || !isSectorSize(bytesPerSector))
        return {sizeInSectors, 1, 1, kSectorSize};
    // Tracks are counted from the bytes actually taken, so that for sector sizes other than
    // 512 no sector lies past them.
    const std::int64_t tracks =
        sizeInSectors * kSectorSize / bytesPerSector / (sides * sectorsPerTrack);
    if (tracks == 0)
        throw DiskImageError::invalidFormat("AHD partition is smaller than one track.");
    return {tracks, sides, sectorsPerTrack, bytesPerSector};
}

} // namespace

std::unique_ptr<STDiskImage> decodeAHD(const ContainerSource &source)
{
    const auto fileSize = std::int64_t(source.size);
    const Bytes root = fileSize < kSectorSize ? Bytes() : source.read(0, std::size_t(kSectorSize));
    // A file cut short while it is read counts as the size it turned out to have.
    if (root.size() < std::size_t(kSectorSize))
        throw DiskImageError::invalidFormat("AHD file is too small");
    const std::string id = readASCIIString(root, 455, 3);
    if (id != "GEM" && id != "BGM")
        throw DiskImageError::invalidFormat(
            "No GEM or BGM partition found in AHD primary slot. ID: '" + id + "'");
    const std::int64_t start = readUInt32BE(root, 458);
    const std::int64_t size = readUInt32BE(root, 462);
    if (start == 0 || size == 0)
        throw DiskImageError::invalidFormat("Invalid partition table entries in AHD file.");
    if (fileSize < start * kSectorSize + kSectorSize)
        throw DiskImageError::invalidFormat("AHD file is missing partition start sector.");
    if (fileSize < (start + size) * kSectorSize)
        throw DiskImageError::invalidFormat("AHD file is smaller than partition size.");
    if (size * kSectorSize > kMaxImageBytes)
        throw DiskImageError::invalidFormat("AHD partition is larger than 64 MiB");
    Bytes partition =
        source.read(std::uint64_t(start * kSectorSize), std::size_t(size * kSectorSize));
    if (partition.size() != std::size_t(size * kSectorSize))
        throw DiskImageError::invalidFormat("AHD file is smaller than partition size.");
    const DiskGeometry geometry = partitionGeometry(partition, size);
    return std::make_unique<STDiskImage>(geometry, std::move(partition),
                                         STDiskImage::Origin::ahdPartition);
}
