/*
 * Lists a hard-disk image's partitions, with the volume label of each one that may hold a GEMDOS
 * volume. It reads only the partition table, each boot sector and each root directory. A gzipped
 * image is unpacked into memory first, and host read failures become a DiskImageError that names
 * the file.
 */
#include "gemdos/partitionlisting.h"

#include "gemdos/bootsector.h"
#include "gemdos/gemdosdirectory.h"
#include "host/hosterror.h"
#include "host/hostfilesystem.h"
#include "image/diskimageerror.h"
#include "image/diskimageformat.h"
#include "image/gzipcodec.h"

namespace {

// The label of the volume at the partition's start; empty unless its boot sector places a
// root directory inside the partition.
std::string labelOf(const ContainerSource &source, const DiskPartition &p)
{
    const Bytes bootBytes = source.read(p.byteOffset(), 512);
    // A short read leaves no whole boot sector to parse, so the partition gets an empty label
    // instead of an error.
    if (bootBytes.size() < 512)
        return {};
    const BootSector boot = BootSector::parse(bootBytes);
    const std::uint64_t sectorSize = boot.bytesPerSector;
    // Sector sizes outside 128 to 8192 bytes are taken as a boot sector that describes no volume,
    // which also gives an empty label.
    if (sectorSize < 128 || sectorSize > 8192)
        return {};
    const auto start = std::uint64_t(boot.rootDirStartSector()) * sectorSize;
    const auto length = std::uint64_t(boot.rootDirSectors()) * sectorSize;
    // The whole root directory must lie inside the partition, so a label is never taken from bytes
    // past the partition's end.
    if (start + length > p.byteCount())
        return {};
    const Bytes root = source.read(p.byteOffset() + start, std::size_t(length));
    return GEMDOSDirectory::volumeLabel(root);
}

} // namespace

std::vector<PartitionSummary> listDiskPartitions(const ContainerSource &source)
{
    std::vector<PartitionSummary> summaries;
    for (DiskPartition &p : readPartitionTable(source)) {
        // Partitions not marked as able to hold GEMDOS are never read, and their label stays
        // empty.
        std::string label = p.mayHoldGEMDOS ? labelOf(source, p) : std::string();
        summaries.push_back({std::move(p), std::move(label)});
    }
    return summaries;
}

std::vector<PartitionSummary> listDiskPartitions(const std::filesystem::path &filePath)
{
    try {
        if (!isGzipped(filePath))
            return listDiskPartitions(ContainerSource::ofFile(filePath));
        // Unpacked as an open would, within the same bound.
        const Bytes disk = gzipcodec::unpack(host::readFileUpTo(filePath, kMaxWholeFileBytes),
                                             kMaxWholeFileBytes);
        return listDiskPartitions(ContainerSource::ofBytes(disk));
    } catch (const host::HostError &e) {
        throw DiskImageError::cannotOpen(filePath, e);
    }
}
