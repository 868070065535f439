/*
 * Opens a disk image file for a command, mounts its GEMDOS volume when first asked, and writes the
 * image back. The constructor loads through load, which refuses --member for anything but an
 * archive and attaches the path to the core's errors. volume builds the filesystem over the shared
 * image on its first call and keeps it. edit runs the whole modifying sequence: requireWritable
 * checks the destination, a lock is taken on the file to be written if it already exists, the
 * image is loaded and mounted, the callback changes it in memory, and save writes it once, to
 * output or back to the source.
 */
#include "cli/imagefile.h"

#include "cli/command.h"
#include "cli/imagecontainer.h"
#include "cli/usageerror.h"
#include "host/filelock.h"
#include "host/hostfilesystem.h"
#include "image/diskimageerror.h"
#include "image/diskimagefiles.h"

std::string memberOptionHelp()
{
    return "  --member NAME  the disk image NAME (its path or file name) inside a .zip or\n"
           "                 .lzh IMAGE; needed when the archive holds several\n";
}

// load reads m_path, which is valid here only because m_path is declared before m_image and so is
// initialized first; swapping the two declarations would hand load an unconstructed path.
ImageFile::ImageFile(std::filesystem::path path, const std::optional<std::string> &member,
                     std::optional<int> partition)
    : m_path(std::move(path)), m_image(load(m_path, member, partition))
{
}

std::unique_ptr<DiskImage> ImageFile::load(const std::filesystem::path &path,
                                           const std::optional<std::string> &member,
                                           std::optional<int> partition)
{
    const auto format = detectDiskImageFormat(path);
    // An unrecognized format leaves format empty, so a member is refused for it as well.
    if (member && !(format && isArchive(*format)))
        throw UsageError("--member applies only to .zip and .lzh archives, not to " +
                         path.filename().string());
    try {
        return loadDiskImage(path, member, partition);
    } catch (const DiskImageError &e) {
        // Failures to read already say which file.
        if (e.kind() == DiskImageErrorKind::ioError)
            throw;
        // Every other kind gets the path attached through about, so the message names the image.
        throw e.about(path);
    }
}

GEMDOSFilesystem &ImageFile::volume()
{
    // Mounting errors are rethrown with the path; after a failure m_volume stays empty, so the
    // next call tries again.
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
                                const std::optional<std::filesystem::path> &output, bool force)
{
    // With an output the source is never written, so only the output is checked: its extension
    // must name a writable container, an existing file needs force, and the host must allow
    // writing it.
    if (output) {
        imagecontainer::writableFormat(*output);
        refuseToReplace(*output, force);
        host::requireWritableFile(*output);
        return;
    }
    // Without an output the source is written back in its own container, so a read-only container
    // format is refused before the host is asked.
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

void ImageFile::edit(const std::filesystem::path &source, const std::optional<std::string> &member,
                     const std::optional<std::filesystem::path> &output, bool force,
                     const std::function<void(GEMDOSFilesystem &)> &change,
                     std::optional<int> partition)
{
    // Checking before loading means nothing is read when the write could not succeed.
    requireWritable(source, output, force);
    const std::filesystem::path written = output.value_or(source);
    // A new output file has nothing to lock yet, so the lock is taken only on a file that exists.
    std::optional<host::FileLock> lock;
    if (host::exists(written))
        lock.emplace(written);
    // The image is loaded after the lock is held, so the bytes changed are the ones read under the
    // lock.
    ImageFile file(source, member, partition);
    change(file.volume());
    file.save(output);
}
