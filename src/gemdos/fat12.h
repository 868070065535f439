#pragma once

#include "base/bytes.h"
#include "gemdos/bootsector.h"

#include <cstdint>
#include <string>
#include <vector>

// The allocation table of the mounted volume, held in memory; the image's copies are written
// from it after every change.
class FAT12
{
public:
    static constexpr std::uint16_t kEndOfChain = 0xFFF;
    static constexpr std::uint16_t kLastLinkable = 0xFF7;
    // Entry values: 0xFF0 to 0xFF6 are reserved, 0xFF7 marks a bad cluster, 0xFF8 and above
    // end a chain.
    static constexpr std::uint16_t kFirstReserved = 0xFF0;
    static constexpr std::uint16_t kBadCluster = 0xFF7;
    static constexpr std::uint16_t kFirstEndOfChain = 0xFF8;
    // TOS reads a hard-disk partition of this many clusters or more as FAT16.
    static constexpr std::int64_t kFirstFAT16ClusterCount = 4085;
    // Above this a link value is reserved, so no chain may reach such a cluster.
    static constexpr std::uint16_t kHighestLinkTarget = kFirstReserved - 1;

    FAT12(Bytes bytes, BootSector bootSector);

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
    std::uint16_t lastCluster() const;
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
    bool linksTo(std::uint16_t value) const;

    Bytes m_bytes;
    BootSector m_bootSector;
    std::uint16_t m_lastCluster = 1;
    std::int64_t m_freeCount = 0;
    // No free cluster lies below it, so allocation need not look there again.
    std::uint16_t m_firstMaybeFree = 2;
};
