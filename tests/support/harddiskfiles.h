#pragma once

#include "base/bytes.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Hard-disk images and FAT16 volumes written byte by byte, as partitioning tools and
// mkfs.fat lay them out.

struct FAT16Layout
{
    std::uint32_t sectors = 32768; // logical sectors of the volume
    std::uint16_t bytesPerSector = 512;
    std::uint8_t sectorsPerCluster = 2;
    std::uint16_t rootEntries = 256;
};

// A blank volume: boot sector, two FAT copies with the media entries, an empty root directory
// (with the label in its first slot when one is given) and zero-filled data.
Bytes blankFAT16Volume(const FAT16Layout &layout, std::string_view label = "");

// An entry of the Atari root sector (four from 0x1C6) or of an extended root sector at
// rootSector; start and size in 512-byte sectors.
struct AHDIEntry
{
    std::string id;
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    std::uint8_t flag = 0x01;
};
void putAHDIEntry(Bytes &file, std::uint64_t rootSector, int slot, const AHDIEntry &entry);
// A DOS table entry (four from 0x1BE) and the 0x55 0xAA mark.
void putDOSEntry(Bytes &file, int slot, std::uint8_t type, std::uint32_t start,
                 std::uint32_t count);
// Copies the bytes to the 512-byte sector given, growing the file as needed.
void putAt(Bytes &file, std::uint64_t sector, ByteView bytes);

// A piece of a hard-disk file: bytes from a 512-byte sector on.
struct DiskPiece
{
    std::uint64_t sector = 0;
    Bytes bytes;
};
// Writes a file of size bytes holding the pieces and holes everywhere else, so that a large
// disk costs the test no more than its pieces.
void writeSparseDisk(const std::filesystem::path &file, std::uint64_t size,
                     const std::vector<DiskPiece> &pieces);
