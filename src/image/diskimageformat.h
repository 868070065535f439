#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The container kinds that can be opened, chosen by file-name extension.
enum class DiskImageFormat
{
    st,
    msa,
    dim,
    ahd
};

// Every container, in the order file panels list them: the writable ones first.
inline constexpr std::array<DiskImageFormat, 4> allDiskImageFormats = {
    DiskImageFormat::st, DiskImageFormat::msa, DiskImageFormat::dim, DiskImageFormat::ahd};

// The extension of the container's files, in lower case and without the dot.
std::string_view fileExtension(DiskImageFormat format);
// .dim and .ahd are sources only: they can be read but never written back.
bool isReadOnlySource(DiskImageFormat format);
// The containers this program writes, in the order of allDiskImageFormats.
std::vector<DiskImageFormat> writableDiskImageFormats();

// The file name's extension without the dot, in lower case; empty when there is none.
std::string lowerCaseExtension(const std::filesystem::path &filePath);
std::optional<DiskImageFormat> detectDiskImageFormat(const std::filesystem::path &filePath);
// Throws DiskImageError::invalidFormat for an extension no container has.
DiskImageFormat requireDiskImageFormat(const std::filesystem::path &filePath);
// The container a file of this name is written in. Throws as requireDiskImageFormat, and
// DiskImageError::readOnly for the extension of a read-only source.
DiskImageFormat requireWritableFormat(const std::filesystem::path &filePath);
