#pragma once

#include "image/stdiskimage.h"
#include "support/sampleimages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

// The first byte picks the geometry (its top bit marks a hard-disk partition); the rest is the
// volume, padded with zeros.
inline std::shared_ptr<STDiskImage> fuzzVolume(const std::uint8_t *data, std::size_t size)
{
    static const DiskGeometry geometries[] = {
        {80, 1, 9, 512},  {80, 2, 9, 512},  {80, 2, 10, 512}, {80, 2, 18, 512},
        {82, 2, 10, 512}, {90, 2, 27, 512}, {40, 1, 16, 256}, kSampleFAT16Geometry,
    };
    if (size < 2)
        return nullptr;
    const DiskGeometry g = geometries[(data[0] & 0x7F) % std::size(geometries)];
    Bytes raw(std::size_t(g.totalBytes()), 0);
    std::copy(data + 1, data + std::min(size, raw.size() + 1), raw.begin());
    return std::make_shared<STDiskImage>(g, std::move(raw),
                                         data[0] & 0x80 ? STDiskImage::Origin::ahdPartition
                                                        : STDiskImage::Origin::raw);
}
