/*
 * Holds one directory's raw slot bytes together with derived indexes: sector number to position,
 * uppercased name to slot indexes, a hint for the first free slot, the end-mark slot, and whether
 * every byte after that slot is zero. The constructor and rebuild derive all of these from the
 * bytes. store keeps them up to date one slot at a time and falls back to rebuild when the end
 * mark moves in a way it cannot follow. store and clearAfterEnd return sector indexes, which the
 * caller must write back.
 */
#include "gemdos/directoryarea.h"

#include "gemdos/filename83.h"
#include "gemdos/gemdosdirectory.h"

#include <algorithm>

namespace {

constexpr std::size_t kSlotSize = GEMDOSDirectory::kEntrySize;
constexpr std::uint8_t kEndMark = GEMDOSDirectory::kEndMark;
constexpr std::uint8_t kDeletedMark = GEMDOSDirectory::kDeletedMark;
// The bit in a long-name piece's first byte that marks the piece stored first.
constexpr std::uint8_t kLastPieceFlag = 0x40;
// A long name of 255 characters takes 20 pieces.
constexpr std::size_t kMostPieces = 20;

} // namespace

// Expects data to hold sectorSize bytes for each listed sector. With 512-byte sectors, each sector
// holds 512 / 32 = 16 slots.
DirectoryArea::DirectoryArea(std::vector<std::int64_t> sectors,
                             std::vector<std::uint16_t> clusters, Bytes data,
                             std::size_t sectorSize)
    : m_sectors(std::move(sectors)), m_clusters(std::move(clusters)), m_data(std::move(data)),
      m_sectorSize(sectorSize), m_slotsPerSector(sectorSize / kSlotSize)
{
    // emplace keeps the first position when a sector number appears twice.
    for (std::size_t i = 0; i < m_sectors.size(); ++i)
        m_sectorIndex.emplace(m_sectors[i], i);
    rebuild();
}

ByteView DirectoryArea::sectorData(std::size_t sectorIndex) const
{
    return ByteView(m_data).subspan(sectorIndex * m_sectorSize, m_sectorSize);
}

ByteView DirectoryArea::slot(std::size_t index) const
{
    // With 16 slots per sector, slot 37 lies in sector index 2 at byte offset 5 × 32 = 160.
    return sectorData(sectorIndexOf(index)).subspan(std::size_t(offsetOf(index)), kSlotSize);
}

std::int64_t DirectoryArea::offsetOf(std::size_t at) const
{
    return std::int64_t(at % m_slotsPerSector * kSlotSize);
}

std::optional<std::size_t> DirectoryArea::slotAt(std::int64_t sector, std::int64_t offset) const
{
    const auto found = m_sectorIndex.find(sector);
    // Rejects sectors outside this directory, negative or unaligned offsets, and offsets past the
    // last whole slot of a sector.
    if (found == m_sectorIndex.end() || offset < 0 || offset % std::int64_t(kSlotSize) != 0 ||
        std::size_t(offset) / kSlotSize >= m_slotsPerSector)
        return std::nullopt;
    return found->second * m_slotsPerSector + std::size_t(offset) / kSlotSize;
}

std::string DirectoryArea::nameKey(std::string_view displayName)
{
    return Filename83::toUpper(displayName);
}

bool DirectoryArea::holdsEntry(std::size_t at) const
{
    if (at >= m_endSlot)
        return false;
    const ByteView bytes = slot(at);
    // Slots at or past the end mark, deleted slots and volume labels are not indexed by name.
    return bytes[0] != kDeletedMark && !GEMDOSDirectory::slotAt(bytes, 0).attributes.isLabel();
}

void DirectoryArea::addName(std::size_t at)
{
    if (holdsEntry(at))
        m_names.emplace(nameKey(GEMDOSDirectory::slotAt(slot(at), 0).displayName()), at);
}

// Must run while the slot still holds its old bytes, because the key is read from them. Only this
// slot's mapping is erased; other slots with the same name keep theirs.
void DirectoryArea::removeName(std::size_t at)
{
    if (!holdsEntry(at))
        return;
    auto [first, last] =
        m_names.equal_range(nameKey(GEMDOSDirectory::slotAt(slot(at), 0).displayName()));
    for (auto it = first; it != last; ++it) {
        if (it->second == at) {
            m_names.erase(it);
            return;
        }
    }
}

void DirectoryArea::rebuild()
{
    m_slotCount = m_sectors.size() * m_slotsPerSector;
    m_names.clear();
    m_freeHint = 0;
    m_endSlot = m_slotCount;
    for (std::size_t i = 0; i < m_slotCount; ++i) {
        // With no end mark, the end stays at slotCount and every slot is scanned for names.
        if (slot(i)[0] == kEndMark) {
            m_endSlot = i;
            break;
        }
    }
    for (std::size_t i = 0; i < m_endSlot; ++i)
        addName(i);
    // The zero check starts after the end mark's own slot; for end slot 3 it starts at byte 128.
    // min keeps the start inside the data when there is no end mark.
    const std::size_t tail = std::min(m_data.size(), (m_endSlot + 1) * kSlotSize);
    m_clearAfterEnd = std::all_of(m_data.begin() + std::ptrdiff_t(tail), m_data.end(),
                                  [](std::uint8_t b) { return b == 0; });
}

