/*
 * Holds the overwritten sectors of one edit as a list of numbers plus two byte buffers, the
 * contents before and after, each laid out back to back in the same order. The sector size is
 * derived from the buffer length divided by the sector count, and before and after slice both
 * buffers with it. revert and apply write the slices back to a DiskImage in index order.
 */
#include "image/sectorchange.h"

#include "image/diskimage.h"

SectorChange::SectorChange(const std::vector<Sector> &sectors)
{
    for (const Sector &sector : sectors) {
        m_numbers.push_back(sector.number);
        m_before.insert(m_before.end(), sector.before.begin(), sector.before.end());
        m_after.insert(m_after.end(), sector.after.begin(), sector.after.end());
    }
}

SectorChange::SectorChange(std::vector<std::int64_t> numbers, Bytes before, Bytes after)
    : m_numbers(std::move(numbers)), m_before(std::move(before)), m_after(std::move(after))
{
    // Both buffers must be the same size and a whole multiple of the sector count. With no
    // sectors, the buffers must be empty: three sectors with 1536 bytes each pass, 1537 bytes
    // fail.
    if (m_before.size() != m_after.size() ||
        (m_numbers.empty() ? !m_before.empty() : m_before.size() % m_numbers.size() != 0))
        programError("SectorChange needs whole sectors before and after");
}

ByteView SectorChange::before(std::size_t index) const
{
    return ByteView(m_before).subspan(index * sectorSize(), sectorSize());
}

ByteView SectorChange::after(std::size_t index) const
{
    return ByteView(m_after).subspan(index * sectorSize(), sectorSize());
}

std::size_t SectorChange::byteCount() const
{
    // Counts the buffers' sizes, not their capacities.
    return sizeof(SectorChange) + m_numbers.size() * sizeof(std::int64_t) + m_before.size() +
           m_after.size();
}

void SectorChange::revert(DiskImage &image) const
{
    for (std::size_t i = 0; i < m_numbers.size(); ++i)
        image.writeSector(m_numbers[i], before(i));
}

void SectorChange::apply(DiskImage &image) const
{
    for (std::size_t i = 0; i < m_numbers.size(); ++i)
        image.writeSector(m_numbers[i], after(i));
}
