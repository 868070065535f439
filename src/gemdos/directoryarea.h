#pragma once

#include "base/bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One directory's slots as stored, held in memory with what every write looks up: the names,
// the first free slot and the end mark. Slot i lies in sector i / slotsPerSector. The owner
// writes each changed sector back to the image.
class DirectoryArea
{
public:
    DirectoryArea(std::vector<std::int64_t> sectors, std::vector<std::uint16_t> clusters,
                  Bytes data, std::size_t sectorSize);

    const std::vector<std::int64_t> &sectors() const { return m_sectors; }
    // Empty for the root.
    const std::vector<std::uint16_t> &clusters() const { return m_clusters; }
    ByteView data() const { return m_data; }
    ByteView sectorData(std::size_t sectorIndex) const;
    std::size_t slotCount() const { return m_slotCount; }
    ByteView slot(std::size_t index) const;
    std::size_t sectorIndexOf(std::size_t at) const { return at / m_slotsPerSector; }
    std::int64_t sectorOf(std::size_t at) const { return m_sectors[sectorIndexOf(at)]; }
    std::int64_t offsetOf(std::size_t at) const;
    std::optional<std::size_t> slotAt(std::int64_t sector, std::int64_t offset) const;

    // Slots before the end mark holding an entry (not a label) of that name, ignoring case.
    std::vector<std::size_t> slotsNamed(std::string_view name) const;
    // The first deleted slot or the end mark, if any.
    std::optional<std::size_t> firstFreeSlot();
    // The slot with the end mark, or slotCount() when there is none.
    std::size_t endSlot() const { return m_endSlot; }
    // Long-name pieces of another system stored right before the slot, nearest first.
    std::vector<std::size_t> longNamePiecesBefore(std::size_t at) const;

    // Puts bytes at the start of the slot; returns the index of the sector that changed.
    std::size_t store(std::size_t at, ByteView bytes);
    // Zeroes every slot after the end mark, so that no reader sees old entries there once the
    // end mark is used; returns the indexes of the sectors that changed.
    std::vector<std::size_t> clearAfterEnd();
    // Adds a cluster of zeroed sectors at the end.
    void grow(std::uint16_t cluster, const std::vector<std::int64_t> &sectors);

    static std::string nameKey(std::string_view displayName);

private:
    bool holdsEntry(std::size_t at) const;
    void addName(std::size_t at);
    void removeName(std::size_t at);
    void rebuild();

    std::vector<std::int64_t> m_sectors;
    std::vector<std::uint16_t> m_clusters;
    Bytes m_data;
    std::size_t m_sectorSize;
    std::size_t m_slotsPerSector;
    std::size_t m_slotCount = 0;
    std::size_t m_endSlot = 0;
    std::size_t m_freeHint = 0;  // no free slot lies below it
    bool m_clearAfterEnd = true; // every byte after the end mark's slot is zero
    std::unordered_map<std::int64_t, std::size_t> m_sectorIndex;
    std::unordered_multimap<std::string, std::size_t> m_names;
};
