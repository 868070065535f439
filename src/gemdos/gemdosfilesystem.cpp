#include "gemdos/gemdosfilesystem.h"

#include "gemdos/ataricharset.h"
#include "gemdos/dateconverter.h"
#include "gemdos/filename83.h"
#include "gemdos/gemdosdirectory.h"
#include "gemdos/gemdoserror.h"
#include "image/diskimageerror.h"

#include <algorithm>

namespace {

constexpr std::int64_t kEntrySize = GEMDOSDirectory::kEntrySize;
constexpr std::uint8_t kDeletedMark = 0xE5;
constexpr std::int64_t kNewDiskSectorSize = 512;
constexpr std::int64_t kMaxSectorCount16 = 0xFFFF;
constexpr std::size_t kLabelLength = 11;

std::string number(std::int64_t n)
{
    return std::to_string(n);
}

// Refuses boot sectors whose positions and counts cannot be used to address the image.
BootSector checkedBootSector(const DiskImage &image)
{
    if (image.firstStoredTrack() > 0)
        throw DiskImageError::invalidFormat("track 0 is missing (the file's first track is " +
                                            number(image.firstStoredTrack()) +
                                            "), and with it the boot sector");
    BootSector b = BootSector::parse(image.readSector(0));
    const std::int64_t imageSectors = image.geometry().totalSectors();
    const std::int64_t imageSectorSize = image.geometry().bytesPerSector;
    if (b.bytesPerSector == 0)
        throw GEMDOSError::corruptFilesystem("the boot sector gives 0 bytes per sector");
    if (b.bytesPerSector != imageSectorSize)
        throw GEMDOSError::corruptFilesystem("the boot sector gives " + number(b.bytesPerSector) +
                                             " bytes per sector, but the image has sectors of " +
                                             number(imageSectorSize) + " bytes");
    if (b.sectorsPerCluster == 0)
        throw GEMDOSError::corruptFilesystem("the boot sector gives 0 sectors per cluster");
    if (b.fatCount == 0)
        throw GEMDOSError::corruptFilesystem("the boot sector gives 0 FAT copies");
    if (b.totalSectors() < b.firstDataSector())
        throw GEMDOSError::corruptFilesystem("the volume has " + number(b.totalSectors()) +
                                             " sectors, fewer than the data area's first sector " +
                                             number(b.firstDataSector()));
    if (b.rootDirStartSector() > imageSectors)
        throw GEMDOSError::corruptFilesystem(
            "the FAT copies end at sector " + number(b.rootDirStartSector() - 1) +
            ", beyond the image's " + number(imageSectors) + " sectors");
    if (b.firstDataSector() > imageSectors)
        throw GEMDOSError::corruptFilesystem(
            "the root directory ends at sector " + number(b.firstDataSector() - 1) +
            ", beyond the image's " + number(imageSectors) + " sectors");
    if (image.isHardDiskPartition() && b.dataClusterCount() >= FAT12::kFirstFAT16ClusterCount)
        throw GEMDOSError::corruptFilesystem(
            "FAT16 partitions are not supported (this partition has " +
            number(b.dataClusterCount()) + " clusters)");
    return b;
}

Bytes readFirstFAT(const DiskImage &image, const BootSector &b)
{
    Bytes table;
    table.reserve(std::size_t(b.sectorsPerFAT) * b.bytesPerSector);
    for (std::int64_t s = 0; s < b.sectorsPerFAT; ++s) {
        const Bytes sector = image.readSector(b.fatStartSector() + s);
        table.insert(table.end(), sector.begin(), sector.end());
    }
    return table;
}

bool isDotEntry(const GEMDOSEntry &entry)
{
    const std::string name = entry.displayName();
    return name == "." || name == "..";
}

GEMDOSEntry newEntry(const Filename83::Encoded &name, std::uint8_t attributes,
                     DateConverter::Packed stamp, std::uint16_t startCluster,
                     std::uint32_t fileSize)
{
    GEMDOSEntry entry;
    entry.id = EntryId::random();
    entry.name83 = Filename83::decode(name.name, name.ext);
    entry.attributes.rawValue = attributes;
    entry.fatDate = stamp.fatDate;
    entry.fatTime = stamp.fatTime;
    entry.startCluster = startCluster;
    entry.fileSize = fileSize;
    return entry;
}

// The 11 label bytes: upper case, without the characters the Atari set cannot store and
// without control characters, cut or filled with spaces to 11. Nothing when none is left.
std::optional<Bytes> labelBytes(std::string_view volumeName)
{
    Bytes label;
    for (char32_t c : ataricharset::toCodePoints(Filename83::toUpper(volumeName))) {
        const std::optional<std::uint8_t> byte = ataricharset::fromUnicode(c);
        if (byte && *byte >= 0x20 && label.size() < kLabelLength)
            label.push_back(*byte);
    }
    if (label.empty())
        return std::nullopt;
    label.resize(kLabelLength, ' ');
    return label;
}

Bytes labelEntry(const Bytes &label)
{
    Bytes entry(kEntrySize, 0);
    std::copy(label.begin(), label.end(), entry.begin());
    entry[11] = FileAttributes::volumeLabel;
    const DateConverter::Packed stamp = DateConverter::now();
    writeUInt16LE(entry, stamp.fatTime, 22);
    writeUInt16LE(entry, stamp.fatDate, 24);
    return entry;
}

} // namespace

