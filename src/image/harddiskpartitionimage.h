#pragma once

#include "image/ahdloader.h"
#include "image/diskimage.h"

#include <memory>
#include <optional>

// One partition of a raw hard-disk file (.img, .hd), opened to be written back. Only the
// partition is held in memory; the rest of the disk stays in the source file, and a save copies
// it around the partition by the kernel, so that memory and the bytes written follow the
// partition, not the disk. A disk unpacked from gzip has no file to copy from and is held whole.
class HardDiskPartitionImage : public DiskImage
{
public:
    // taken from a disk whose bytes are read from its file at every save, or, given, held in
    // memory.
    explicit HardDiskPartitionImage(TakenPartition taken,
                                    std::optional<Bytes> wholeDisk = std::nullopt);

    // The partition as loadDiskImage chooses it; the whole disk is kept when it is not read from
    // its own file. Throws DiskImageError::invalidFormat for a file without a partition table.
    static std::unique_ptr<HardDiskPartitionImage>
    decode(const ContainerSource &source, std::optional<int> partitionNumber, bool fromOwnFile);

    DiskImageFormat containerFormat() const override { return DiskImageFormat::img; }
    std::string formatName() const override;
    bool isHardDiskPartition() const override { return true; }
    const DiskPartition &partition() const { return m_partition; }
    // The whole disk with the partition's current bytes in place. For a disk on file, read from
    // the file (refused when that is too large to hold).
    Bytes containerBytes() const override;

protected:
    host::FileStamp
    writeContainer(const std::filesystem::path &filePath,
                   const std::optional<host::FileStamp> &unchangedSince) const override;

private:
    DiskPartition m_partition;
    std::optional<Bytes> m_wholeDisk;
};
