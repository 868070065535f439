#include "image/sectorjournal.h"

#include "base/bytes.h"
#include "image/diskimage.h"

#include <algorithm>

SectorJournal::SectorJournal(DiskImage &image)
    : m_image(&image), m_recorded(std::size_t(image.geometry().totalSectors()), false)
{
    if (m_image->m_journal)
        programError("an image records into one journal at a time");
    m_image->m_journal = this;
}

SectorJournal::~SectorJournal()
{
    detach();
}

void SectorJournal::detach()
{
    if (m_image)
        m_image->m_journal = nullptr;
    m_image = nullptr;
}

void SectorJournal::noteOverwrite(std::int64_t n, ByteView current)
{
    const auto index = std::size_t(n);
    if (m_recorded[index])
        return;
    m_recorded[index] = true;
    m_sectors.push_back({n, Bytes(current.begin(), current.end()), {}});
}

SectorChange SectorJournal::finish()
{
    if (!m_image)
        return {};
    std::vector<SectorChange::Sector> changed;
    changed.reserve(m_sectors.size());
    for (SectorChange::Sector &sector : m_sectors) {
        sector.after = m_image->readSector(sector.number);
        if (sector.after != sector.before)
            changed.push_back(std::move(sector));
    }
    detach();
    m_sectors.clear();
    return SectorChange(std::move(changed));
}
