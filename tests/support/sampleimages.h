#pragma once

#include "base/bytes.h"
#include "image/diskgeometry.h"
#include "image/stdiskimage.h"

#include <cstdint>
#include <memory>
#include <string_view>

// Deterministic contents that differ from seed to seed and compress badly, as real files do.
Bytes patternBytes(std::size_t size, unsigned seed = 1);

// The sectors of a formatted, half-used floppy, written byte by byte: a boot sector, two FAT
// copies with chains, a root directory, then files of text, 68000-like code, random data and
// zero-filled blocks, and free clusters still holding the format's 0xE5.
Bytes sampleDiskContent(const DiskGeometry &g, std::uint64_t seed = 1);

// A freshly formatted raw image.
std::shared_ptr<STDiskImage> formattedImage(DiskFormat format, std::string_view label = "");
std::shared_ptr<STDiskImage> formattedImage(const DiskGeometry &geometry,
                                            std::string_view label = "");

// Small clean volumes made by our own code, from empty to four folders deep, the last a FAT16
// hard-disk partition: the starting points of the fuzzers.
inline constexpr int kSampleImageCount = 6;
// The geometry of that partition, the smallest that takes 16-bit FAT entries.
inline constexpr DiskGeometry kSampleFAT16Geometry{4200, 1, 1, 512};
std::shared_ptr<DiskImage> makeSampleImage(int variant);
