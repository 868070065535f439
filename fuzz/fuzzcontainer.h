#pragma once

#include "image/diskimage.h"
#include "image/diskimageerror.h"
#include "image/diskimagefiles.h"
#include "image/msadiskimage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Loads arbitrary bytes as the container file called name: every input gives an image or a
// DiskImageError, never a crash. A loaded image can be written back or refused cleanly, and
// its sectors come back unchanged (and first) from an MSA file, which is what converting it
// writes.
inline int fuzzContainer(const char *name, const std::uint8_t *data, std::size_t size)
{
    std::unique_ptr<DiskImage> image;
    try {
        image = loadDiskImageFromData(name, Bytes(data, data + size));
        (void)image->containerBytes();
    } catch (const DiskImageError &) {
        if (!image)
            return 0;
    }
    Bytes msa;
    try {
        msa = MSADiskImage::encode(image->geometry(), image->sectorData());
    } catch (const DiskImageError &) {
        return 0; // a geometry or a track that an MSA file cannot hold
    }
    // A file holding fewer tracks than its boot sector declares grows to them when it is read:
    // the sectors it had come back first.
    const Bytes back = MSADiskImage::decode(msa)->rawData();
    const Bytes original = image->rawData();
    if (back.size() < original.size() ||
        !std::equal(original.begin(), original.end(), back.begin()))
        std::abort();
    return 0;
}
