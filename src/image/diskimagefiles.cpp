/*
 * Chooses a container from a file's extension and routes loading, creating and saving to the
 * container classes. Loading runs through load: an archive goes to decodeMember, a gzip'd file is
 * unpacked and decoded from memory, and any other file is decoded directly. decode reads hard-disk
 * formats from the source as they need, and reads every other container whole, up to
 * kMaxWholeFileBytes. Host failures while opening become cannotOpen errors naming the file. Saving
 * saves an image that already has the target container, and otherwise encodes its sectors either
 * straight into a file or into a new image of that container.
 */
#include "image/diskimagefiles.h"

#include "host/hostfilesystem.h"
#include "image/ahdloader.h"
#include "image/archivemembers.h"
#include "image/containersource.h"
#include "image/dimloader.h"
#include "image/diskimageerror.h"
#include "image/gzipcodec.h"
#include "image/harddiskpartitionimage.h"
#include "image/msadiskimage.h"
#include "image/stdiskimage.h"

#include <functional>

namespace {

Bytes readWhole(const ContainerSource &source)
{
    // The size is checked before any read, so a file over 2 × 64 MiB is refused without allocating
    // the buffer.
    if (source.size > kMaxWholeFileBytes)
        throw DiskImageError::invalidFormat("Disk image file is larger than 128 MiB");
    return source.read(0, std::size_t(source.size));
}

// fromOwnFile: the source is the file the image stands for, which a hard disk's partition is
// written back into.
std::unique_ptr<DiskImage> decode(DiskImageFormat format, const ContainerSource &source,
                                  std::optional<int> partitionNumber, bool fromOwnFile)
{
    // Hard-disk formats are handled before readWhole, so they are not read whole and are not held
    // to its size cap.
    if (format == DiskImageFormat::ahd)
        return decodeAHD(source, partitionNumber);
    if (format == DiskImageFormat::img)
        return HardDiskPartitionImage::decode(source, partitionNumber, fromOwnFile);
    if (partitionNumber)
        throw DiskImageError::invalidFormat("Only hard-disk images have partitions");
    Bytes file = readWhole(source);
    switch (format) {
    case DiskImageFormat::st:
        return STDiskImage::decode(std::move(file), STDiskImage::Origin::raw);
    case DiskImageFormat::msa:
        return MSADiskImage::decode(file);
    case DiskImageFormat::dim:
        // A .dim file without the DIM header is read as a raw sector dump and remembered as
        // rawNamedDIM.
        if (hasDIMHeader(file))
            return decodeDIM(file);
        return STDiskImage::decode(std::move(file), STDiskImage::Origin::rawNamedDIM);
    // ahd and img have already returned above, and the archive formats fall through to
    // programError.
    case DiskImageFormat::ahd:
    case DiskImageFormat::img:
    case DiskImageFormat::zip:
    case DiskImageFormat::lzh:
        break;
    }
    programError("unknown DiskImageFormat");
}

// The disk image a member of an archive holds; the image stands for the archive, from which
// it is never written back.
std::unique_ptr<DiskImage> decodeMember(DiskImageFormat archive, const ContainerSource &source,
                                        const std::optional<std::string> &member,
                                        std::optional<int> partitionNumber)
{
    const Bytes file = readWhole(source);
    // The extracted member is held to the same size cap as a whole file.
    const archivemembers::Member found =
        archivemembers::extractDiskImage(file, archive, member, kMaxWholeFileBytes);
    std::unique_ptr<DiskImage> image;
    try {
        // The member's own name chooses its container. fromOwnFile is false because a member is
        // never written back.
        image = decode(requireDiskImageFormat(found.name), ContainerSource::ofBytes(found.data),
                       partitionNumber, false);
    } catch (const DiskImageError &e) {
        // The error text gains the member's name, so the user sees which file inside the archive
        // failed.
        throw e.about(found.name);
    }
    // format() now reports the archive, while containerFormat() still names the member's
    // container.
    image->setFormat(archive);
    return image;
}

std::unique_ptr<DiskImage> load(const std::filesystem::path &filePath,
                                const std::function<ContainerSource()> &open, bool onFile,
                                const std::optional<std::string> &member,
                                std::optional<int> partitionNumber)
{
    // An unknown extension throws here, before open() is called, so the file is never read.
    const DiskImageFormat format = requireDiskImageFormat(filePath);
    std::unique_ptr<DiskImage> image;
    try {
        if (isArchive(format)) {
            image = decodeMember(format, open(), member, partitionNumber);
        } else if (isGzipped(filePath)) {
            // The unpacked size is capped too. The bytes are decoded from memory, so fromOwnFile
            // is false even for a hard disk.
            const Bytes file = gzipcodec::unpack(readWhole(open()), kMaxWholeFileBytes);
            image = decode(format, ContainerSource::ofBytes(file), partitionNumber, false);
        } else {
            // onFile is true only when called from loadDiskImage, so only a hard disk read from
            // its own file is written back into it.
            image = decode(format, open(), partitionNumber, onFile);
        }
    } catch (const host::HostError &e) {
        // Only HostErrors are rewrapped; DiskImageErrors from decoding pass unchanged.
        throw DiskImageError::cannotOpen(filePath, e);
    }
    // The source is the outer file (the archive or the .gz), not the member inside it.
    image->setSourcePath(filePath);
    return image;
}

} // namespace

