#include "image/sectorjournal.h"

#include "base/bytes.h"
#include "image/diskimage.h"

#include <algorithm>
#include <utility>

namespace {

// Enough for a whole floppy; larger volumes grow the buffer as they are written.
constexpr std::size_t kReservedBytes = 4 * 1024 * 1024;

} // namespace

SectorJournal::SectorJournal(DiskImage &image)
    : m_image(&image), m_recorded(std::size_t(image.geometry().totalSectors()), false)
{
    if (m_image->m_journal)
        programError("an image records into one journal at a time");
    m_image->m_journal = this;
    // Grown by doubling, the buffer would be copied into fresh pages again and again, and each
    // page touched first costs a fault; reserved, only the pages written are touched.
    m_before.reserve(std::min(image.sectorData().size(), kReservedBytes));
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
    m_numbers.push_back(n);
    m_before.insert(m_before.end(), current.begin(), current.end());
}

SectorChange SectorJournal::finish()
{
    if (!m_image)
        return {};
    // The unchanged sectors leave; the changed ones close up in place, with their contents now.
    const auto size = std::size_t(m_image->geometry().bytesPerSector);
    const ByteView now = m_image->sectorData();
    Bytes after;
    after.reserve(m_before.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_numbers.size(); ++i) {
        const ByteView before = ByteView(m_before).subspan(i * size, size);
        const ByteView current = now.subspan(std::size_t(m_numbers[i]) * size, size);
        if (std::equal(before.begin(), before.end(), current.begin()))
            continue;
        m_numbers[kept] = m_numbers[i];
        std::copy(before.begin(), before.end(), m_before.begin() + std::ptrdiff_t(kept * size));
        after.insert(after.end(), current.begin(), current.end());
        ++kept;
    }
    m_numbers.resize(kept);
    m_before.resize(kept * size);
    // A small step keeps no more than it holds, however much was reserved.
    if (m_before.capacity() > 2 * m_before.size())
        m_before.shrink_to_fit();
    detach();
    return SectorChange(std::exchange(m_numbers, {}), std::exchange(m_before, {}),
                        std::move(after));
}
