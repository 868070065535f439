#pragma once

#include "gemdos/fileattributes.h"
#include "gemdos/filename83.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A random 128-bit identity, new for every listed or created entry.
struct EntryId
{
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    static EntryId random();
    // Upper-case UUID text, e.g. "1B4E28BA-2FA1-41D2-883F-0016D3CCA427".
    std::string toString() const;
    static std::optional<EntryId> fromString(std::string_view text);
    bool operator==(const EntryId &) const = default;
};

// One directory entry as listed. Two entries are equal exactly when their ids are.
struct GEMDOSEntry
{
    EntryId id;
    Filename83::Parsed name83;
    FileAttributes attributes;
    std::uint16_t fatDate = 0;
    std::uint16_t fatTime = 0;
    std::uint16_t startCluster = 0;
    std::uint32_t fileSize = 0;
    std::int64_t directorySector = 0; // image sector holding the 32 bytes
    std::int64_t directoryOffset = 0; // byte offset within that sector

    // NAME.EXT, or NAME without an extension.
    std::string displayName() const;
    // "<DIR>", "1.5 KB", "1023 B" ...
    std::string sizeString() const;
    bool isDirectory() const { return attributes.isDirectory(); }

    bool operator==(const GEMDOSEntry &other) const { return id == other.id; }
};

template <> struct std::hash<EntryId>
{
    std::size_t operator()(const EntryId &id) const noexcept
    {
        return std::hash<std::uint64_t>{}(id.high ^ (id.low * 0x9E3779B97F4A7C15ULL));
    }
};

template <> struct std::hash<GEMDOSEntry>
{
    std::size_t operator()(const GEMDOSEntry &entry) const noexcept
    {
        return std::hash<EntryId>{}(entry.id);
    }
};
