#pragma once

#include "base/bytes.h"

#include <cstdint>
#include <filesystem>
#include <functional>

// The bytes of one container file, read only where a loader asks: a hard-disk image may be far
// larger than the partition taken from it.
struct ContainerSource
{
    std::uint64_t size = 0;
    // Up to count bytes from offset on; fewer where the file ends.
    std::function<Bytes(std::uint64_t offset, std::size_t count)> read;

    // A file on the host; its failures are host errors.
    static ContainerSource ofFile(const std::filesystem::path &filePath);
    // Bytes already in memory, which must outlive the source.
    static ContainerSource ofBytes(ByteView data);
};
