#pragma once

#include "base/bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Physical layout of a floppy or partition image.
struct DiskGeometry
{
    std::int64_t tracks = 0;
    std::int64_t sides = 0;
    std::int64_t sectorsPerTrack = 0;
    std::int64_t bytesPerSector = 0;

    std::int64_t totalSectors() const;
    std::int64_t totalBytes() const;
    // "DS 9s/tr – 720 KB"
    std::string description() const;

    // Infers the geometry of a raw image; fileData, when given, holds at least the first sector.
    // A boot sector's geometry holds for a file shorter than it or less than a track longer.
    static std::optional<DiskGeometry> detect(std::int64_t fileSize,
                                              std::optional<ByteView> fileData);
    // A container that stores fewer tracks than the volume on it declares, with the same
    // sides, sectors per track and sector size: this geometry with every declared track.
    // Nothing when the boot sector (at least 30 bytes) declares no more or another layout.
    std::optional<DiskGeometry> withTracksDeclaredBy(ByteView bootSector) const;

    bool operator==(const DiskGeometry &) const = default;
};

// An inclusive range of counts.
struct CountRange
{
    std::int64_t low;
    std::int64_t high;

    bool contains(std::int64_t n) const { return n >= low && n <= high; }
};

// The floppy geometries a new disk may be given. A raw file whose size alone must tell its
// geometry is matched against the same tracks and sectors per track.
inline constexpr CountRange kFloppyTracks{70, 90};
inline constexpr CountRange kFloppySides{1, 2};
inline constexpr CountRange kFloppySectorsPerTrack{8, 27};

// 128, 256, 512 or 1024: the sector sizes a boot sector or container may declare.
bool isSectorSize(std::int64_t bytesPerSector);

// Containers refuse geometries that would need more memory than this.
inline constexpr std::int64_t kMaxImageBytes = 64LL * 1024 * 1024;
// A hard-disk partition is held in memory up to this size: the largest GEMDOS partition
// (32766 clusters of two 8192-byte sectors) fits.
inline constexpr std::int64_t kMaxPartitionBytes = 512LL * 1024 * 1024;
// A container read whole (a floppy, an archive, anything gzip'd) may be no larger: none that is
// legal comes near it. Hard disks read from their own files are read only where a partition is.
inline constexpr std::uint64_t kMaxWholeFileBytes = 2 * kMaxImageBytes;

// True when the geometry is positive in every field and its byte count stays within the cap,
// so that totalBytes() cannot overflow.
bool isAllocatable(const DiskGeometry &geometry, std::int64_t maxBytes = kMaxImageBytes);
// Throws DiskImageError::invalidFormat unless isAllocatable(geometry).
void requireAllocatable(const DiskGeometry &geometry);

enum class DiskFormat
{
    ss_dd_9,
    ds_dd_9,
    ds_dd_10,
    ds_dd_11,
    ds_hd_18
};

inline constexpr std::array<DiskFormat, 5> allDiskFormats = {
    DiskFormat::ss_dd_9, DiskFormat::ds_dd_9, DiskFormat::ds_dd_10, DiskFormat::ds_dd_11,
    DiskFormat::ds_hd_18};

// The boot sector values of a freshly formatted disk beyond its geometry.
struct VolumeLayout
{
    std::uint8_t sectorsPerCluster;
    std::uint16_t rootEntryCount;
    std::uint8_t mediaDescriptor;
    std::uint16_t sectorsPerFAT;
};

// One floppy preset: its names, its geometry and the volume a new disk of it holds.
struct DiskPreset
{
    DiskFormat format;
    std::string_view id;    // "ds_dd_9", as scripts name it
    std::string_view label; // "DS/DD 720 KB": the display label, which is also its identity
    DiskGeometry geometry;
    VolumeLayout layout;
};

const DiskPreset &preset(DiskFormat format);
// The display label.
std::string rawValue(DiskFormat format);
std::optional<DiskFormat> diskFormatFromRawValue(std::string_view label);
std::optional<DiskFormat> diskFormatFromId(std::string_view id);
DiskGeometry geometry(DiskFormat format);

// The choice offered for a new disk: one of the presets, or a custom geometry.
struct CreationFormat
{
    std::optional<DiskFormat> preset; // empty for custom

    static CreationFormat custom() { return {}; }
    static CreationFormat fromPreset(DiskFormat format) { return {format}; }
    bool isCustom() const { return !preset.has_value(); }
    std::string id() const;
    bool operator==(const CreationFormat &) const = default;
};