std::unique_ptr<DiskImage> loadDiskImage(const std::filesystem::path &filePath,
                                         const std::optional<std::string> &member,
                                         std::optional<int> partitionNumber)
{
    // Taken first: a change while the file is read shows as a change at the next save.
    const auto stamp = host::fileStamp(filePath);
    auto image = load(
        filePath, [&] { return ContainerSource::ofFile(filePath); }, true, member,
        partitionNumber);
    // The stamp is set only after loading succeeds. Images loaded from data get none, so a later
    // save there replaces whatever is there.
    image->setSourceStamp(stamp);
    return image;
}

std::unique_ptr<DiskImage> loadDiskImageFromData(const std::filesystem::path &filePath,
                                                 ByteView file,
                                                 const std::optional<std::string> &member,
                                                 std::optional<int> partitionNumber)
{
    return load(
        filePath, [&] { return ContainerSource::ofBytes(file); }, false, member, partitionNumber);
}

std::vector<std::string> diskImagesInArchive(const std::filesystem::path &filePath)
{
    const auto format = detectDiskImageFormat(filePath);
    // An unknown extension gives an empty list instead of an error, as does any container that is
    // not an archive.
    if (!format || !isArchive(*format))
        return {};
    try {
        return archivemembers::diskImageNames(readWhole(ContainerSource::ofFile(filePath)),
                                              *format);
    } catch (const host::HostError &e) {
        throw DiskImageError::cannotOpen(filePath, e);
    }
}

bool isPartitionedImage(const std::filesystem::path &filePath)
{
    const auto format = detectDiskImageFormat(filePath);
    return format && isHardDisk(*format);
}

namespace {

// Only a partition of a raw hard disk has the rest of a disk to write around it.
DiskImageError notAHardDisk(const std::filesystem::path &filePath)
{
    return DiskImageError::invalidFormat(
               "Only a partition opened from a raw hard-disk image (.img, .hd) can be saved "
               "as one; choose .st or .msa")
        .about(filePath.filename());
}

std::shared_ptr<DiskImage> blankImage(DiskImageFormat format, const DiskGeometry &geometry)
{
    // No geometry check is made here: blankDiskImage adds requireAllocatable, while
    // saveDiskImageAs leaves the geometry to the container's constructor.
    switch (format) {
    case DiskImageFormat::st:
        return std::make_shared<STDiskImage>(geometry);
    case DiskImageFormat::msa:
        return std::make_shared<MSADiskImage>(geometry);
    case DiskImageFormat::dim:
    case DiskImageFormat::ahd:
    case DiskImageFormat::img:
    case DiskImageFormat::zip:
    case DiskImageFormat::lzh:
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
    // Only in this case does the image come to stand for the file. Otherwise its path, stamp and
    // modified flag stay as they were.
    if (image.containerFormat() == format) {
        image.save(filePath);
        return true;
    }
    // Encoded from the sectors where they are, without building an image of that container.
    switch (format) {
    case DiskImageFormat::st:
        // A raw .st file is just the sector bytes in order.
        DiskImage::saveContainerBytes(filePath, image.sectorData());
        return false;
    case DiskImageFormat::msa:
        DiskImage::saveContainerBytes(filePath,
                                      MSADiskImage::encode(image.geometry(), image.sectorData()));
        return false;
    case DiskImageFormat::img:
        // The image's container is not img here, so it cannot be a partition that has a hard disk
        // to write around.
        throw notAHardDisk(filePath);
    case DiskImageFormat::dim:
    case DiskImageFormat::ahd:
    case DiskImageFormat::zip:
    case DiskImageFormat::lzh:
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
    // A hard-disk target is accepted only through the same-container branch above.
    if (isHardDisk(format))
        throw notAHardDisk(filePath);
    // Made before anything is written, so that a geometry the container refuses writes
    // nothing; a hard-disk partition may be larger than any new disk.
    auto saved = blankImage(format, image->geometry());
    // The copy marks the new image modified, and the save then clears that flag. The old image is
    // left untouched and still stands for its own file.
    saved->writeAll(image->sectorData());
    saved->save(filePath);
    return saved;
}
