#include "image/stdiskimage.h"

#include "host/hostfilesystem.h"
#include "image/diskimageerror.h"

namespace {

Bytes blankBuffer(const DiskGeometry &geometry)
{
    if (!isAllocatable(geometry, kMaxPartitionBytes))
        programError("blank image geometry out of range");
    return Bytes(std::size_t(geometry.totalBytes()), 0xE5);
}

DiskImageFormat formatOf(STDiskImage::Origin origin)
{
    switch (origin) {
    case STDiskImage::Origin::raw:
        return DiskImageFormat::st;
    case STDiskImage::Origin::rawNamedDIM:
    case STDiskImage::Origin::dim:
        return DiskImageFormat::dim;
    case STDiskImage::Origin::ahdPartition:
        return DiskImageFormat::ahd;
    }
    programError("unknown STDiskImage::Origin");
}

} // namespace

STDiskImage::STDiskImage(DiskGeometry geometry) : STDiskImage(geometry, blankBuffer(geometry)) {}

STDiskImage::STDiskImage(DiskGeometry geometry, Bytes raw, Origin origin)
    : DiskImage(geometry, std::move(raw), formatOf(origin)), m_origin(origin)
{
}

std::string STDiskImage::formatName() const
{
    // Once saved, the image is a raw dump, whatever it was read from.
    switch (format() == DiskImageFormat::st ? Origin::raw : m_origin) {
    case Origin::raw:
        return "ST (raw)";
    case Origin::rawNamedDIM:
        return "ST (raw) [renamed .dim]";
    case Origin::dim:
        return "Double Image (DIM)";
    case Origin::ahdPartition:
        return "AHD Hard Disk Partition";
    }
    programError("unknown STDiskImage::Origin");
}

std::unique_ptr<STDiskImage> STDiskImage::decode(Bytes file, Origin origin)
{
    const auto fileSize = std::int64_t(file.size());
    // The whole file stays in memory and is written back, not only the sectors it holds.
    if (fileSize > kMaxImageBytes)
        throw DiskImageError::invalidFormat("Disk image file is larger than 64 MiB");
    const auto geometry = DiskGeometry::detect(fileSize, ByteView(file));
    if (!geometry)
        throw DiskImageError::unknownGeometry(fileSize);
    if (fileSize < geometry->totalBytes())
        file.resize(std::size_t(geometry->totalBytes()), 0xE5);
    auto image = std::make_unique<STDiskImage>(*geometry, std::move(file), origin);
    // A sector the file holds only part of is as lost as one it does not hold.
    image->markMissingFrom(fileSize / geometry->bytesPerSector);
    return image;
}

host::FileStamp
STDiskImage::writeContainer(const std::filesystem::path &filePath,
                            const std::optional<host::FileStamp> &unchangedSince) const
{
    return host::writeFileAtomically(filePath, raw(), unchangedSince);
}
