/*
 * Takes one partition out of an Atari hard-disk image held in a ContainerSource. takePartition
 * checks that a root sector is there and lets readPartitionTable list the partitions. It then has
 * choose pick one, by number or as the first that may hold GEMDOS, and reads only that partition's
 * bytes. partitionGeometry derives the geometry from the partition's own boot sector, and
 * decodeAHD wraps the result as an STDiskImage.
 */
#include "image/ahdloader.h"

#include "image/diskimageerror.h"
#include "image/partitiontable.h"

namespace {

constexpr std::int64_t kSectorSize = 512;
// Logical sectors of large partitions reach 8192 bytes.
constexpr std::int64_t kLargestLogicalSector = 8192;

bool isLogicalSectorSize(std::int64_t bytes)
{
    // A power of two from 128 to 8192: 4096 passes, while 3000 fails because 3000 & 2999 is not
    // zero.
    return bytes >= 128 && bytes <= kLargestLogicalSector && (bytes & (bytes - 1)) == 0;
}

DiskGeometry partitionGeometry(ByteView boot, std::int64_t partitionBytes)
{
    std::int64_t bytesPerSector = readUInt16LE(boot, 11);
    const std::int64_t sectorsPerTrack = readUInt16LE(boot, 24);
    const std::int64_t sides = readUInt16LE(boot, 26);
    // Any other sector size, zero included, falls back to 512, so the division below never divides
    // by zero.
    if (!isLogicalSectorSize(bytesPerSector))
        bytesPerSector = kSectorSize;
    // Counted from the bytes actually taken, so that no sector lies past them.
    const std::int64_t sectors = partitionBytes / bytesPerSector;
    // Without a track layout, each sector becomes a track of one sector on one side: {sectors, 1,
    // 1, size}.
    if (sectorsPerTrack == 0 || sides == 0)
        return {sectors, 1, 1, bytesPerSector};
    const std::int64_t tracks = sectors / (sides * sectorsPerTrack);
    if (tracks == 0)
        throw DiskImageError::invalidFormat("AHD partition is smaller than one track.");
    // A volume reaching into the last, partial track keeps every sector.
    const std::int64_t declared =
        readUInt16LE(boot, 19) != 0 ? readUInt16LE(boot, 19) : readUInt32LE(boot, 32);
    // For example, 1,000,000 bytes of 512-byte sectors give 1953 sectors, and with 9 per track and
    // 2 sides, 108 whole tracks cover 1944 of them. A declared count of 1950 lies between those
    // two, so all 1953 sectors are kept as single-sector tracks. A count of 1944 or fewer keeps
    // the 108×2×9 layout.
    if (declared > tracks * sides * sectorsPerTrack && declared <= sectors)
        return {sectors, 1, 1, bytesPerSector};
    return {tracks, sides, sectorsPerTrack, bytesPerSector};
}

const DiskPartition &choose(const std::vector<DiskPartition> &partitions,
                            std::optional<int> number, const ContainerSource &source)
{
    if (!number) {
        for (const DiskPartition &p : partitions)
            if (p.mayHoldGEMDOS)
                return p;
        // Only the first partition's id decides which of the two messages explains the failure.
        if (!partitions.empty() && partitions.front().id.starts_with("DOS "))
            throw DiskImageError::invalidFormat(
                "No FAT partition found in the DOS partition table of the AHD file.");
        throw DiskImageError::invalidFormat(
            "No GEM or BGM partition found in AHD primary slot. ID: '" + primarySlotId(source) +
            "'");
    }
    // number counts from 1 in the table's order; asking for 3 when there are 2 reports "(it has 1
    // to 2)".
    if (*number < 1 || std::size_t(*number) > partitions.size())
        throw DiskImageError::invalidFormat(
            "AHD file has no partition " + std::to_string(*number) +
            (partitions.empty() ? std::string(" (it has none)")
                                : " (it has 1 to " + std::to_string(partitions.size()) + ")"));
    const DiskPartition &p = partitions[std::size_t(*number - 1)];
    if (!p.mayHoldGEMDOS)
        throw DiskImageError::invalidFormat("Partition " + std::to_string(p.number) +
                                            " of the AHD file is not a GEMDOS partition (ID: '" +
                                            p.id + "')");
    return p;
}

} // namespace

TakenPartition takePartition(const ContainerSource &source, std::optional<int> partitionNumber)
{
    // A file cut short while it is read counts as the size it turned out to have.
    if (source.size < std::uint64_t(kSectorSize) ||
        source.read(0, std::size_t(kSectorSize)).size() < std::size_t(kSectorSize))
        throw DiskImageError::invalidFormat("AHD file is too small");
    const std::vector<DiskPartition> partitions = readPartitionTable(source);
    const DiskPartition &p = choose(partitions, partitionNumber, source);
    // Checked before the read, so that an oversized entry never allocates its bytes.
    if (p.byteCount() > std::uint64_t(kMaxPartitionBytes))
        throw DiskImageError::invalidFormat("AHD partition is larger than " +
                                            std::to_string(kMaxPartitionBytes >> 20) + " MiB");
    Bytes partition = source.read(p.byteOffset(), std::size_t(p.byteCount()));
    if (partition.size() != p.byteCount())
        throw DiskImageError::invalidFormat("AHD file is smaller than partition size.");
    const DiskGeometry geometry = partitionGeometry(partition, std::int64_t(p.byteCount()));
    return {p, geometry, std::move(partition)};
}

std::unique_ptr<STDiskImage> decodeAHD(const ContainerSource &source,
                                       std::optional<int> partitionNumber)
{
    TakenPartition taken = takePartition(source, partitionNumber);
    return std::make_unique<STDiskImage>(taken.geometry, std::move(taken.bytes),
                                         STDiskImage::Origin::ahdPartition);
}
