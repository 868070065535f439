#pragma once

#include "image/containersource.h"
#include "image/stdiskimage.h"

#include <memory>
#include <optional>

// Takes one partition of an Atari hard-disk image, reading only its root sectors and the
// partition: the one numbered (see readPartitionTable), or else the first that may hold a
// GEMDOS volume. Throws DiskImageError::invalidFormat when there is none to take.
std::unique_ptr<STDiskImage> decodeAHD(const ContainerSource &source,
                                       std::optional<int> partitionNumber = std::nullopt);