GEMDOSFilesystem::GEMDOSFilesystem(std::shared_ptr<DiskImage> image)
    : m_image(std::move(image)), m_bootSector(checkedBootSector(*m_image)),
      m_fat(readFirstFAT(*m_image, m_bootSector), m_bootSector)
{
}

bool GEMDOSFilesystem::namesMatch(std::string_view a, std::string_view b)
{
    // Most names are plain ASCII; full case mapping is only needed beyond it (ß matches SS).
    const auto isASCII = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return std::uint8_t(c) < 0x80; });
    };
    if (isASCII(a) && isASCII(b)) {
        const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 0x20) : c; };
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [&](char x, char y) { return upper(x) == upper(y); });
    }
    return Filename83::toUpper(a) == Filename83::toUpper(b);
}

std::int64_t GEMDOSFilesystem::freeSpace() const
{
    return m_fat.freeClusterCount() * m_bootSector.bytesPerCluster();
}

VolumeUsage GEMDOSFilesystem::usage() const
{
    return {m_image->geometry().totalBytes(), freeSpace(), m_bootSector.bytesPerCluster()};
}

std::vector<std::int64_t>
GEMDOSFilesystem::clusterSectors(const std::vector<std::uint16_t> &chain) const
{
    std::vector<std::int64_t> sectors;
    sectors.reserve(chain.size() * m_bootSector.sectorsPerCluster);
    for (std::uint16_t cluster : chain) {
        const std::int64_t first = m_bootSector.firstSectorOfCluster(cluster);
        for (std::int64_t s = 0; s < m_bootSector.sectorsPerCluster; ++s)
            sectors.push_back(first + s);
    }
    return sectors;
}

GEMDOSFilesystem::DirectoryArea
GEMDOSFilesystem::readDirectoryArea(std::uint16_t directoryCluster) const
{
    DirectoryArea area;
    if (directoryCluster == 0) {
        for (std::int64_t s = 0; s < m_bootSector.rootDirSectors(); ++s)
            area.sectors.push_back(m_bootSector.rootDirStartSector() + s);
    } else {
        area.sectors = clusterSectors(m_fat.clusterChain(directoryCluster));
    }
    area.data.reserve(area.sectors.size() * m_bootSector.bytesPerSector);
    for (std::int64_t sector : area.sectors) {
        const Bytes bytes = m_image->readSector(sector);
        area.data.insert(area.data.end(), bytes.begin(), bytes.end());
    }
    return area;
}

