/*
 * Keeps one partition of a raw hard disk as the DiskImage's bytes. When the disk did not come from
 * its own file, it also keeps a copy of the whole disk. decode checks for a partition table, takes
 * the chosen partition and picks which of the two forms to build. containerBytes and
 * writeContainer then lay the partition's current bytes over the whole disk, taken from memory or
 * from the source file.
 */
#include "image/harddiskpartitionimage.h"

#include "host/filesave.h"
#include "host/hostfilesystem.h"
#include "image/diskimageerror.h"

#include <algorithm>

HardDiskPartitionImage::HardDiskPartitionImage(TakenPartition taken,
                                               std::optional<Bytes> wholeDisk)
    : DiskImage(taken.geometry, std::move(taken.bytes), DiskImageFormat::img),
      m_partition(taken.partition), m_wholeDisk(std::move(wholeDisk))
{
}

std::unique_ptr<HardDiskPartitionImage>
HardDiskPartitionImage::decode(const ContainerSource &source, std::optional<int> partitionNumber,
                               bool fromOwnFile)
{
    // The 512-byte check comes first, so a file shorter than a root sector is refused before any
    // table is read.
    if (source.size < 512 || readPartitionTable(source).empty())
        throw DiskImageError::invalidFormat(
            "Not a partitioned hard-disk image: no Atari (AHDI) or DOS partition table found.");
    TakenPartition taken = takePartition(source, partitionNumber);
    if (fromOwnFile)
        return std::make_unique<HardDiskPartitionImage>(std::move(taken));
    // Only a disk held in memory is bounded here. A disk read from its own file is bounded when
    // containerBytes reads it.
    if (source.size > kMaxWholeFileBytes)
        throw DiskImageError::invalidFormat("Hard-disk image is larger than " +
                                            std::to_string(kMaxWholeFileBytes >> 20) + " MiB");
    return std::make_unique<HardDiskPartitionImage>(std::move(taken),
                                                    source.read(0, std::size_t(source.size)));
}

std::string HardDiskPartitionImage::formatName() const
{
    return "Raw Hard Disk, Partition " + std::to_string(m_partition.number);
}

Bytes HardDiskPartitionImage::containerBytes() const
{
    Bytes disk;
    if (m_wholeDisk) {
        // This is a copy, so the held disk keeps its bytes as loaded and each call starts from
        // them.
        disk = *m_wholeDisk;
    } else {
        const std::uint64_t size = host::fileSize(sourcePath());
        if (size > kMaxWholeFileBytes)
            throw DiskImageError::invalidFormat(
                "Hard-disk image is too large to be written other than as a raw .img or .hd");
        disk = host::readFileRange(sourcePath(), 0, std::size_t(size));
    }
    const ByteView bytes = raw();
    // A partition that reaches past the end of the disk bytes gets zero padding first, so the copy
    // stays in bounds.
    if (disk.size() < m_partition.byteOffset() + bytes.size())
        disk.resize(std::size_t(m_partition.byteOffset() + bytes.size()), 0);
    std::copy(bytes.begin(), bytes.end(), disk.begin() + std::ptrdiff_t(m_partition.byteOffset()));
    return disk;
}

host::FileStamp
HardDiskPartitionImage::writeContainer(const std::filesystem::path &filePath,
                                       const std::optional<host::FileStamp> &unchangedSince) const
{
    if (m_wholeDisk)
        return host::writeFileAtomically(filePath, containerBytes(), unchangedSince);
    // Only the partition's bytes come from memory. The rest of the file is copied from the source
    // path, with the source's stamp passed along.
    return host::writePatchedCopyAtomically(filePath, sourcePath(), sourceStamp(),
                                            m_partition.byteOffset(), raw(), unchangedSince);
}
