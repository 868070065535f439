#pragma once

#include "image/containersource.h"
#include "image/partitiontable.h"
#include "image/stdiskimage.h"

#include <memory>
#include <optional>

// A partition read from a hard-disk image: where it lies, the geometry of its sectors and its
// bytes, which that geometry never reaches past.
struct TakenPartition
{
    DiskPartition partition;
    DiskGeometry geometry;
    Bytes bytes;
};

// Reads one partition of a hard-disk image, as decodeAHD chooses it. Throws
// DiskImageError::invalidFormat when there is none to take.
TakenPartition takePartition(const ContainerSource &source,
                             std::optional<int> partitionNumber = std::nullopt);

// Takes one partition of an Atari hard-disk image, reading only its root sectors and the
// partition: the one numbered (see readPartitionTable), or else the first that may hold a
// GEMDOS volume. Throws DiskImageError::invalidFormat when there is none to take.
std::unique_ptr<STDiskImage> decodeAHD(const ContainerSource &source,
                                       std::optional<int> partitionNumber = std::nullopt);
