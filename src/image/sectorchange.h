#pragma once

#include "base/bytes.h"

#include <cstdint>
#include <vector>

class DiskImage;

// The sectors one edit of an image overwrote, each with its contents before and after, so that
// the edit can be taken back and made again. Sectors the edit left as they were are not held.
// The contents lie back to back in two buffers, not one allocation per sector.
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
    // Every sector's contents must have the same size.
    explicit SectorChange(const std::vector<Sector> &sectors);
    // before and after hold the contents of the numbered sectors, in that order.
    SectorChange(std::vector<std::int64_t> numbers, Bytes before, Bytes after);

    bool isEmpty() const { return m_numbers.empty(); }
    std::size_t sectorCount() const { return m_numbers.size(); }
    std::int64_t number(std::size_t index) const { return m_numbers[index]; }
    ByteView before(std::size_t index) const;
    ByteView after(std::size_t index) const;
    // The memory the contents take.
    std::size_t byteCount() const;

    // Writes the contents from before the edit back.
    void revert(DiskImage &image) const;
    // Writes the contents the edit left.
    void apply(DiskImage &image) const;

private:
    std::size_t sectorSize() const
    {
        return m_numbers.empty() ? 0 : m_before.size() / m_numbers.size();
    }

    std::vector<std::int64_t> m_numbers;
    Bytes m_before;
    Bytes m_after;
};
