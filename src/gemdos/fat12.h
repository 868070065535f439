#pragma once

#include "base/bytes.h"
#include "gemdos/bootsector.h"

#include <cstdint>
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

    FAT12(Bytes bytes, BootSector bootSector);

    // Caller makes sure the entry is inside the table.
    std::uint16_t entry(std::uint16_t cluster) const;
    // Ignored for entries outside the table.
    void setEntry(std::uint16_t value, std::uint16_t cluster);
    bool isInsideTable(std::uint16_t cluster) const;

    // Never loops: stops at the first repeated cluster and at entries outside the table.
    std::vector<std::uint16_t> clusterChain(std::uint16_t start) const;
    std::int64_t freeClusterCount() const;
    // First fit over single clusters, linked in ascending order; throws GEMDOSError::diskFull
    // and leaves the table unchanged when too few are free. Never hands out a cluster above
    // 0xFF7 or outside the table.
    std::uint16_t allocate(std::int64_t clusterCount);
    // Marks every cluster of the list free.
    void release(const std::vector<std::uint16_t> &clusters);
    // Exactly sectorsPerFAT × bytesPerSector bytes.
    Bytes rawData() const;

    const BootSector &bootSector() const { return m_bootSector; }

private:
    // Highest cluster number that counting and allocation may look at.
    std::int64_t lastUsableCluster() const;

    Bytes m_bytes;
    BootSector m_bootSector;
};
