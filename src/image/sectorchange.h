#pragma once

#include "base/bytes.h"

#include <cstdint>
#include <vector>

class DiskImage;

// The sectors one edit of an image overwrote, each with its contents before and after, so that
// the edit can be taken back and made again. Sectors the edit left as they were are not held.
class SectorChange
{
public:
    struct Sector
    {
        std::int64_t number = 0;
        Bytes before;
        Bytes after;
    };

    SectorChange() = default;
    explicit SectorChange(std::vector<Sector> sectors);

    bool isEmpty() const { return m_sectors.empty(); }
    const std::vector<Sector> &sectors() const { return m_sectors; }
    // The memory the contents take.
    std::size_t byteCount() const;

    // Writes the contents from before the edit back.
    void revert(DiskImage &image) const;
    // Writes the contents the edit left.
    void apply(DiskImage &image) const;

private:
    std::vector<Sector> m_sectors;
};
