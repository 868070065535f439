#include "image/sectorchange.h"

#include "image/diskimage.h"

SectorChange::SectorChange(std::vector<Sector> sectors) : m_sectors(std::move(sectors)) {}

std::size_t SectorChange::byteCount() const
{
    std::size_t count = 0;
    for (const Sector &sector : m_sectors)
        count += sizeof(Sector) + sector.before.size() + sector.after.size();
    return count;
}

void SectorChange::revert(DiskImage &image) const
{
    for (const Sector &sector : m_sectors)
        image.writeSector(sector.number, sector.before);
}

void SectorChange::apply(DiskImage &image) const
{
    for (const Sector &sector : m_sectors)
        image.writeSector(sector.number, sector.after);
}
