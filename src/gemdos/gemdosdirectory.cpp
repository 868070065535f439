#include "gemdos/gemdosdirectory.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kEndOfDirectory = 0x00;
constexpr std::uint8_t kDeleted = 0xE5;

Bytes specialEntry(std::string_view name, std::uint16_t cluster, std::uint16_t date,
                   std::uint16_t time)
{
    GEMDOSEntry entry;
    entry.attributes.rawValue = FileAttributes::directory;
    entry.fatDate = date;
    entry.fatTime = time;
    entry.startCluster = cluster;
    Bytes bytes = GEMDOSDirectory::encode(entry);
    std::fill(bytes.begin(), bytes.begin() + 11, ' ');
    std::copy(name.begin(), name.end(), bytes.begin());
    return bytes;
}

} // namespace

std::vector<GEMDOSEntry> GEMDOSDirectory::parse(ByteView data, std::int64_t startSector,
                                                std::int64_t bytesPerSector)
{
    std::vector<GEMDOSEntry> entries;
    if (bytesPerSector <= 0)
        return entries;
    for (std::size_t i = 0; i + kEntrySize <= data.size(); i += kEntrySize) {
        const ByteView slot = data.subspan(i, kEntrySize);
        if (slot[0] == kDeleted)
            continue;
        if (slot[0] == kEndOfDirectory)
            break;
        GEMDOSEntry entry;
        entry.attributes.rawValue = slot[11];
        if (entry.attributes.isLabel())
            continue;
        std::array<std::uint8_t, 8> name;
        std::array<std::uint8_t, 3> ext;
        std::copy_n(slot.begin(), 8, name.begin());
        std::copy_n(slot.begin() + 8, 3, ext.begin());
        entry.id = EntryId::random();
        entry.name83 = Filename83::decode(name, ext);
        entry.fatTime = readUInt16LE(slot, 22);
        entry.fatDate = readUInt16LE(slot, 24);
        entry.startCluster = readUInt16LE(slot, 26);
        entry.fileSize = readUInt32LE(slot, 28);
        entry.directorySector = startSector + std::int64_t(i) / bytesPerSector;
        entry.directoryOffset = std::int64_t(i) % bytesPerSector;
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
