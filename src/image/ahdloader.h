#pragma once

#include "base/bytes.h"
#include "image/stdiskimage.h"

#include <functional>
#include <memory>

// Takes the first partition of an Atari hard-disk image when it is a GEM or BGM partition.
// Throws DiskImageError::invalidFormat when there is none to take.
std::unique_ptr<STDiskImage> decodeAHD(ByteView file);

// A hard-disk image may be far larger than the partition taken from it, so only the root
// sector and the partition are read.
struct AHDSource
{
    std::uint64_t fileSize = 0;
    // Up to count bytes from offset on.
    std::function<Bytes(std::uint64_t offset, std::size_t count)> read;
};
std::unique_ptr<STDiskImage> decodeAHD(const AHDSource &source);
