#include "image/diskimageformat.h"

#include "image/diskimageerror.h"
#include "image/msadiskimage.h"
#include "image/stdiskimage.h"

#include <algorithm>

namespace {

// Without the leading dot, as written.
std::string extensionOf(const std::filesystem::path &filePath)
{
    const std::string extension = filePath.extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

DiskImageFormat requireFormat(const std::filesystem::path &filePath)
{
    const auto format = detectDiskImageFormat(filePath);
    if (!format)
        throw DiskImageError::invalidFormat("Unsupported file extension: " +
                                            extensionOf(filePath));
    return *format;
}

} // namespace

std::string lowerCaseExtension(const std::filesystem::path &filePath)
{
    std::string extension = extensionOf(filePath);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    });
    return extension;
}

std::optional<DiskImageFormat> detectDiskImageFormat(const std::filesystem::path &filePath)
{
    const std::string extension = lowerCaseExtension(filePath);
    if (extension == "st")
        return DiskImageFormat::st;
    if (extension == "msa")
        return DiskImageFormat::msa;
    if (extension == "dim")
        return DiskImageFormat::dim;
    if (extension == "ahd")
        return DiskImageFormat::ahd;
    return std::nullopt;
}

bool isReadOnlySource(DiskImageFormat format)
{
    return format == DiskImageFormat::dim || format == DiskImageFormat::ahd;
}

std::unique_ptr<DiskImage> loadDiskImage(const std::filesystem::path &filePath)
{
    requireFormat(filePath);
    return loadDiskImageFromData(filePath, DiskImage::readContainerFile(filePath));
}

std::unique_ptr<DiskImage> loadDiskImageFromData(const std::filesystem::path &filePath, Bytes file)
{
    if (requireFormat(filePath) != DiskImageFormat::msa)
        return STDiskImage::fromFileData(filePath, std::move(file));
    auto image = MSADiskImage::decode(file);
    image->setSourcePath(filePath);
    return image;
}
