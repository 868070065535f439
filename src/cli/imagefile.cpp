#include "cli/imagefile.h"

#include "cli/command.h"
#include "cli/imagecontainer.h"
#include "host/filelock.h"
#include "host/hostfilesystem.h"
#include "image/diskimageerror.h"
#include "image/diskimagefiles.h"

ImageFile::ImageFile(std::filesystem::path path)
    : m_path(std::move(path)), m_image(loadDiskImage(m_path))
{
}

GEMDOSFilesystem &ImageFile::volume()
{
    if (!m_volume)
        m_volume = std::make_unique<GEMDOSFilesystem>(m_image);
    return *m_volume;
}

void ImageFile::requireWritable(const std::filesystem::path &source,
                                const std::optional<std::filesystem::path> &output, bool force)
{
    if (output) {
        imagecontainer::writableFormat(*output);
        refuseToReplace(*output, force);
        host::requireWritableFile(*output);
        return;
    }
    const auto format = detectDiskImageFormat(source);
    if (format && isReadOnlySource(*format))
        throw DiskImageError::readOnly();
    host::requireWritableFile(source);
}

void ImageFile::save(const std::optional<std::filesystem::path> &output)
{
    if (output)
        writeDiskImage(*m_image, *output);
    else
        m_image->save(m_path);
}

void ImageFile::edit(const std::filesystem::path &source,
                     const std::optional<std::filesystem::path> &output, bool force,
                     const std::function<void(GEMDOSFilesystem &)> &change)
{
    requireWritable(source, output, force);
    const std::filesystem::path written = output.value_or(source);
    std::optional<host::FileLock> lock;
    if (host::exists(written))
        lock.emplace(written);
    ImageFile file(source);
    change(file.volume());
    file.save(output);
}