std::vector<GEMDOSEntry> GEMDOSFilesystem::parseArea(const DirectoryArea &area) const
{
    // Parsed as one run; each entry then gets the sector that really holds it, since a
    // subdirectory's clusters need not be adjacent.
    std::vector<GEMDOSEntry> entries =
        GEMDOSDirectory::parse(area.data, 0, m_bootSector.bytesPerSector);
    for (GEMDOSEntry &entry : entries)
        entry.directorySector = area.sectors[std::size_t(entry.directorySector)];
    return entries;
}

std::string GEMDOSFilesystem::volumeLabel() const
{
    for (const DirectorySlot &slot : GEMDOSDirectory::usedSlots(readDirectoryArea(0).data)) {
        if (slot.attributes.isLabel() && !slot.attributes.isLongNamePiece()) {
            std::string label = ataricharset::decode(slot.rawName);
            label.erase(label.find_last_not_of(std::string_view(" \0", 2)) + 1);
            return label;
        }
    }
    return {};
}

std::vector<GEMDOSEntry> GEMDOSFilesystem::listRootDirectory() const
{
    return parseArea(readDirectoryArea(0));
}

std::vector<GEMDOSEntry> GEMDOSFilesystem::listDirectory(std::uint16_t cluster) const
{
    if (cluster == 0)
        return {};
    std::vector<GEMDOSEntry> entries = parseArea(readDirectoryArea(cluster));
    std::erase_if(entries, isDotEntry);
    return entries;
}

std::vector<GEMDOSEntry> GEMDOSFilesystem::list(std::uint16_t directoryCluster) const
{
    return directoryCluster == 0 ? listRootDirectory() : listDirectory(directoryCluster);
}

