#include "image/diskimagefiles.h"

#include "host/hostfilesystem.h"
#include "image/ahdloader.h"
#include "image/containersource.h"
#include "image/dimloader.h"
#include "image/diskimageerror.h"
#include "image/msadiskimage.h"
#include "image/stdiskimage.h"

#include <functional>

namespace {

// Every container but a hard disk is read whole; none that is legal comes near this.
constexpr std::uint64_t kMaxWholeFileBytes = 2 * kMaxImageBytes;

std::unique_ptr<DiskImage> decode(DiskImageFormat format, const ContainerSource &source,
                                  std::optional<int> partitionNumber)
{
    if (format == DiskImageFormat::ahd)
        return decodeAHD(source, partitionNumber);
    if (partitionNumber)
        throw DiskImageError::invalidFormat("Only hard-disk images have partitions");
    if (source.size > kMaxWholeFileBytes)
        throw DiskImageError::invalidFormat("Disk image file is larger than 128 MiB");
    Bytes file = source.read(0, std::size_t(source.size));
    switch (format) {
    case DiskImageFormat::st:
        return STDiskImage::decode(std::move(file), STDiskImage::Origin::raw);
    case DiskImageFormat::msa:
        return MSADiskImage::decode(file);
    case DiskImageFormat::dim:
        if (hasDIMHeader(file))
            return decodeDIM(file);
        return STDiskImage::decode(std::move(file), STDiskImage::Origin::rawNamedDIM);
    case DiskImageFormat::ahd:
        break;
    }
    programError("unknown DiskImageFormat");
}

std::unique_ptr<DiskImage> load(const std::filesystem::path &filePath,
                                const std::function<ContainerSource()> &open,
                                std::optional<int> partitionNumber)
{
    const DiskImageFormat format = requireDiskImageFormat(filePath);
    std::unique_ptr<DiskImage> image;
    try {
        image = decode(format, open(), partitionNumber);
    } catch (const host::HostError &e) {
        throw DiskImageError::cannotOpen(filePath, e);
    }
    image->setSourcePath(filePath);
    return image;
}

} // namespace

std::unique_ptr<DiskImage> loadDiskImage(const std::filesystem::path &filePath,
                                         std::optional<int> partitionNumber)
{
    // Taken first: a change while the file is read shows as a change at the next save.
    const auto stamp = host::fileStamp(filePath);
    auto image = load(
        filePath, [&] { return ContainerSource::ofFile(filePath); }, partitionNumber);
    image->setSourceStamp(stamp);
    return image;
}

std::unique_ptr<DiskImage> loadDiskImageFromData(const std::filesystem::path &filePath,
                                                 ByteView file, std::optional<int> partitionNumber)
{
    return load(
        filePath, [&] { return ContainerSource::ofBytes(file); }, partitionNumber);
}

bool isPartitionedImage(const std::filesystem::path &filePath)
{
    return detectDiskImageFormat(filePath) == DiskImageFormat::ahd;
}

namespace {

std::shared_ptr<DiskImage> blankImage(DiskImageFormat format, const DiskGeometry &geometry)
{
    switch (format) {
    case DiskImageFormat::st:
        return std::make_shared<STDiskImage>(geometry);
    case DiskImageFormat::msa:
        return std::make_shared<MSADiskImage>(geometry);
    case DiskImageFormat::dim:
    case DiskImageFormat::ahd:
        break;
    }
    programError("blank image of a read-only container");
}

} // namespace

std::shared_ptr<DiskImage> blankDiskImage(DiskImageFormat format, const DiskGeometry &geometry)
{
    requireAllocatable(geometry);
    return blankImage(format, geometry);
}

bool writeDiskImage(DiskImage &image, const std::filesystem::path &filePath)
{
    const DiskImageFormat format = requireWritableFormat(filePath);
    if (image.containerFormat() == format) {
        image.save(filePath);
        return true;
    }
    // Encoded from the sectors where they are, without building an image of that container.
    switch (format) {
    case DiskImageFormat::st:
        DiskImage::saveContainerBytes(filePath, image.sectorData());
        return false;
    case DiskImageFormat::msa:
        DiskImage::saveContainerBytes(filePath,
                                      MSADiskImage::encode(image.geometry(), image.sectorData()));
        return false;
    case DiskImageFormat::dim:
    case DiskImageFormat::ahd:
        break;
    }
    programError("writing a read-only container");
}

std::shared_ptr<DiskImage> saveDiskImageAs(const std::shared_ptr<DiskImage> &image,
                                           const std::filesystem::path &filePath)
{
    const DiskImageFormat format = requireWritableFormat(filePath);
    if (image->containerFormat() == format) {
        image->save(filePath);
        return image;
    }
    // Made before anything is written, so that a geometry the container refuses writes
    // nothing; a hard-disk partition may be larger than any new disk.
    auto saved = blankImage(format, image->geometry());
    saved->writeAll(image->sectorData());
    saved->save(filePath);
    return saved;
}
