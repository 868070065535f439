#pragma once

#include "cli/commandline.h"
#include "gemdos/gemdosfilesystem.h"
#include "image/diskimage.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The option that picks the disk image inside a .zip or .lzh IMAGE, and its help line.
inline const OptionSpec kMemberOption{"--member", "", true};
std::string memberOptionHelp();

// An image file opened by a command: loaded, mounted when needed, saved at most once.
class ImageFile
{
public:
    // Throws the core's errors. member names the disk image to take from an archive; the
    // partition number chooses one of a hard-disk image's partitions.
    explicit ImageFile(std::filesystem::path path, const std::optional<std::string> &member = {},
                       std::optional<int> partition = std::nullopt);

    // Loads an image file; every error names the file. A member for a file that is no
    // archive is a UsageError.
    static std::unique_ptr<DiskImage> load(const std::filesystem::path &path,
                                           const std::optional<std::string> &member = {},
                                           std::optional<int> partition = std::nullopt);

    const std::filesystem::path &path() const { return m_path; }
    DiskImage &image() const { return *m_image; }
    // Mounts on first use.
    GEMDOSFilesystem &volume();

    // Call before changing anything: DiskImageError::readOnly for a .dim or .ahd source
    // without output, HostError::readOnly for a file that may not be written, UsageError for an
    // output the tool cannot write, and "File already exists" for an existing output unless
    // forced.
    static void requireWritable(const std::filesystem::path &source,
                                const std::optional<std::filesystem::path> &output, bool force);
    // Atomically: to output, in the container its extension names, otherwise back to the
    // file in its own container.
    void save(const std::optional<std::filesystem::path> &output);

    // What every modifying command does: check, lock the file it writes, load, change in
    // memory, save once. A change that throws saves nothing; so does a file that another
    // program changed meanwhile.
    static void edit(const std::filesystem::path &source, const std::optional<std::string> &member,
                     const std::optional<std::filesystem::path> &output, bool force,
                     const std::function<void(GEMDOSFilesystem &)> &change,
                     std::optional<int> partition = std::nullopt);

private:
    std::filesystem::path m_path;
    std::shared_ptr<DiskImage> m_image;
    std::unique_ptr<GEMDOSFilesystem> m_volume;
};
