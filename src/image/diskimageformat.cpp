/*
 * Maps each DiskImageFormat to a row in one table of extensions and flags, and answers every
 * per-format query by looking up that row. File names are classified by their lower-cased last
 * extension. A trailing .gz is stripped first, and it then rules out the archive rows. The require
 * functions wrap detection and turn a miss into a DiskImageError, as they do a read-only source
 * when writing.
 */
#include "image/diskimageformat.h"

#include "base/asciicase.h"
#include "base/bytes.h"
#include "image/diskimageerror.h"

namespace {

// One row per format. kFormats has a row for each of the seven enumerators, and row() stops the
// program for a value without one.
struct FormatRow
{
    DiskImageFormat format;
    std::string_view extension;
    std::string_view otherExtension; // empty for most
    bool readOnlySource;
    bool archive;
    bool hardDisk;
};

// Row order is detection order: detectDiskImageFormat returns the first row that matches.
constexpr FormatRow kFormats[] = {
    {DiskImageFormat::st, "st", "", false, false, false},
    {DiskImageFormat::msa, "msa", "", false, false, false},
    {DiskImageFormat::img, "img", "hd", false, false, true},
    {DiskImageFormat::dim, "dim", "", true, false, false},
    {DiskImageFormat::ahd, "ahd", "", true, false, true},
    {DiskImageFormat::zip, "zip", "", true, true, false},
    {DiskImageFormat::lzh, "lzh", "", true, true, false},
};

const FormatRow &row(DiskImageFormat format)
{
    for (const FormatRow &r : kFormats)
        if (r.format == format)
            return r;
    programError("unknown DiskImageFormat");
}

// Without the leading dot, as written.
std::string extensionOf(const std::filesystem::path &filePath)
{
    const std::string extension = filePath.extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

} // namespace

std::string_view fileExtension(DiskImageFormat format)
{
    return row(format).extension;
}

std::vector<std::string_view> fileExtensions(DiskImageFormat format)
{
    const FormatRow &r = row(format);
    if (r.otherExtension.empty())
        return {r.extension};
    return {r.extension, r.otherExtension};
}

bool isHardDisk(DiskImageFormat format)
{
    return row(format).hardDisk;
}

bool isReadOnlySource(DiskImageFormat format)
{
    return row(format).readOnlySource;
}

bool isArchive(DiskImageFormat format)
{
    return row(format).archive;
}

std::vector<DiskImageFormat> writableDiskImageFormats()
{
    std::vector<DiskImageFormat> formats;
    // With the current table this keeps only st and msa, because img is a hard disk and the rest
    // are read-only sources.
    for (const DiskImageFormat format : allDiskImageFormats)
        if (!isReadOnlySource(format) && !isHardDisk(format))
            formats.push_back(format);
    return formats;
}

std::string lowerCaseExtension(const std::filesystem::path &filePath)
{
    return asciiLowerCase(extensionOf(filePath));
}

bool isGzipped(const std::filesystem::path &filePath)
{
    return lowerCaseExtension(filePath) == "gz";
}

std::optional<DiskImageFormat> detectDiskImageFormat(const std::filesystem::path &filePath)
{
    const bool gzipped = isGzipped(filePath);
    // For "game.st.gz" the stem is "game.st", so the extension looked up is "st". For "x.gz" it is
    // empty and matches no row.
    const std::string extension = lowerCaseExtension(gzipped ? filePath.stem() : filePath);
    for (const FormatRow &r : kFormats)
        if ((r.extension == extension ||
             (!r.otherExtension.empty() && r.otherExtension == extension)) &&
            !(gzipped && r.archive))
            return r.format;
    return std::nullopt;
}

DiskImageFormat requireDiskImageFormat(const std::filesystem::path &filePath)
{
    const auto format = detectDiskImageFormat(filePath);
    if (!format)
        throw DiskImageError::invalidFormat("Unsupported file extension: " +
                                            extensionOf(filePath));
    return *format;
}

DiskImageFormat requireWritableFormat(const std::filesystem::path &filePath)
{
    const DiskImageFormat format = requireDiskImageFormat(filePath);
    // img passes here, although writableDiskImageFormats leaves it out.
    if (isReadOnlySource(format))
        throw DiskImageError::readOnly();
    return format;
}
