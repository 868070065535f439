#include "cli/imagefile.h"

#include "cli/imagecontainer.h"
#include "image/diskimageerror.h"
#include "image/diskimagefiles.h"

ImageFile::ImageFile(std::filesystem::path path) : m_path(std::move(path)), m_image(load(m_path))
{
}

std::unique_ptr<DiskImage> ImageFile::load(const std::filesystem::path &path)
{
    try {
        return loadDiskImage(path);
    } catch (const DiskImageError &e) {
        // Failures to read already say which file.
        if (e.kind() == DiskImageErrorKind::ioError)
            throw;
        throw e.about(path);
    }
}

GEMDOSFilesystem &ImageFile::volume()
{
    if (!m_volume) {
        try {
            m_volume = std::make_unique<GEMDOSFilesystem>(m_image);
        } catch (const DiskImageError &e) {
            throw e.about(m_path);
        }
    }
    return *m_volume;
}

void ImageFile::requireWritable(const std::filesystem::path &source,
                                const std::optional<std::filesystem::path> &output)
{
    if (output) {
        imagecontainer::writableFormat(*output);
        return;
    }
    const auto format = detectDiskImageFormat(source);
    if (format && isReadOnlySource(*format))
        throw DiskImageError::readOnly();
}

void ImageFile::save(const std::optional<std::filesystem::path> &output)
{
    if (output)
        writeDiskImage(*m_image, *output);
    else
        m_image->save(m_path);
}

void ImageFile::edit(const std::filesystem::path &source,
                     const std::optional<std::filesystem::path> &output,
                     const std::function<void(GEMDOSFilesystem &)> &change)
{
    requireWritable(source, output);
    ImageFile file(source);
    change(file.volume());
    file.save(output);
}