Bytes GEMDOSFilesystem::readFile(const GEMDOSEntry &entry) const
{
    if (!entry.attributes.isFile())
        throw GEMDOSError::notAFile(entry.displayName());
    if (entry.fileSize == 0)
        return {};
    const std::vector<std::uint16_t> chain = m_fat.clusterChain(entry.startCluster);
    const std::int64_t bytesPerCluster = m_bootSector.bytesPerCluster();
    const std::int64_t held = std::int64_t(chain.size()) * bytesPerCluster;
    if (held < entry.fileSize)
        throw GEMDOSError::corruptFilesystem(entry.displayName() + " should hold " +
                                             number(entry.fileSize) +
                                             " bytes, but its clusters hold only " + number(held));
    const std::size_t needed =
        std::size_t((entry.fileSize + bytesPerCluster - 1) / bytesPerCluster);
    const std::vector<std::uint16_t> used(chain.begin(), chain.begin() + std::ptrdiff_t(needed));
    Bytes data;
    data.reserve(needed * std::size_t(bytesPerCluster));
    for (std::int64_t sector : clusterSectors(used)) {
        const Bytes bytes = m_image->readSector(sector);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    data.resize(entry.fileSize);
    return data;
}

std::optional<GEMDOSFilesystem::Slot>
GEMDOSFilesystem::firstFreeSlot(const DirectoryArea &area) const
{
    const std::int64_t sectorSize = m_bootSector.bytesPerSector;
    for (std::size_t i = 0; i < area.sectors.size(); ++i) {
        for (std::int64_t offset = 0; offset + kEntrySize <= sectorSize; offset += kEntrySize) {
            const std::uint8_t first = area.data[i * std::size_t(sectorSize) + offset];
            if (first == 0x00 || first == kDeletedMark)
                return Slot{area.sectors[i], offset};
        }
    }
    return std::nullopt;
}

std::optional<GEMDOSFilesystem::Slot>
GEMDOSFilesystem::prepareNewEntry(const DirectoryArea &area, const std::string &name,
                                  std::uint16_t directoryCluster) const
{
    // A folder without a usable chain could only grow by linking a reserved cluster.
    if (directoryCluster != 0 && area.sectors.empty())
        throw GEMDOSError::corruptFilesystem("the folder at cluster " + number(directoryCluster) +
                                             " has no valid clusters");
    for (const GEMDOSEntry &entry : parseArea(area)) {
        if (namesMatch(entry.displayName(), name))
            throw GEMDOSError::fileAlreadyExists(name);
    }
    std::optional<Slot> slot = firstFreeSlot(area);
    if (!slot && directoryCluster == 0)
        throw GEMDOSError::directoryFull();
    return slot;
}

void GEMDOSFilesystem::writeClusterChain(ByteView data, const std::vector<std::uint16_t> &chain)
{
    const std::size_t sectorSize = m_bootSector.bytesPerSector;
    std::size_t position = 0;
    Bytes buffer(sectorSize);
    for (std::int64_t sector : clusterSectors(chain)) {
        std::fill(buffer.begin(), buffer.end(), 0);
        const std::size_t count = std::min(data.size() - position, sectorSize);
        std::copy_n(data.begin() + std::ptrdiff_t(position), count, buffer.begin());
        position += count;
        m_image->writeSector(sector, buffer);
    }
}

void GEMDOSFilesystem::writeEntryBytes(const Slot &slot, ByteView bytes)
{
    Bytes sector = m_image->readSector(slot.sector);
    if (slot.offset < 0 || std::size_t(slot.offset) + bytes.size() > sector.size())
        programError("directory slot outside its sector");
    std::copy(bytes.begin(), bytes.end(), sector.begin() + std::ptrdiff_t(slot.offset));
    m_image->writeSector(slot.sector, sector);
}

bool GEMDOSFilesystem::storeEntry(GEMDOSEntry &entry, std::optional<Slot> slot,
                                  std::uint16_t directoryCluster)
{
    const Bytes bytes = GEMDOSDirectory::encode(entry);
    if (slot) {
        writeEntryBytes(*slot, bytes);
        entry.directorySector = slot->sector;
        entry.directoryOffset = slot->offset;
        return false;
    }

    // A full subdirectory grows by one cluster; only its first cluster has "." and "..".
    const std::uint16_t last = m_fat.clusterChain(directoryCluster).back();
    if (!m_fat.isInsideTable(last))
        throw GEMDOSError::corruptFilesystem("the folder at cluster " + number(directoryCluster) +
                                             " runs outside the allocation table");
    const std::uint16_t lastValue = m_fat.entry(last);
    const std::uint16_t added = m_fat.allocate(1);
    m_fat.setEntry(added, last);
    const std::vector<std::int64_t> sectors = clusterSectors({added});
    try {
        const Bytes zeros(m_bootSector.bytesPerSector, 0);
        for (std::int64_t sector : sectors)
            m_image->writeSector(sector, zeros);
        writeEntryBytes(Slot{sectors.front(), 0}, bytes);
    } catch (...) {
        m_fat.setEntry(lastValue, last);
        m_fat.release({added});
        throw;
    }
    entry.directorySector = sectors.front();
    entry.directoryOffset = 0;
    return true;
}

void GEMDOSFilesystem::writeFAT()
{
    const Bytes table = m_fat.rawData();
    const std::size_t sectorSize = m_bootSector.bytesPerSector;
    const ByteView view(table);
    for (std::int64_t copy = 0; copy < m_bootSector.fatCount; ++copy) {
        const std::int64_t first =
            m_bootSector.fatStartSector() + copy * m_bootSector.sectorsPerFAT;
        for (std::int64_t s = 0; s < m_bootSector.sectorsPerFAT; ++s)
            m_image->writeSector(first + s, view.subspan(std::size_t(s) * sectorSize, sectorSize));
    }
}

GEMDOSEntry GEMDOSFilesystem::writeFile(std::string_view name, ByteView data,
                                        std::uint16_t inDirectoryCluster)
{
    const std::string sanitised = Filename83::sanitise(name);
    const std::optional<Filename83::Encoded> encoded = Filename83::encode(sanitised);
    if (!encoded)
        throw GEMDOSError::invalidName(std::string(name));
    const DirectoryArea area = readDirectoryArea(inDirectoryCluster);
    const std::optional<Slot> slot = prepareNewEntry(area, sanitised, inDirectoryCluster);

    // Clusters taken here go back to the table when the entry cannot be stored, so that no
    // later table write marks clusters that nothing refers to.
    std::vector<std::uint16_t> chain;
    GEMDOSEntry entry;
    bool grew = false;
    try {
        if (!data.empty()) {
            const std::int64_t bytesPerCluster = m_bootSector.bytesPerCluster();
            const std::int64_t count =
                (std::int64_t(data.size()) + bytesPerCluster - 1) / bytesPerCluster;
            chain = m_fat.clusterChain(m_fat.allocate(count));
            writeClusterChain(data, chain);
        }
        entry = newEntry(*encoded, FileAttributes::archive, DateConverter::now(),
                         chain.empty() ? 0 : chain.front(), std::uint32_t(data.size()));
        grew = storeEntry(entry, slot, inDirectoryCluster);
    } catch (...) {
        m_fat.release(chain);
        throw;
    }
    if (grew)
        writeFAT();
    writeFAT();
    return entry;
}

GEMDOSEntry GEMDOSFilesystem::createDirectory(std::string_view name,
                                              std::uint16_t inDirectoryCluster)
{
    const std::string sanitised = Filename83::sanitise(name);
    const std::optional<Filename83::Encoded> encoded = Filename83::encode(sanitised);
    if (!encoded)
        throw GEMDOSError::invalidName(sanitised);
    const DirectoryArea area = readDirectoryArea(inDirectoryCluster);
    const std::optional<Slot> slot = prepareNewEntry(area, sanitised, inDirectoryCluster);

    const std::uint16_t cluster = m_fat.allocate(1);
    GEMDOSEntry entry;
    bool grew = false;
    try {
        const DateConverter::Packed stamp = DateConverter::now();
        Bytes first = GEMDOSDirectory::dotEntry(cluster, stamp.fatDate, stamp.fatTime);
        const Bytes dotDot =
            GEMDOSDirectory::dotDotEntry(inDirectoryCluster, stamp.fatDate, stamp.fatTime);
        first.insert(first.end(), dotDot.begin(), dotDot.end());
        writeClusterChain(first, {cluster});
        entry = newEntry(*encoded, FileAttributes::directory, stamp, cluster, 0);
        grew = storeEntry(entry, slot, inDirectoryCluster);
    } catch (...) {
        m_fat.release({cluster});
        throw;
    }
    if (grew)
        writeFAT();
    writeFAT();
    return entry;
}

GEMDOSFilesystem::Slot GEMDOSFilesystem::slotOf(const GEMDOSEntry &entry) const
{
    // An entry that was never stored (sector 0) must not lead to a write into the boot sector
    // or the FAT.
    if (entry.directorySector < m_bootSector.rootDirStartSector() || entry.directoryOffset < 0 ||
        entry.directoryOffset % kEntrySize != 0 ||
        entry.directoryOffset + kEntrySize > m_bootSector.bytesPerSector)
        throw GEMDOSError::fileNotFound(entry.displayName());
    return Slot{entry.directorySector, entry.directoryOffset};
}

void GEMDOSFilesystem::deleteEntry(const GEMDOSEntry &entry)
{
    const Bytes mark{kDeletedMark};
    writeEntryBytes(slotOf(entry), mark);
    if (entry.startCluster >= 2)
        m_fat.release(m_fat.clusterChain(entry.startCluster));
    writeFAT();
}

void GEMDOSFilesystem::rename(const GEMDOSEntry &entry, std::string_view newName,
                              std::uint16_t inDirectoryCluster)
{
    const Slot slot = slotOf(entry);
    const std::string sanitised = Filename83::sanitise(newName);
    const std::optional<Filename83::Encoded> encoded = Filename83::encode(sanitised);
    if (!encoded)
        throw GEMDOSError::invalidName(std::string(newName));
    // The entry itself may take its own name in another case.
    for (const GEMDOSEntry &other : parseArea(readDirectoryArea(inDirectoryCluster))) {
        const bool itself =
            other.directorySector == slot.sector && other.directoryOffset == slot.offset;
        if (!itself && namesMatch(other.displayName(), sanitised))
            throw GEMDOSError::fileAlreadyExists(sanitised);
    }
    Bytes name(encoded->name.begin(), encoded->name.end());
    name.insert(name.end(), encoded->ext.begin(), encoded->ext.end());
    writeEntryBytes(slot, name);
}

std::unique_ptr<GEMDOSFilesystem> GEMDOSFilesystem::format(std::shared_ptr<DiskImage> image,
                                                           DiskFormat format,
                                                           std::string_view volumeName)
{
    return formatVolume(std::move(image),
                        BootSector::makeBlank(format, BootSector::randomSerial()), volumeName);
}

std::unique_ptr<GEMDOSFilesystem> GEMDOSFilesystem::format(std::shared_ptr<DiskImage> image,
                                                           const DiskGeometry &geometry,
                                                           std::string_view volumeName)
{
    // The boot sector holds these counts in 16-bit fields.
    if (!isAllocatable(geometry) || geometry.totalSectors() > kMaxSectorCount16)
        throw DiskImageError::invalidFormat("a new disk holds at most " +
                                            number(kMaxSectorCount16) + " sectors");
    if (geometry.bytesPerSector != kNewDiskSectorSize)
        throw DiskImageError::invalidFormat("a new disk needs sectors of 512 bytes");
    return formatVolume(std::move(image),
                        BootSector::makeBlank(geometry, BootSector::randomSerial()), volumeName);
}

std::unique_ptr<GEMDOSFilesystem> GEMDOSFilesystem::formatVolume(std::shared_ptr<DiskImage> image,
                                                                 const BootSector &b,
                                                                 std::string_view volumeName)
{
    const std::int64_t total = b.totalSectors();
    if (image->geometry().bytesPerSector != kNewDiskSectorSize)
        throw DiskImageError::invalidFormat("a new disk needs sectors of 512 bytes");
    if (total < b.firstDataSector())
        throw DiskImageError::invalidFormat("a disk of " + number(total) +
                                            " sectors has no room for a data area after sector " +
                                            number(b.firstDataSector() - 1));
    if (image->geometry().totalSectors() < total)
        throw DiskImageError::invalidFormat("the image has fewer sectors than the new disk");

    image->writeSector(0, b.rawData);

    Bytes start(std::size_t(b.sectorsPerFAT) * b.bytesPerSector, 0);
    if (start.size() >= 3) {
        start[0] = b.mediaDescriptor;
        start[1] = 0xFF;
        start[2] = 0xFF;
    }
    const Bytes table = FAT12(std::move(start), b).rawData();
    const ByteView tableView(table);
    for (std::int64_t copy = 0; copy < b.fatCount; ++copy) {
        for (std::int64_t s = 0; s < b.sectorsPerFAT; ++s)
            image->writeSector(
                b.fatStartSector() + copy * b.sectorsPerFAT + s,
                tableView.subspan(std::size_t(s) * b.bytesPerSector, b.bytesPerSector));
    }

    const Bytes zeros(b.bytesPerSector, 0);
    for (std::int64_t s = 0; s < b.rootDirSectors(); ++s)
        image->writeSector(b.rootDirStartSector() + s, zeros);

    const std::optional<Bytes> label = labelBytes(volumeName);
    if (label && b.rootDirSectors() > 0) {
        Bytes sector = image->readSector(b.rootDirStartSector());
        const Bytes entry = labelEntry(*label);
        std::copy(entry.begin(), entry.end(), sector.begin());
        image->writeSector(b.rootDirStartSector(), sector);
    }

    for (std::int64_t s = b.firstDataSector(); s < total; ++s)
        image->writeSector(s, zeros);

    return std::make_unique<GEMDOSFilesystem>(std::move(image));
}
