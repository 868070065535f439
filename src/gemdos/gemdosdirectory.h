#pragma once

#include "base/bytes.h"
#include "gemdos/gemdosentry.h"

#include <vector>

// Conversion between directory sectors and entries.
struct GEMDOSDirectory
{
    static constexpr std::size_t kEntrySize = 32;

    // data is a run of whole directory sectors starting at image sector startSector.
    static std::vector<GEMDOSEntry> parse(ByteView data, std::int64_t startSector,
                                          std::int64_t bytesPerSector);
    static Bytes encode(const GEMDOSEntry &entry);
    static Bytes dotEntry(std::uint16_t cluster, std::uint16_t date, std::uint16_t time);
    static Bytes dotDotEntry(std::uint16_t parentCluster, std::uint16_t date, std::uint16_t time);
};