std::vector<std::size_t> DirectoryArea::slotsNamed(std::string_view name) const
{
    std::vector<std::size_t> slots;
    auto [first, last] = m_names.equal_range(nameKey(name));
    for (auto it = first; it != last; ++it)
        slots.push_back(it->second);
    // Sorted because the multimap returns equal keys in no fixed order.
    std::sort(slots.begin(), slots.end());
    return slots;
}

std::optional<std::size_t> DirectoryArea::firstFreeSlot()
{
    // Moves past used slots up to the end mark. If there is no end mark and no deleted slot, the
    // hint reaches slotCount and nothing is returned.
    while (m_freeHint < m_endSlot && slot(m_freeHint)[0] != kDeletedMark)
        ++m_freeHint;
    if (m_freeHint < m_slotCount)
        return m_freeHint;
    return std::nullopt;
}

std::vector<std::size_t> DirectoryArea::longNamePiecesBefore(std::size_t at) const
{
    std::vector<std::size_t> pieces;
    // Walks back from the slot before at and stops at a deleted slot, at any non-piece, or after
    // 20 pieces.
    for (std::size_t i = at; i > 0 && pieces.size() < kMostPieces; --i) {
        const ByteView bytes = slot(i - 1);
        if (bytes[0] == kDeletedMark ||
            !GEMDOSDirectory::slotAt(bytes, 0).attributes.isLongNamePiece())
            break;
        pieces.push_back(i - 1);
        // The piece stored first carries the flag; pieces before it belong to another name.
        if (bytes[0] & kLastPieceFlag)
            break;
    }
    return pieces;
}

std::size_t DirectoryArea::store(std::size_t at, ByteView bytes)
{
    // A write may be shorter than a slot, for example only the first byte when marking a slot
    // deleted.
    if (bytes.empty() || bytes.size() > kSlotSize || at >= m_slotCount)
        programError("DirectoryArea::store: bytes do not fit the slot");
    removeName(at);
    const std::size_t sectorIndex = sectorIndexOf(at);
    std::copy(bytes.begin(), bytes.end(),
              m_data.begin() + std::ptrdiff_t(sectorIndex * m_sectorSize) + offsetOf(at));
    const bool ends = bytes[0] == kEndMark;
    // An entry written before the end only needs re-indexing. Overwriting the end mark while the
    // rest is zeroed moves the end one slot without a rescan. Writes past the end leave the
    // indexes alone.
    if (at < m_endSlot && !ends) {
        addName(at);
    } else if (at == m_endSlot && !ends && m_clearAfterEnd) {
        m_endSlot = at + 1;
        addName(at);
    } else if (at <= m_endSlot) {
        // The end moved in a way that may bring slots after it into the directory.
        rebuild();
    }
    // A newly deleted slot can lie below the hint, so the hint moves back to keep its rule.
    if (bytes[0] == kDeletedMark)
        m_freeHint = std::min(m_freeHint, at);
    return sectorIndex;
}

std::vector<std::size_t> DirectoryArea::clearAfterEnd()
{
    std::vector<std::size_t> changed;
    // Nothing to do, and no sectors to report, when the flag already says the tail is zero.
    if (m_clearAfterEnd)
        return changed;
    m_clearAfterEnd = true;
    const std::size_t from = (m_endSlot + 1) * kSlotSize;
    for (std::size_t s = 0; s < m_sectors.size(); ++s) {
        // Each sector is zeroed only from the first byte after the end mark's slot, and is
        // reported only when it held a nonzero byte. With no end mark, from lies past the data and
        // every sector is skipped.
        const std::size_t begin = std::max(from, s * m_sectorSize);
        const std::size_t end = (s + 1) * m_sectorSize;
        if (begin >= end)
            continue;
        const auto first = m_data.begin() + std::ptrdiff_t(begin);
        const auto last = m_data.begin() + std::ptrdiff_t(end);
        if (std::any_of(first, last, [](std::uint8_t b) { return b != 0; })) {
            std::fill(first, last, 0);
            changed.push_back(s);
        }
    }
    return changed;
}

void DirectoryArea::grow(std::uint16_t cluster, const std::vector<std::int64_t> &sectors)
{
    m_clusters.push_back(cluster);
    for (std::int64_t sector : sectors) {
        m_sectorIndex.emplace(sector, m_sectors.size());
        m_sectors.push_back(sector);
    }
    m_data.resize(m_sectors.size() * m_sectorSize, 0);
    // The new sectors are zero, so the flag stays true. When there was no end mark, the first new
    // slot becomes the end: for example, 32 old slots plus 32 new ones gives end slot 64 − 32 =
    // 32.
    const bool hadEnd = m_endSlot < m_slotCount;
    m_slotCount = m_sectors.size() * m_slotsPerSector;
    if (!hadEnd) {
        m_endSlot = m_slotCount - sectors.size() * m_slotsPerSector;
        m_clearAfterEnd = true;
    }
}
