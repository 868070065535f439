#pragma once

#include "base/bytes.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class DiskImage;

// The container kinds that can be opened, chosen by file-name extension.
enum class DiskImageFormat
{
    st,
    msa,
    dim,
    ahd
};

// The file name's extension without the dot, in lower case; empty when there is none.
std::string lowerCaseExtension(const std::filesystem::path &filePath);

std::optional<DiskImageFormat> detectDiskImageFormat(const std::filesystem::path &filePath);
// .dim and .ahd are sources only: they can be read but never written back.
bool isReadOnlySource(DiskImageFormat format);
// Loads any supported container; throws DiskImageError (invalidFormat for an unknown extension,
// before the file is read).
std::unique_ptr<DiskImage> loadDiskImage(const std::filesystem::path &filePath);
// The same for a file already in memory; filePath names it, chooses the container and becomes the
// image's sourcePath.
std::unique_ptr<DiskImage> loadDiskImageFromData(const std::filesystem::path &filePath,
                                                 Bytes file);
