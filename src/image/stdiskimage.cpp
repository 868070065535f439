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

std::unique_ptr<STDiskImage> STDiskImage::load(const std::filesystem::path &url)
{
    if (lowerCaseExtension(url) != "ahd")
        return fromFileData(url, readContainerFile(url));
    try {
        auto image = decodeAHD(AHDSource{host::fileSize(url), [&url](auto offset, auto count) {
                                             return host::readFileRange(url, offset, count);
                                         }});
        image->setSourceURL(url);
        return image;
    } catch (const host::HostError &e) {
        throw DiskImageError::ioError(e.what());
    }
}

std::unique_ptr<STDiskImage> STDiskImage::fromFileData(const std::filesystem::path &url,
                                                       Bytes file)
{
    const std::string extension = lowerCaseExtension(url);
    std::unique_ptr<STDiskImage> image;
    if (extension == "dim" && hasDIMHeader(file))
        image = decodeDIM(file);
    else if (extension == "ahd")
        image = decodeAHD(file);
    else
        return loadRaw(url, std::move(file));
    image->setSourceURL(url);
    return image;
}

std::unique_ptr<STDiskImage> STDiskImage::loadRaw(const std::filesystem::path &url, Bytes fileData)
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
    const bool renamedDIM = lowerCaseExtension(url) == "dim";
    auto image = std::make_unique<STDiskImage>(
        *geometry, std::move(fileData), renamedDIM ? "ST (raw) [renamed .dim]" : "ST (raw)");
    image->setSourceURL(url);
    return image;
}

void STDiskImage::writeContainer(const std::filesystem::path &url) const
{
    host::writeFileAtomically(url, raw());
}
