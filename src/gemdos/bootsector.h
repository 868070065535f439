#pragma once

#include "base/bytes.h"
#include "image/diskgeometry.h"

#include <cstdint>
#include <string>

// The parameter block in sector 0 of a GEMDOS volume. Derived positions are computed on demand;
// callers must not use them before the mount has checked the fields they divide by.
struct BootSector
{
    std::uint16_t bytesPerSector = 0;
    std::uint8_t sectorsPerCluster = 0;
    std::uint16_t reservedSectors = 0;
    std::uint8_t fatCount = 0;
    std::uint16_t rootEntryCount = 0;
    std::uint16_t totalSectors16 = 0;
    std::uint8_t mediaDescriptor = 0;
    std::uint16_t sectorsPerFAT = 0;
    std::uint16_t sectorsPerTrack = 0;
    std::uint16_t numberOfHeads = 0;
    std::uint32_t hiddenSectors = 0;
    std::uint32_t totalSectors32 = 0;
    std::string oemName;
    Bytes rawData; // the first 512 bytes as parsed

    std::int64_t fatStartSector() const;
    std::int64_t rootDirStartSector() const;
    std::int64_t rootDirSectors() const;
    std::int64_t firstDataSector() const;
    std::int64_t totalSectors() const;
    // Negative totals (a corrupt boot sector) count as no clusters.
    std::int64_t dataClusterCount() const;
    std::int64_t firstSectorOfCluster(std::int64_t cluster) const;
    std::int64_t bytesPerCluster() const;
    // The 24-bit serial number in bytes 8 to 10.
    std::uint32_t serialNumber() const;
    // Bytes 2 to 7, where Atari formatters put their name (oemName is the PC's field, which
    // runs into the serial number), read as oemName is.
    std::string atariOEMName() const;
    // The Atari runs a boot sector whose word sum is 0x1234.
    bool isExecutable() const;

    // Throws DiskImageError::invalidFormat for fewer than 512 bytes.
    static BootSector parse(ByteView sector);
    // Big-endian word sum of the first 512 bytes.
    static std::uint16_t bootChecksum(ByteView sector);
    // New boot sectors are never executable and carry the given serial number.
    static BootSector makeBlank(DiskFormat format, std::uint32_t serial);
    static BootSector makeBlank(const DiskGeometry &geometry, std::uint32_t serial);
    // A fresh random 24-bit serial number.
    static std::uint32_t randomSerial();
};
