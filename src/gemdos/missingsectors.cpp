/*
 * Returns the offset of the first byte of a file that falls on a sector the image lacks. It walks
 * the file's sectors in order and stops once the size is covered. It can also word that offset for
 * a problem message.
 */
#include "gemdos/missingsectors.h"

std::optional<std::int64_t> firstMissingByte(const DiskImage &image,
                                             const std::vector<std::int64_t> &sectors,
                                             std::int64_t size)
{
    const std::int64_t sectorBytes = image.geometry().bytesPerSector;
    // Only sectors that hold part of the size are tested: with 512-byte sectors and size 1000,
    // sectors 0 and 1 are checked, and i = 2 stops at 1024.
    for (std::size_t i = 0; i < sectors.size() && std::int64_t(i) * sectorBytes < size; ++i) {
        if (image.isSectorMissing(sectors[i]))
            return std::int64_t(i) * sectorBytes;
    }
    return std::nullopt;
}

std::string missingBytesText(std::int64_t firstMissing)
{
    return "lies beyond the end of the image file from byte " + std::to_string(firstMissing) +
           " on: the file is cut short, and what it held there is lost";
}
