#include "cli/imagecontainer.h"

#include "cli/usageerror.h"
#include "image/msadiskimage.h"
#include "image/stdiskimage.h"

namespace imagecontainer {

DiskImageFormat writableFormat(const std::filesystem::path &file)
{
    const auto format = detectDiskImageFormat(file);
    if (!format || isReadOnlySource(*format))
        throw UsageError("cannot write " + file.filename().string() +
                         ": choose a name ending in .st or .msa");
    return *format;
}

std::shared_ptr<DiskImage> inContainer(std::shared_ptr<DiskImage> image, DiskImageFormat format)
{
    if (format == DiskImageFormat::msa) {
        if (std::dynamic_pointer_cast<MSADiskImage>(image))
            return image;
        auto converted = std::make_shared<MSADiskImage>(image->geometry());
        converted->writeAll(image->rawData());
        return converted;
    }
    if (std::dynamic_pointer_cast<STDiskImage>(image))
        return image;
    return std::make_shared<STDiskImage>(image->geometry(), image->rawData(), "ST (raw)");
}

std::shared_ptr<DiskImage> blank(DiskImageFormat format, const DiskGeometry &geometry)
{
    if (format == DiskImageFormat::msa)
        return std::make_shared<MSADiskImage>(geometry);
    return std::make_shared<STDiskImage>(geometry);
}

} // namespace imagecontainer
