#pragma once

#include "image/diskimage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The first of size bytes, held in sectors in this order, that the image lacks because its
// file was cut short; nothing when it holds them all.
std::optional<std::int64_t> firstMissingByte(const DiskImage &image,
                                             const std::vector<std::int64_t> &sectors,
                                             std::int64_t size);
// Says so of an item: "lies beyond the end of the image file from byte 4096 on, ...".
std::string missingBytesText(std::int64_t firstMissing);
