#pragma once

#include "base/bytes.h"
#include "gemdos/bootsector.h"

#include <cstdint>
#include <string>
#include <vector>

// The allocation table of the mounted volume, held in memory; the image's copies are written
// from it after every change. Entries are 12 or 16 bits wide, by the volume's cluster count.
class FatTable
{
public:
    // A volume of this many clusters or more has 16-bit entries, as on every FAT system.
    static constexpr std::int64_t kFirstFAT16ClusterCount = 4085;
    static bool hasWideEntries(const BootSector &bootSector);

    FatTable(Bytes bytes, BootSector bootSector);

    // 12 or 16.
    int entryBits() const { return m_wide ? 16 : 12; }
    // Entry values of this width: 0xFF0 (0xFFF0) to 0xFF6 are reserved, 0xFF7 marks a bad
    // cluster, 0xFF8 and above end a chain; 0xFFF (0xFFFF) is the end mark written.
    std::uint16_t endOfChain() const { return mark(0xFFF); }
    std::uint16_t firstEndOfChain() const { return mark(0xFF8); }
    std::uint16_t badCluster() const { return mark(0xFF7); }
    std::uint16_t firstReserved() const { return mark(0xFF0); }
    // Entry 0 holds the media byte over this mask.
    std::uint16_t mediaMark() const { return mark(0xF00); }

    // Caller makes sure the entry is inside the table.
    std::uint16_t entry(std::uint16_t cluster) const;
    // Ignored for entries outside the table.
    void setEntry(std::uint16_t value, std::uint16_t cluster);
    bool isInsideTable(std::uint16_t cluster) const;

    // The usable part of a chain: never loops, never holds a cluster outside 2..lastCluster(),
    // and ends at the first cluster whose value is not a link to such a cluster.
    std::vector<std::uint16_t> clusterChain(std::uint16_t start) const;
    // The chain up to its end mark, a repeated cluster or `limit` clusters; throws
    // GEMDOSError::corruptFilesystem naming owner when on the way it starts or runs into a
    // free, bad or reserved cluster or one outside 2..lastCluster().
    std::vector<std::uint16_t> checkedChain(std::uint16_t start, const std::string &owner,
                                            std::size_t limit = SIZE_MAX) const;
    // Highest cluster a chain may hold: within the table, the volume and the linkable values.
    std::uint16_t lastCluster() const { return m_lastCluster; }
    std::int64_t freeClusterCount() const { return m_freeCount; }
    // First fit over single clusters, linked in ascending order; throws GEMDOSError::diskFull
    // and leaves the table unchanged when too few are free. Never hands out a cluster above
    // lastCluster().
    std::uint16_t allocate(std::int64_t clusterCount);
    // Marks every cluster of the list free.
    void release(const std::vector<std::uint16_t> &clusters);
    // Exactly sectorsPerFAT × bytesPerSector bytes.
    Bytes rawData() const;

    const BootSector &bootSector() const { return m_bootSector; }

private:
    // The 12-bit value as this width writes it.
    std::uint16_t mark(std::uint16_t value12) const
    {
        return m_wide ? std::uint16_t(0xF000 | value12) : value12;
    }
    bool linksTo(std::uint16_t value) const;

    Bytes m_bytes;
    BootSector m_bootSector;
    bool m_wide = false;
    std::uint16_t m_lastCluster = 1;
    std::int64_t m_freeCount = 0;
    // No free cluster lies below it, so allocation need not look there again.
    std::uint16_t m_firstMaybeFree = 2;
};
