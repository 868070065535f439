#pragma once

#include "base/bytes.h"
#include "gemdos/gemdosentry.h"

#include <array>
#include <string>
#include <vector>

// One 32-byte slot of a directory as it is stored.
struct DirectorySlot
{
    std::size_t offset = 0; // from the start of the directory's bytes
    std::array<std::uint8_t, 11> rawName{};
    FileAttributes attributes;
    std::uint16_t fatTime = 0;
    std::uint16_t fatDate = 0;
    std::uint16_t startCluster = 0;
    std::uint32_t fileSize = 0;

    // NAME.EXT, as an entry of this slot is listed.
    std::string displayName() const;
    bool isDot() const;
    bool isDotDot() const;
};

// Conversion between directory sectors and entries.
struct GEMDOSDirectory
{
    static constexpr std::size_t kEntrySize = 32;
    // First byte of a slot: the end of the directory, or a removed entry.
    static constexpr std::uint8_t kEndMark = 0x00;
    static constexpr std::uint8_t kDeletedMark = 0xE5;

    // The slot at offset, whatever it holds; the 32 bytes from offset lie inside data.
    static DirectorySlot slotAt(ByteView data, std::size_t offset);
    // The slots in use, in directory order, up to the end mark: deleted slots are left out,
    // labels are not. A piece shorter than a slot at the end is ignored.
    static std::vector<DirectorySlot> usedSlots(ByteView data);
    // The volume label among the used slots, without trailing blanks; empty when there is none.
    static std::string volumeLabel(ByteView data);

    // The slot as an entry, its position left at 0.
    static GEMDOSEntry entry(const DirectorySlot &slot);
    // The used slots as entries, without labels. data is a run of whole directory sectors
    // starting at image sector startSector.
    static std::vector<GEMDOSEntry> parse(ByteView data, std::int64_t startSector,
                                          std::int64_t bytesPerSector);
    static Bytes encode(const GEMDOSEntry &entry);
    static Bytes dotEntry(std::uint16_t cluster, std::uint16_t date, std::uint16_t time);
    static Bytes dotDotEntry(std::uint16_t parentCluster, std::uint16_t date, std::uint16_t time);
};
