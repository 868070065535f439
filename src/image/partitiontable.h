#pragma once

#include "image/containersource.h"

#include <cstdint>
#include <string>
#include <vector>

// One partition of a hard-disk image, as its partition table describes it.
struct DiskPartition
{
    int number = 0;                // 1 for the first, in the order the table gives them
    std::string id;                // "GEM", "BGM", "RAW", ...; "DOS 0x06" for DOS entries
    std::uint64_t firstSector = 0; // in 512-byte sectors from the start of the file
    std::uint64_t sectorCount = 0;
    bool mayHoldGEMDOS = false; // GEM, BGM or a DOS FAT type

    std::uint64_t byteOffset() const { return firstSector * 512; }
    std::uint64_t byteCount() const { return sectorCount * 512; }
};

// The partitions of a hard-disk image: the Atari (AHDI) root sector's four entries, an
// extended (XGM) entry replaced by the partitions of its chain, or else the four primary
// entries of a DOS partition table. Reads only the root sectors. Throws
// DiskImageError::invalidFormat for a table that lists a partition outside the file, with a
// start or size of 0, overlapping another, or an XGM chain that loops or runs outside the file.
// An image with neither table gives an empty list.
std::vector<DiskPartition> readPartitionTable(const ContainerSource &source);
// The identifier of the AHDI root sector's first entry, blanks and NULs removed, for messages
// about an image without a usable partition.
std::string primarySlotId(const ContainerSource &source);
