#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The container kinds that can be opened, chosen by file-name extension. Any but an archive
// may also come gzip'd, with ".gz" after its own extension.
enum class DiskImageFormat
{
    st,
    msa,
    dim,
    ahd,
    img, // a raw hard disk, also named .hd: one partition is opened and written back
    zip, // an archive of files, some of them disk images
    lzh
};

// Every container, in the order file panels list them: the writable ones first.
inline constexpr std::array<DiskImageFormat, 7> allDiskImageFormats = {
    DiskImageFormat::st,  DiskImageFormat::msa, DiskImageFormat::img, DiskImageFormat::dim,
    DiskImageFormat::ahd, DiskImageFormat::zip, DiskImageFormat::lzh};

// The extension of the container's files, in lower case and without the dot: the first of
// fileExtensions().
std::string_view fileExtension(DiskImageFormat format);
// Every extension the container's files have.
std::vector<std::string_view> fileExtensions(DiskImageFormat format);
// .dim, .ahd and the archives are sources only: they can be read but never written back.
bool isReadOnlySource(DiskImageFormat format);
// An archive holds disk images among other files; one of them is opened.
bool isArchive(DiskImageFormat format);
// A hard disk holds partitions, of which one is opened.
bool isHardDisk(DiskImageFormat format);
// The containers any image can be written in, in the order of allDiskImageFormats: not a raw
// hard disk, which only a partition of one is written back to.
std::vector<DiskImageFormat> writableDiskImageFormats();

// The file name's extension without the dot, in lower case; empty when there is none.
std::string lowerCaseExtension(const std::filesystem::path &filePath);
// "game.st.gz" is a gzip'd .st; "disks.zip.gz" is nothing.
std::optional<DiskImageFormat> detectDiskImageFormat(const std::filesystem::path &filePath);
// The file name ends in ".gz": the container is stored gzip'd.
bool isGzipped(const std::filesystem::path &filePath);
// Throws DiskImageError::invalidFormat for an extension no container has.
DiskImageFormat requireDiskImageFormat(const std::filesystem::path &filePath);
// The container a file of this name is written in. Throws as requireDiskImageFormat, and
// DiskImageError::readOnly for the extension of a read-only source.
DiskImageFormat requireWritableFormat(const std::filesystem::path &filePath);
