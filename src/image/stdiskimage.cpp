#include "image/stdiskimage.h"

#include "host/hostfilesystem.h"
#include "image/ahdloader.h"
#include "image/dimloader.h"
#include "image/diskimageerror.h"
#include "image/diskimageformat.h"

namespace {

Bytes blankBuffer(const DiskGeometry &geometry)
{
    if (!isAllocatable(geometry))
        programError("blank image geometry out of range");
    return Bytes(std::size_t(geometry.totalBytes()), 0xE5);
}

} // namespace

STDiskImage::STDiskImage(DiskGeometry geometry)
    : STDiskImage(geometry, blankBuffer(geometry), "ST (raw)")
{
}

STDiskImage::STDiskImage(DiskGeometry geometry, Bytes raw, std::string formatName)
    : DiskImage(geometry, std::move(raw)), m_formatName(std::move(formatName))
{
}

std::unique_ptr<STDiskImage> STDiskImage::load(const std::filesystem::path &filePath)
{
    if (lowerCaseExtension(filePath) != "ahd")
        return fromFileData(filePath, readContainerFile(filePath));
    try {
        auto image =
            decodeAHD(AHDSource{host::fileSize(filePath), [&filePath](auto offset, auto count) {
                                    return host::readFileRange(filePath, offset, count);
                                }});
        image->setSourcePath(filePath);
        return image;
    } catch (const host::HostError &e) {
        throw DiskImageError::ioError(e.what());
    }
}

std::unique_ptr<STDiskImage> STDiskImage::fromFileData(const std::filesystem::path &filePath,
                                                       Bytes file)
{
    const std::string extension = lowerCaseExtension(filePath);
    std::unique_ptr<STDiskImage> image;
    if (extension == "dim" && hasDIMHeader(file))
        image = decodeDIM(file);
    else if (extension == "ahd")
        image = decodeAHD(file);
    else
        return loadRaw(filePath, std::move(file));
    image->setSourcePath(filePath);
    return image;
}

std::unique_ptr<STDiskImage> STDiskImage::loadRaw(const std::filesystem::path &filePath,
                                                  Bytes fileData)
{
    const auto fileSize = std::int64_t(fileData.size());
    // The whole file stays in memory and is written back, not only the sectors it holds.
    if (fileSize > kMaxImageBytes)
        throw DiskImageError::invalidFormat("Disk image file is larger than 64 MiB");
    const auto geometry = DiskGeometry::detect(fileSize, ByteView(fileData));
    if (!geometry)
        throw DiskImageError::unknownGeometry(fileSize);
    if (fileSize < geometry->totalBytes())
        fileData.resize(std::size_t(geometry->totalBytes()), 0xE5);
    const bool renamedDIM = lowerCaseExtension(filePath) == "dim";
    auto image = std::make_unique<STDiskImage>(
        *geometry, std::move(fileData), renamedDIM ? "ST (raw) [renamed .dim]" : "ST (raw)");
    image->setSourcePath(filePath);
    return image;
}

void STDiskImage::writeContainer(const std::filesystem::path &filePath) const
{
    host::writeFileAtomically(filePath, raw());
}
