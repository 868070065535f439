/*
 * Reads and writes the 32-byte slots of a GEMDOS directory. usedSlots scans whole slots until one
 * starts with 0x00 and skips those starting with the deleted mark 0xE5. slotAt decodes each slot's
 * fixed fields by offset. parse turns the used slots that are not labels into entries carrying
 * their sector and offset within it, and volumeLabel picks the first genuine label. encode writes
 * an entry in the same layout, and dotEntry and dotDotEntry build the "." and ".." slots from it.
 */
#include "gemdos/gemdosdirectory.h"

#include "gemdos/ataricharset.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kEndOfDirectory = 0x00;
constexpr std::uint8_t kDeleted = 0xE5;
// Space-padded to the full 11 bytes, so isDot and isDotDot compare the whole raw name.
constexpr std::array<std::uint8_t, 11> kDotName = {'.', ' ', ' ', ' ', ' ', ' ',
                                                   ' ', ' ', ' ', ' ', ' '};
constexpr std::array<std::uint8_t, 11> kDotDotName = {'.', '.', ' ', ' ', ' ', ' ',
                                                      ' ', ' ', ' ', ' ', ' '};

// Splits the 11 bytes into base and extension; decode restores an escaped leading 0x05 to 0xE5 and
// trims the padding spaces.
Filename83::Parsed parsedName(const std::array<std::uint8_t, 11> &rawName)
{
    std::array<std::uint8_t, 8> name;
    std::array<std::uint8_t, 3> ext;
    std::copy_n(rawName.begin(), 8, name.begin());
    std::copy_n(rawName.begin() + 8, 3, ext.begin());
    return Filename83::decode(name, ext);
}

Bytes specialEntry(std::string_view name, std::uint16_t cluster, std::uint16_t date,
                   std::uint16_t time)
{
    GEMDOSEntry entry;
    entry.attributes.rawValue = FileAttributes::directory;
    entry.fatDate = date;
    entry.fatTime = time;
    entry.startCluster = cluster;
    Bytes bytes = GEMDOSDirectory::encode(entry);
    // Filename83::encode rejects "." and ".." because their base is empty, so the name bytes are
    // blanked and the dots copied in directly.
    std::fill(bytes.begin(), bytes.begin() + 11, ' ');
    std::copy(name.begin(), name.end(), bytes.begin());
    return bytes;
}

} // namespace

std::string DirectorySlot::displayName() const
{
    GEMDOSEntry entry;
    entry.name83 = parsedName(rawName);
    return entry.displayName();
}

bool DirectorySlot::isDot() const
{
    return rawName == kDotName;
}

bool DirectorySlot::isDotDot() const
{
    return rawName == kDotDotName;
}

DirectorySlot GEMDOSDirectory::slotAt(ByteView data, std::size_t offset)
{
    // Layout: name at 0 to 10, attributes at 11, time at 22, date at 24, start cluster at 26 and
    // size at 28, all little-endian. The caller keeps offset + 32 within data.
    const ByteView bytes = data.subspan(offset, kEntrySize);
    DirectorySlot slot;
    slot.offset = offset;
    std::copy_n(bytes.begin(), slot.rawName.size(), slot.rawName.begin());
    slot.attributes.rawValue = readUInt8(bytes, 11);
    slot.fatTime = readUInt16LE(bytes, 22);
    slot.fatDate = readUInt16LE(bytes, 24);
    slot.startCluster = readUInt16LE(bytes, 26);
    slot.fileSize = readUInt32LE(bytes, 28);
    return slot;
}

std::vector<DirectorySlot> GEMDOSDirectory::usedSlots(ByteView data)
{
    std::vector<DirectorySlot> slots;
    // A trailing part shorter than a slot is never read.
    for (std::size_t offset = 0; offset + kEntrySize <= data.size(); offset += kEntrySize) {
        // 0x00 ends the directory: slots after it are not read even if they hold data.
        if (data[offset] == kEndOfDirectory)
            break;
        if (data[offset] != kDeleted)
            slots.push_back(slotAt(data, offset));
    }
    return slots;
}

std::string GEMDOSDirectory::volumeLabel(ByteView data)
{
    for (const DirectorySlot &slot : usedSlots(data)) {
        // isLabel is also true for long-name pieces, which are excluded here.
        if (slot.attributes.isLabel() && !slot.attributes.isLongNamePiece()) {
            std::string label = ataricharset::decode(slot.rawName);
            // Trailing spaces and NULs are trimmed; an all-blank label leaves npos, which wraps to
            // 0 and erases everything.
            label.erase(label.find_last_not_of(std::string_view(" \0", 2)) + 1);
            return label;
        }
    }
    return {};
}

GEMDOSEntry GEMDOSDirectory::entry(const DirectorySlot &slot)
{
    GEMDOSEntry entry;
    // Every call makes a fresh random id, so parsing the same bytes twice gives entries with
    // different ids.
    entry.id = EntryId::random();
    entry.name83 = parsedName(slot.rawName);
    entry.attributes = slot.attributes;
    entry.fatTime = slot.fatTime;
    entry.fatDate = slot.fatDate;
    entry.startCluster = slot.startCluster;
    entry.fileSize = slot.fileSize;
    return entry;
}

std::vector<GEMDOSEntry> GEMDOSDirectory::parse(ByteView data, std::int64_t startSector,
                                                std::int64_t bytesPerSector)
{
    std::vector<GEMDOSEntry> entries;
    // Guards the division and remainder below against a zero sector size.
    if (bytesPerSector <= 0)
        return entries;
    for (const DirectorySlot &slot : usedSlots(data)) {
        // Skips long-name pieces as well as labels.
        if (slot.attributes.isLabel())
            continue;
        GEMDOSEntry entry = GEMDOSDirectory::entry(slot);
        // Offset 544 with 512-byte sectors gives startSector + 1 and offset 32.
        entry.directorySector = startSector + std::int64_t(slot.offset) / bytesPerSector;
        entry.directoryOffset = std::int64_t(slot.offset) % bytesPerSector;
        entries.push_back(std::move(entry));
    }
    return entries;
}

Bytes GEMDOSDirectory::encode(const GEMDOSEntry &entry)
{
    Bytes bytes(kEntrySize, 0);
    const auto name = Filename83::encode(entry.displayName());
    if (name) {
        std::copy(name->name.begin(), name->name.end(), bytes.begin());
        std::copy(name->ext.begin(), name->ext.end(), bytes.begin() + 8);
    } else {
        // A name that cannot be encoded is written as 11 spaces; bytes 12 to 21 stay zero in every
        // case.
        std::fill(bytes.begin(), bytes.begin() + 11, ' ');
    }
    bytes[11] = entry.attributes.rawValue;
    writeUInt16LE(bytes, entry.fatTime, 22);
    writeUInt16LE(bytes, entry.fatDate, 24);
    writeUInt16LE(bytes, entry.startCluster, 26);
    writeUInt32LE(bytes, entry.fileSize, 28);
    return bytes;
}

Bytes GEMDOSDirectory::dotEntry(std::uint16_t cluster, std::uint16_t date, std::uint16_t time)
{
    return specialEntry(".", cluster, date, time);
}

Bytes GEMDOSDirectory::dotDotEntry(std::uint16_t parentCluster, std::uint16_t date,
                                   std::uint16_t time)
{
    return specialEntry("..", parentCluster, date, time);
}
