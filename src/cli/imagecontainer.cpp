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

void save(DiskImage &image, DiskImageFormat format, const std::filesystem::path &file)
{
    if (format == DiskImageFormat::msa) {
        if (dynamic_cast<MSADiskImage *>(&image))
            image.save(file);
        else
            DiskImage::saveContainerBytes(
                file, MSADiskImage::encode(image.geometry(), image.sectorData()));
        return;
    }
    if (dynamic_cast<STDiskImage *>(&image))
        image.save(file);
    else
        DiskImage::saveContainerBytes(file, image.sectorData());
}

std::shared_ptr<DiskImage> blank(DiskImageFormat format, const DiskGeometry &geometry)
{
    if (format == DiskImageFormat::msa)
        return std::make_shared<MSADiskImage>(geometry);
    return std::make_shared<STDiskImage>(geometry);
}

} // namespace imagecontainer
