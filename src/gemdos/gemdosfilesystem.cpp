/*
 * Reads and changes a FAT12/FAT16 GEMDOS volume held in a DiskImage. Construction checks the boot
 * sector against the image and loads the first FAT copy into memory. Directories are loaded on
 * demand as DirectoryArea objects, cached by their first cluster (0 for the root), together with
 * an index from each cluster back to the areas that hold it. Every changing operation runs inside
 * change(), which advances a change counter and drops all cached areas if the operation throws.
 * Entries that are handed out carry their directory sector and offset, and locate() checks them
 * against the stored slot before anything is written.
 */
#include "gemdos/gemdosfilesystem.h"

#include "gemdos/ataricharset.h"
#include "gemdos/dateconverter.h"
#include "gemdos/filename83.h"
#include "gemdos/gemdosdirectory.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/missingsectors.h"
#include "gemdos/sharedclusters.h"
#include "image/diskimageerror.h"

#include <algorithm>
#include <set>

namespace {

constexpr std::int64_t kEntrySize = GEMDOSDirectory::kEntrySize;
constexpr std::uint8_t kDeletedMark = GEMDOSDirectory::kDeletedMark;
// Formatting refuses any image whose sectors are not of this size.
constexpr std::int64_t kNewDiskSectorSize = 512;
// Sector counts in the boot sector are 16-bit fields.
constexpr std::int64_t kMaxSectorCount16 = 0xFFFF;
// 8 name bytes plus 3 extension bytes.
constexpr std::size_t kLabelLength = 11;

std::string number(std::int64_t n)
{
    return std::to_string(n);
}

// What is missing when a volume declares more sectors than its image holds (a copy that left
// out tracks, in a layout other than the file's): named by the tracks the volume declares.
std::string missingSectors(const BootSector &b, const DiskImage &image)
{
    // Example: 2 heads and 9 sectors give 18 per track. An image holding 720 sectors, with a
    // volume that declares 1440, gives first = 720 / 18 = 40 and last = 1439 / 18 = 79, so the
    // text reads "tracks 40 to 79 are missing".
    const std::int64_t held = image.geometry().totalSectors();
    const std::int64_t perTrack = std::int64_t(b.numberOfHeads) * b.sectorsPerTrack;
    // Hard disk partitions and layouts without a per-track count get plain sector counts instead.
    if (image.isHardDiskPartition() || perTrack == 0)
        return "the volume declares " + number(b.totalSectors()) +
               " sectors, but the image holds " + number(held);
    const std::int64_t first = held / perTrack;
    const std::int64_t last = (b.totalSectors() - 1) / perTrack;
    const std::string tracks =
        first == last ? "track " + number(first) + " is missing"
                      : "tracks " + number(first) + " to " + number(last) + " are missing";
    return tracks + ": the volume declares " + number(b.totalSectors()) + " sectors (" +
           number(last + 1) + " tracks of " + number(b.numberOfHeads) + " sides and " +
           number(b.sectorsPerTrack) + " sectors), the image holds " + number(held);
}

// Refuses boot sectors whose positions and counts cannot be used to address the image.
BootSector checkedBootSector(const DiskImage &image)
{
    // When the file starts after track 0, sector 0 cannot be read at all.
    if (image.firstStoredTrack() > 0)
        throw DiskImageError::invalidFormat("track 0 is missing (the file's first track is " +
                                            number(image.firstStoredTrack()) +
                                            "), and with it the boot sector");
    BootSector b = BootSector::parse(image.readSector(0));
    const std::int64_t imageSectors = image.geometry().totalSectors();
    const std::int64_t imageSectorSize = image.geometry().bytesPerSector;
    // The zero counts are refused before any position is worked out from them.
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
    // A DOS partition of a FAT32 type may hold what its type says: no 16-bit FAT size and no
    // root directory area.
    if (image.isHardDiskPartition() && (b.sectorsPerFAT == 0 || b.rootEntryCount == 0))
        throw GEMDOSError::corruptFilesystem(
            "the partition holds no FAT12 or FAT16 volume (a FAT32 one, perhaps)");
    // The data area must begin inside the volume.
    if (b.totalSectors() < b.firstDataSector())
        throw GEMDOSError::corruptFilesystem("the volume has " + number(b.totalSectors()) +
                                             " sectors, fewer than the data area's first sector " +
                                             number(b.firstDataSector()));
    // The areas are checked in disk order (FAT copies, then root directory, then the whole
    // volume), so the message names the first one that runs past the image.
    if (b.rootDirStartSector() > imageSectors)
        throw GEMDOSError::corruptFilesystem(
            "the FAT copies end at sector " + number(b.rootDirStartSector() - 1) +
            ", beyond the image's " + number(imageSectors) + " sectors");
    if (b.firstDataSector() > imageSectors)
        throw GEMDOSError::corruptFilesystem(
            "the root directory ends at sector " + number(b.firstDataSector() - 1) +
            ", beyond the image's " + number(imageSectors) + " sectors");
    if (b.totalSectors() > imageSectors)
        throw GEMDOSError::corruptFilesystem(missingSectors(b, image));
    return b;
}

// Only the first copy is read; writeFAT writes the same table to all copies.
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
    // A "." or ".." entry's stored name decodes to exactly these display names.
    const std::string name = entry.displayName();
    return name == "." || name == "..";
}

// "." and ".." are the links every folder holds; as names of their own they would be read as
// those links, so they are refused instead of being sanitised into something else.
std::string_view refuseDotName(std::string_view name)
{
    if (name == "." || name == "..")
        throw GEMDOSError::invalidName(std::string(name));
    return name;
}

// Gives the entry a fresh random id. The name is decoded back from its encoded form, so the listed
// name matches the stored bytes. The position stays at sector 0 until the caller fills it in.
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
    // Example: "my disk" becomes "MY DISK" followed by four spaces. Characters without an Atari
    // byte, or below 0x20, are skipped rather than replaced, and bytes past the eleventh are
    // dropped.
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

// The attribute byte sits at 11, the time at 22 and the date at 24, both little-endian. The start
// cluster and size stay 0.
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

// Members are initialised in declaration order, and m_fat is built from m_bootSector, so
// m_bootSector must stay declared before it. A rejected boot sector throws before any FAT sector
// is read.
GEMDOSFilesystem::GEMDOSFilesystem(std::shared_ptr<DiskImage> image)
    : m_image(std::move(image)), m_bootSector(checkedBootSector(*m_image)),
      m_fat(readFirstFAT(*m_image, m_bootSector), m_bootSector)
{
}

// Example: "readme.txt" and "README.TXT" match on the ASCII path. The two-range std::equal also
// returns false when the lengths differ.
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
    // Counts only whole free clusters, times the cluster size.
    return m_fat.freeClusterCount() * m_bootSector.bytesPerCluster();
}

VolumeUsage GEMDOSFilesystem::usage() const
{
    // The total is the image's size in bytes, not the volume's declared size.
    return {m_image->geometry().totalBytes(), freeSpace(), m_bootSector.bytesPerCluster()};
}

// Wraps every changing operation. The Ending destructor advances m_changeCount on both return and
// throw, which makes results cached against the old count stale, such as the cluster user counts.
template <typename Change> auto GEMDOSFilesystem::change(Change &&run)
{
    // Counted as it ends, failed or not, so that nothing worked out before or during a change
    // is taken for what holds after it.
    struct Ending
    {
        std::uint64_t &count;
        ~Ending() { ++count; }
    };
    // Destroyed after run() has produced its result, so the count advances only once the change is
    // over.
    const Ending ending{m_changeCount};
    try {
        return run();
    } catch (...) {
        // After a partial write, the cached area bytes may no longer match the image, so every
        // area is read again on next use.
        forgetAllAreas();
        throw;
    }
}

std::vector<std::int64_t>
GEMDOSFilesystem::clusterSectors(const std::vector<std::uint16_t> &chain) const
{
    std::vector<std::int64_t> sectors;
    // Example: with 2 sectors per cluster, the chain {5, 9} yields the two sectors of cluster 5
    // followed by the two of cluster 9, in chain order.
    sectors.reserve(chain.size() * m_bootSector.sectorsPerCluster);
    for (std::uint16_t cluster : chain) {
        const std::int64_t first = m_bootSector.firstSectorOfCluster(cluster);
        for (std::int64_t s = 0; s < m_bootSector.sectorsPerCluster; ++s)
            sectors.push_back(first + s);
    }
    return sectors;
}

// Returns the cached area or loads it. The root uses the fixed root-directory sectors and has no
// clusters; a subdirectory follows its FAT chain. The shared pointer keeps a loaded area alive for
// its holder even after the cache forgets it.
GEMDOSFilesystem::AreaPointer GEMDOSFilesystem::area(std::uint16_t directoryCluster) const
{
    if (const auto found = m_areas.find(directoryCluster); found != m_areas.end())
        return found->second;
    std::vector<std::int64_t> sectors;
    std::vector<std::uint16_t> clusters;
    if (directoryCluster == 0) {
        for (std::int64_t s = 0; s < m_bootSector.rootDirSectors(); ++s)
            sectors.push_back(m_bootSector.rootDirStartSector() + s);
    } else {
        clusters = m_fat.clusterChain(directoryCluster);
        sectors = clusterSectors(clusters);
    }
    Bytes data;
    data.reserve(sectors.size() * m_bootSector.bytesPerSector);
    for (std::int64_t sector : sectors) {
        const Bytes bytes = m_image->readSector(sector);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    auto loaded = std::make_shared<DirectoryArea>(std::move(sectors), std::move(clusters),
                                                  std::move(data), m_bootSector.bytesPerSector);
    m_areas.emplace(directoryCluster, loaded);
    // Indexes each cluster of the chain under this key, so that a write to that cluster can find
    // and drop this area.
    for (std::uint16_t cluster : loaded->clusters())
        m_areasOfCluster.emplace(cluster, directoryCluster);
    return loaded;
}

std::uint16_t GEMDOSFilesystem::directoryOf(const DirectoryArea &directory) const
{
    // Matches the keys used by area(): 0 for the root, otherwise the first cluster of the chain.
    return directory.clusters().empty() ? 0 : directory.clusters().front();
}

void GEMDOSFilesystem::forgetAreasHolding(const std::vector<std::uint16_t> &clusters,
                                          const DirectoryArea *except) const
{
    // Keys are gathered first and erased afterwards, because erasing while walking an equal_range
    // of the same index would break the walk. A key met twice is skipped by the find check.
    std::vector<std::uint16_t> stale;
    for (std::uint16_t cluster : clusters) {
        auto [first, last] = m_areasOfCluster.equal_range(cluster);
        for (auto it = first; it != last; ++it) {
            // except is the area whose sector was just written. Its in-memory bytes are already
            // current, so it stays cached.
            if (m_areas.at(it->second).get() != except)
                stale.push_back(it->second);
        }
    }
    for (std::uint16_t key : stale) {
        const auto found = m_areas.find(key);
        if (found == m_areas.end())
            continue;
        for (std::uint16_t cluster : found->second->clusters()) {
            auto [first, last] = m_areasOfCluster.equal_range(cluster);
            // A cluster can be indexed under several keys when chains overlap; only this key's
            // records are removed.
            for (auto it = first; it != last;)
                it = it->second == key ? m_areasOfCluster.erase(it) : std::next(it);
        }
        m_areas.erase(found);
    }
}

void GEMDOSFilesystem::forgetAllAreas() const
{
    m_areas.clear();
    m_areasOfCluster.clear();
}

std::vector<GEMDOSEntry> GEMDOSFilesystem::parseArea(const DirectoryArea &directory) const
{
    // Parsed as one run; each entry then gets the sector that really holds it, since a
    // subdirectory's clusters need not be adjacent.
    const std::int64_t sectorSize = m_bootSector.bytesPerSector;
    // With start sector 0, each entry's directorySector is an index into the run. Example: with a
    // chain of clusters 7 and 12 and 2 sectors per cluster, run index 2 becomes the first sector
    // of cluster 12. The offsets within a sector need no change.
    std::vector<GEMDOSEntry> entries = GEMDOSDirectory::parse(directory.data(), 0, sectorSize);
    for (GEMDOSEntry &entry : entries)
        entry.directorySector = directory.sectors()[std::size_t(entry.directorySector)];
    return entries;
}

GEMDOSEntry GEMDOSFilesystem::entryAt(const DirectoryArea &directory, std::size_t slot) const
{
    // The slot's bytes are parsed on their own, and the area supplies their real sector and
    // offset.
    GEMDOSEntry entry = GEMDOSDirectory::entry(GEMDOSDirectory::slotAt(directory.slot(slot), 0));
    entry.directorySector = directory.sectorOf(slot);
    entry.directoryOffset = directory.offsetOf(slot);
    return entry;
}

std::string GEMDOSFilesystem::volumeLabel() const
{
    return GEMDOSDirectory::volumeLabel(area(0)->data());
}

std::vector<GEMDOSEntry> GEMDOSFilesystem::listRootDirectory() const
{
    return parseArea(*area(0));
}

std::optional<std::int64_t> GEMDOSFilesystem::firstMissingByteOfFolder(std::uint16_t cluster) const
{
    const std::vector<std::int64_t> &sectors = area(cluster)->sectors();
    // Checks the whole area, whole sectors included, not just the slots in use.
    return firstMissingByte(*m_image, sectors,
                            std::int64_t(sectors.size()) * m_bootSector.bytesPerSector);
}

std::vector<GEMDOSEntry> GEMDOSFilesystem::listDirectory(std::uint16_t cluster) const
{
    // Start clusters 0 and 1, and values above the bad-cluster mark, list as empty. Values between
    // the last cluster and that mark point past the volume and are refused.
    if (cluster < 2 || cluster > m_fat.badCluster())
        return {};
    if (cluster > m_fat.lastCluster())
        throw GEMDOSError::corruptFilesystem("the folder at cluster " + number(cluster) +
                                             " lies outside the volume");
    std::vector<GEMDOSEntry> entries = parseArea(*area(cluster));
    // Subdirectories drop their "." and ".." links; the root listing does not filter them.
    std::erase_if(entries, isDotEntry);
    return entries;
}

std::vector<GEMDOSEntry> GEMDOSFilesystem::list(std::uint16_t directoryCluster) const
{
    return directoryCluster == 0 ? listRootDirectory() : listDirectory(directoryCluster);
}

std::optional<GEMDOSEntry> GEMDOSFilesystem::find(std::string_view name,
                                                  std::uint16_t directoryCluster) const
{
    const AreaPointer directory = area(directoryCluster);
    for (std::size_t slot : directory->slotsNamed(name)) {
        GEMDOSEntry entry = entryAt(*directory, slot);
        // In a subdirectory a "." or ".." slot is never returned, so a later slot of the same name
        // can still match; the first other match wins.
        if (directoryCluster == 0 || !isDotEntry(entry))
            return entry;
    }
    return std::nullopt;
}

std::string GEMDOSFilesystem::directoryPath(std::uint16_t directoryCluster) const
{
    // Any inconsistency returns this fallback text rather than throwing, since the path is used
    // inside error messages.
    const std::string unknown = "the folder at cluster " + number(directoryCluster);
    std::string path;
    std::set<std::uint16_t> visited;
    // Walks upwards through the ".." link in slot 1, looks in the parent for the folder entry that
    // starts at this cluster, and prepends its name. Example: if GAMES at cluster 5 holds SAVE at
    // cluster 9, then cluster 9 gives "\GAMES\SAVE". visited stops the walk when the links form a
    // loop.
    for (std::uint16_t cluster = directoryCluster; cluster != 0;) {
        if (!visited.insert(cluster).second)
            return unknown;
        const AreaPointer directory = area(cluster);
        if (directory->slotCount() < 2)
            return unknown;
        const DirectorySlot dotDot = GEMDOSDirectory::slotAt(directory->slot(1), 0);
        if (!dotDot.isDotDot())
            return unknown;
        const auto entries = list(dotDot.startCluster);
        const auto named = std::find_if(entries.begin(), entries.end(), [&](const auto &e) {
            return e.isDirectory() && e.startCluster == cluster;
        });
        if (named == entries.end())
            return unknown;
        path = "\\" + named->displayName() + path;
        cluster = dotDot.startCluster;
    }
    return path.empty() ? "\\" : path;
}

Bytes GEMDOSFilesystem::readFile(const GEMDOSEntry &entry) const
{
    if (!entry.attributes.isFile())
        throw GEMDOSError::notAFile(entry.displayName());
    if (entry.fileSize == 0)
        return {};
    const std::int64_t bytesPerCluster = m_bootSector.bytesPerCluster();
    // Example: 1500 bytes with 1024-byte clusters needs (1500 + 1023) / 1024 = 2 clusters.
    const auto needed = std::size_t((entry.fileSize + bytesPerCluster - 1) / bytesPerCluster);
    // Links past the clusters the size needs are never followed.
    const std::vector<std::uint16_t> chain =
        entry.startCluster == 0
            ? std::vector<std::uint16_t>{}
            : m_fat.checkedChain(entry.startCluster, entry.displayName(), needed);
    const std::int64_t held = std::int64_t(chain.size()) * bytesPerCluster;
    // A start cluster of 0 with a non-zero size yields an empty chain, so it is refused here as
    // corrupt.
    if (held < entry.fileSize)
        throw GEMDOSError::corruptFilesystem(entry.displayName() + " should hold " +
                                             number(entry.fileSize) +
                                             " bytes, but its clusters hold only " + number(held));
    const std::vector<std::int64_t> sectors = clusterSectors(chain);
    // Missing sectors are reported before any sector is read.
    if (const auto missing = firstMissingByte(*m_image, sectors, entry.fileSize))
        throw GEMDOSError::corruptFilesystem(entry.displayName() + " " +
                                             missingBytesText(*missing));
    Bytes data;
    data.reserve(needed * std::size_t(bytesPerCluster));
    for (std::int64_t sector : sectors) {
        const Bytes bytes = m_image->readSector(sector);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    // Cuts off the unused tail of the last cluster.
    data.resize(entry.fileSize);
    return data;
}

std::optional<std::size_t>
GEMDOSFilesystem::prepareNewEntry(DirectoryArea &directory, const std::string &name,
                                  std::uint16_t directoryCluster,
                                  std::optional<std::size_t> except) const
{
    // A folder without a usable chain could only grow by linking a reserved cluster.
    if (directoryCluster != 0 && directory.sectors().empty())
        throw GEMDOSError::corruptFilesystem("the folder at cluster " + number(directoryCluster) +
                                             " has no valid clusters");
    for (std::size_t slot : directory.slotsNamed(name)) {
        if (slot != except)
            throw GEMDOSError::fileAlreadyExists(name);
    }
    std::optional<std::size_t> slot = directory.firstFreeSlot();
    // The root's area is fixed in size and cannot grow.
    if (!slot && directoryCluster == 0)
        throw GEMDOSError::directoryFull(directoryPath(0));
    return slot;
}

void GEMDOSFilesystem::writeClusterChain(ByteView data, const std::vector<std::uint16_t> &chain)
{
    // Only a damaged table hands out clusters of a folder; that folder is read anew.
    forgetAreasHolding(chain);
    const std::size_t sectorSize = m_bootSector.bytesPerSector;
    std::size_t position = 0;
    Bytes buffer(sectorSize);
    // Every sector of the chain is written. Those past the data are zero-filled: for example, 700
    // bytes in 512-byte sectors write 512 bytes, then 188 bytes plus zeros, then whole sectors of
    // zeros.
    for (std::int64_t sector : clusterSectors(chain)) {
        std::fill(buffer.begin(), buffer.end(), 0);
        const std::size_t count = std::min(data.size() - position, sectorSize);
        std::copy_n(data.begin() + std::ptrdiff_t(position), count, buffer.begin());
        position += count;
        m_image->writeSector(sector, buffer);
    }
}

std::vector<std::uint16_t> GEMDOSFilesystem::allocateFor(const std::string &name,
                                                         std::int64_t bytes)
{
    const std::int64_t bytesPerCluster = m_bootSector.bytesPerCluster();
    // At least one cluster, even for 0 bytes; createDirectory relies on this. The free count is
    // checked first, so allocate is never asked for more clusters than are free.
    const std::int64_t count =
        std::max<std::int64_t>(1, (bytes + bytesPerCluster - 1) / bytesPerCluster);
    if (count > m_fat.freeClusterCount())
        throw GEMDOSError::diskFull(name);
    return m_fat.clusterChain(m_fat.allocate(count));
}

void GEMDOSFilesystem::writeAreaSector(const DirectoryArea &directory, std::size_t sectorIndex)
{
    // The area's bytes are already updated; this copies one sector of them to the image.
    m_image->writeSector(directory.sectors()[sectorIndex], directory.sectorData(sectorIndex));
    if (!directory.clusters().empty()) {
        const std::size_t perCluster = std::size_t(m_bootSector.sectorsPerCluster);
        // Example: with 2 sectors per cluster, sector index 3 lies in clusters()[1]. Other areas
        // that share that cluster are dropped. The root has no clusters, so nothing is dropped for
        // it.
        forgetAreasHolding({directory.clusters()[sectorIndex / perCluster]}, &directory);
    }
}

void GEMDOSFilesystem::writeSlot(DirectoryArea &directory, std::size_t slot, ByteView bytes)
{
    // store() returns the index of the sector it changed.
    writeAreaSector(directory, directory.store(slot, bytes));
}

void GEMDOSFilesystem::removeSlot(DirectoryArea &directory, std::size_t slot)
{
    const Bytes mark{kDeletedMark};
    // The long-name pieces are found before the slot is marked, while the slot still shows the
    // entry they belong to.
    const std::vector<std::size_t> pieces = directory.longNamePiecesBefore(slot);
    // Writes the deleted mark as a single byte at the slot's start.
    writeSlot(directory, slot, mark);
    for (std::size_t piece : pieces)
        writeSlot(directory, piece, mark);
}

std::pair<std::size_t, bool> GEMDOSFilesystem::storeEntry(DirectoryArea &directory, ByteView bytes,
                                                          std::optional<std::size_t> slot,
                                                          std::uint16_t directoryCluster)
{
    // Returns the slot used and whether the directory grew. When it grew, its FAT changed and the
    // caller must write the table.
    if (slot) {
        // Old entries of other tools may lie behind the end mark; once the mark is used they
        // must not come back.
        if (*slot == directory.endSlot()) {
            for (std::size_t sectorIndex : directory.clearAfterEnd())
                writeAreaSector(directory, sectorIndex);
        }
        writeSlot(directory, *slot, bytes);
        return {*slot, false};
    }

    // A full subdirectory grows by one cluster; only its first cluster has "." and "..".
    const std::uint16_t last =
        m_fat.checkedChain(directoryCluster, directoryPath(directoryCluster)).back();
    // Keeps the last cluster's end-of-chain value so that the link can be undone if zeroing fails.
    const std::uint16_t lastValue = m_fat.entry(last);
    const std::uint16_t added = m_fat.clusterChain(m_fat.allocate(1)).front();
    // The first argument is the value and the second the cluster, so the former last cluster now
    // points to the added one.
    m_fat.setEntry(added, last);
    const std::vector<std::int64_t> sectors = clusterSectors({added});
    try {
        // A zeroed cluster begins with the end mark, so the new part holds no stale entries.
        const Bytes zeros(m_bootSector.bytesPerSector, 0);
        for (std::int64_t sector : sectors)
            m_image->writeSector(sector, zeros);
    } catch (...) {
        m_fat.setEntry(lastValue, last);
        m_fat.release({added});
        throw;
    }
    // Drops any other area that still claimed the added cluster.
    forgetAreasHolding({added});
    const std::size_t first = directory.slotCount();
    directory.grow(added, sectors);
    // Indexes the added cluster under the growing directory, as area() does for loaded chains.
    m_areasOfCluster.emplace(added, directoryCluster);
    writeSlot(directory, first, bytes);
    return {first, true};
}

void GEMDOSFilesystem::writeFAT()
{
    // The same table goes to every copy; copy n starts at fatStartSector + n * sectorsPerFAT.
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
                                        std::uint16_t inDirectoryCluster,
                                        std::optional<DateConverter::Packed> stamp)
{
    return change([&] {
        // The name is checked and a slot found before any cluster is taken, so a bad name or a
        // full root costs nothing.
        const std::string sanitised = Filename83::sanitise(refuseDotName(name));
        const std::optional<Filename83::Encoded> encoded = Filename83::encode(sanitised);
        if (!encoded)
            throw GEMDOSError::invalidName(std::string(name));
        const AreaPointer directory = area(inDirectoryCluster);
        const std::optional<std::size_t> slot =
            prepareNewEntry(*directory, sanitised, inDirectoryCluster);

        // Clusters taken here go back to the table when the entry cannot be stored, so that
        // no later table write marks clusters that nothing refers to.
        std::vector<std::uint16_t> chain;
        GEMDOSEntry entry;
        try {
            if (!data.empty()) {
                chain = allocateFor(sanitised, std::int64_t(data.size()));
                // The data is written before the entry, so the stored entry never points at
                // unwritten clusters.
                writeClusterChain(data, chain);
            }
            entry =
                newEntry(*encoded, FileAttributes::archive, stamp.value_or(DateConverter::now()),
                         chain.empty() ? 0 : chain.front(), std::uint32_t(data.size()));
            const Bytes bytes = GEMDOSDirectory::encode(entry);
            const auto [stored, grew] = storeEntry(*directory, bytes, slot, inDirectoryCluster);
            // A grown subdirectory changed the table; it is written here so that the link reaches
            // the image together with the new slot.
            if (grew)
                writeFAT();
            entry.directorySector = directory->sectorOf(stored);
            entry.directoryOffset = directory->offsetOf(stored);
        } catch (const GEMDOSError &e) {
            m_fat.release(chain);
            // Only the nameless disk-full error, from growing the directory, is renamed after the
            // file being written.
            if (e.kind() == GEMDOSErrorKind::diskFull && e.detail().empty())
                throw GEMDOSError::diskFull(sanitised);
            throw;
        } catch (...) {
            m_fat.release(chain);
            throw;
        }
        // Records the file's clusters in every FAT copy.
        writeFAT();
        return entry;
    });
}

GEMDOSEntry GEMDOSFilesystem::createDirectory(std::string_view name,
                                              std::uint16_t inDirectoryCluster,
                                              std::optional<DateConverter::Packed> given)
{
    return change([&] {
        const std::string sanitised = Filename83::sanitise(refuseDotName(name));
        const std::optional<Filename83::Encoded> encoded = Filename83::encode(sanitised);
        if (!encoded)
            throw GEMDOSError::invalidName(sanitised);
        const AreaPointer directory = area(inDirectoryCluster);
        const std::optional<std::size_t> slot =
            prepareNewEntry(*directory, sanitised, inDirectoryCluster);

        // Taken outside the try block: if allocation fails, there is nothing to release.
        const std::uint16_t cluster = allocateFor(sanitised, 0).front();
        GEMDOSEntry entry;
        try {
            const DateConverter::Packed stamp = given.value_or(DateConverter::now());
            // The first two slots are "." pointing to the new cluster and ".." pointing to the
            // parent, 0 for the root. writeClusterChain zero-fills the rest of the cluster.
            Bytes first = GEMDOSDirectory::dotEntry(cluster, stamp.fatDate, stamp.fatTime);
            const Bytes dotDot =
                GEMDOSDirectory::dotDotEntry(inDirectoryCluster, stamp.fatDate, stamp.fatTime);
            first.insert(first.end(), dotDot.begin(), dotDot.end());
            writeClusterChain(first, {cluster});
            // A folder entry records size 0.
            entry = newEntry(*encoded, FileAttributes::directory, stamp, cluster, 0);
            const auto [stored, grew] =
                storeEntry(*directory, GEMDOSDirectory::encode(entry), slot, inDirectoryCluster);
            if (grew)
                writeFAT();
            entry.directorySector = directory->sectorOf(stored);
            entry.directoryOffset = directory->offsetOf(stored);
        } catch (const GEMDOSError &e) {
            m_fat.release({cluster});
            if (e.kind() == GEMDOSErrorKind::diskFull && e.detail().empty())
                throw GEMDOSError::diskFull(sanitised);
            throw;
        } catch (...) {
            m_fat.release({cluster});
            throw;
        }
        writeFAT();
        return entry;
    });
}

std::optional<std::uint16_t> GEMDOSFilesystem::directoryHoldingCluster(std::uint16_t cluster) const
{
    // Entries come from listings, which keep their directories in memory; this search is for
    // the rare entry whose directory was dropped since.
    std::vector<std::uint16_t> pending{0};
    std::set<std::uint16_t> seen{0};
    while (!pending.empty()) {
        const std::uint16_t directory = pending.back();
        pending.pop_back();
        const AreaPointer loaded = area(directory);
        const auto &clusters = loaded->clusters();
        // Returns the key of the directory whose chain contains the cluster.
        if (std::find(clusters.begin(), clusters.end(), cluster) != clusters.end())
            return directory;
        for (const GEMDOSEntry &entry : list(directory)) {
            if (entry.isDirectory() && !isDotEntry(entry) && entry.startCluster >= 2 &&
                entry.startCluster <= m_fat.lastCluster() &&
                seen.insert(entry.startCluster).second)
                pending.push_back(entry.startCluster);
        }
    }
    return std::nullopt;
}

GEMDOSFilesystem::Location GEMDOSFilesystem::locate(const GEMDOSEntry &entry) const
{
    const auto notFound = [&] { return GEMDOSError::fileNotFound(entry.displayName()); };
    // An entry that was never stored (sector 0) must not lead to a write into the boot sector
    // or the FAT.
    const std::int64_t sector = entry.directorySector;
    // Covers the boot sector, the FATs and an entry never stored (sector 0).
    if (sector < m_bootSector.rootDirStartSector())
        throw notFound();
    std::optional<std::uint16_t> directory;
    if (sector < m_bootSector.firstDataSector()) {
        directory = 0;
    } else {
        // Example: with the data area starting at sector 18 and 2 sectors per cluster, sector 25
        // gives (25 - 18) / 2 + 2 = 5.
        const std::int64_t cluster =
            (sector - m_bootSector.firstDataSector()) / m_bootSector.sectorsPerCluster + 2;
        if (cluster > m_fat.lastCluster())
            throw notFound();
        const auto held = m_areasOfCluster.find(std::uint16_t(cluster));
        directory = held != m_areasOfCluster.end()
                        ? std::optional(held->second)
                        : directoryHoldingCluster(std::uint16_t(cluster));
    }
    if (!directory)
        throw notFound();
    Location location{area(*directory), 0};
    const auto slot = location.area->slotAt(sector, entry.directoryOffset);
    // A slot at or past the end mark lies outside the listed entries.
    if (!slot || *slot >= location.area->endSlot())
        throw notFound();
    // The slot must still hold this entry (perhaps renamed since): never write over what
    // replaced it.
    const DirectorySlot stored = GEMDOSDirectory::slotAt(location.area->slot(*slot), 0);
    // The slot is refused if it has been deleted, points to another start cluster, or has switched
    // between file and folder.
    if (stored.rawName[0] == kDeletedMark || stored.startCluster != entry.startCluster ||
        stored.attributes.isDirectory() != entry.isDirectory())
        throw notFound();
    location.slot = *slot;
    return location;
}

void GEMDOSFilesystem::deleteEntry(const GEMDOSEntry &entry)
{
    change([&] {
        const Location location = locate(entry);
        std::vector<std::uint16_t> chain;
        // The chain is checked before anything is written, so a broken chain stops the deletion
        // with the slot untouched.
        if (entry.startCluster != 0)
            chain = m_fat.checkedChain(entry.startCluster, entry.displayName());
        removeSlot(*location.area, location.slot);
        m_fat.release(chain);
        // A deleted folder's own area is dropped from the cache along with its clusters.
        forgetAreasHolding(chain);
        writeFAT();
    });
}

const std::vector<int> &GEMDOSFilesystem::clusterUsers() const
{
    // Counted again only when a change has ended since the last count.
    if (m_clusterUsersAt != m_changeCount) {
        m_clusterUsers = countClusterUsers(*this);
        m_clusterUsersAt = m_changeCount;
    }
    return m_clusterUsers;
}

GEMDOSEntry GEMDOSFilesystem::replaceFile(const GEMDOSEntry &entry, ByteView data)
{
    return change([&] {
        if (!entry.attributes.isFile())
            throw GEMDOSError::notAFile(entry.displayName());
        const Location location = locate(entry);
        const std::string name = entry.displayName();
        std::vector<std::uint16_t> old;
        if (entry.startCluster != 0)
            old = m_fat.checkedChain(entry.startCluster, name);
        // Counts the users of every cluster, or finds them counted already.
        refuseSharedClusters(*this, {entry});

        const std::int64_t bytesPerCluster = m_bootSector.bytesPerCluster();
        const auto needed = std::int64_t((data.size() + std::size_t(bytesPerCluster) - 1) /
                                         std::size_t(bytesPerCluster));
        const std::int64_t free = m_fat.freeClusterCount();
        // Example: with 3 clusters free and 4 in the old chain, up to 7 are allowed. Needing 5
        // sets reuse, so the old clusters are released first. Needing 2 takes free clusters, and
        // the old ones go only after the slot is written, so a failed write leaves the old
        // contents in place.
        if (needed > free + std::int64_t(old.size()))
            throw GEMDOSError::diskFull(name);
        // Only when the new contents need the old clusters do they go first.
        const bool reuse = needed > free;
        // A copy of the table, restored if allocation or writing fails.
        const FatTable before = m_fat;
        if (reuse)
            m_fat.release(old);
        std::vector<std::uint16_t> chain;
        try {
            if (needed > 0) {
                chain = m_fat.clusterChain(m_fat.allocate(needed));
                writeClusterChain(data, chain);
            }
        } catch (...) {
            m_fat = before;
            throw;
        }
        // Read again from the slot, so that fields this method does not set come from the stored
        // bytes.
        GEMDOSEntry replaced = entryAt(*location.area, location.slot);
        const DateConverter::Packed stamp = DateConverter::now();
        replaced.attributes.rawValue = FileAttributes::archive;
        replaced.fatDate = stamp.fatDate;
        replaced.fatTime = stamp.fatTime;
        replaced.startCluster = chain.empty() ? 0 : chain.front();
        replaced.fileSize = std::uint32_t(data.size());
        Bytes bytes = GEMDOSDirectory::encode(replaced);
        // The stored name stays byte for byte, whatever it holds.
        const ByteView stored = location.area->slot(location.slot);
        std::copy_n(stored.begin(), 11, bytes.begin());
        writeSlot(*location.area, location.slot, bytes);
        if (!reuse)
            m_fat.release(old);
        writeFAT();
        // The count moves from the old chain to the new one: a batch of replacements walks
        // the volume once, not once per file.
        for (const std::uint16_t cluster : old)
            --m_clusterUsers[cluster];
        for (const std::uint16_t cluster : chain)
            ++m_clusterUsers[cluster];
        // As it will be once this change has ended.
        m_clusterUsersAt = m_changeCount + 1;
        return replaced;
    });
}

void GEMDOSFilesystem::rename(const GEMDOSEntry &entry, std::string_view newName,
                              std::uint16_t inDirectoryCluster)
{
    change([&] {
        const std::string sanitised = Filename83::sanitise(refuseDotName(newName));
        const std::optional<Filename83::Encoded> encoded = Filename83::encode(sanitised);
        if (!encoded)
            throw GEMDOSError::invalidName(std::string(newName));
        const Location location = locate(entry);
        // The entry must be in the directory the caller named.
        if (directoryOf(*location.area) != inDirectoryCluster)
            throw GEMDOSError::fileNotFound(entry.displayName());
        // The entry itself may take its own name in another case.
        for (std::size_t slot : location.area->slotsNamed(sanitised)) {
            if (slot != location.slot)
                throw GEMDOSError::fileAlreadyExists(sanitised);
        }
        Bytes name(encoded->name.begin(), encoded->name.end());
        name.insert(name.end(), encoded->ext.begin(), encoded->ext.end());
        const std::vector<std::size_t> pieces = location.area->longNamePiecesBefore(location.slot);
        // Writes only the 11 name bytes; attributes, dates, cluster and size stay as stored.
        writeSlot(*location.area, location.slot, name);
        // Any long-name pieces before the slot are marked deleted, since they no longer fit the
        // new name.
        for (std::size_t piece : pieces)
            writeSlot(*location.area, piece, Bytes{kDeletedMark});
    });
}

GEMDOSEntry GEMDOSFilesystem::move(const GEMDOSEntry &entry, std::uint16_t toDirectoryCluster)
{
    return change([&] {
        const AreaPointer target = area(toDirectoryCluster);
        const Location from = locate(entry);
        const std::string name = entry.displayName();
        // An empty file's start cluster is not checked.
        if (entry.startCluster != 0 && (entry.isDirectory() || entry.fileSize > 0))
            m_fat.checkedChain(entry.startCluster, name);
        AreaPointer folder;
        std::optional<std::size_t> dotDot;
        if (entry.isDirectory()) {
            folder = area(entry.startCluster);
            // ".." is rewritten only when slot 1 really holds it.
            if (folder->slotCount() > 1 && GEMDOSDirectory::slotAt(folder->slot(1), 0).isDotDot())
                dotDot = 1;
        }
        const std::optional<std::size_t> slot = prepareNewEntry(*target, name, toDirectoryCluster);
        // The whole 32-byte slot is copied, so the moved entry keeps its stored name, dates and
        // cluster.
        const Bytes bytes(from.area->slot(from.slot).begin(), from.area->slot(from.slot).end());

        const auto [stored, grew] = [&] {
            try {
                return storeEntry(*target, bytes, slot, toDirectoryCluster);
            } catch (const GEMDOSError &e) {
                if (e.kind() == GEMDOSErrorKind::diskFull && e.detail().empty())
                    throw GEMDOSError::diskFull(name);
                throw;
            }
        }();
        if (grew)
            writeFAT();
        if (dotDot) {
            Bytes link(folder->slot(*dotDot).begin(), folder->slot(*dotDot).end());
            // Offset 26 is the slot's start-cluster field; 0 there means the root.
            writeUInt16LE(link, toDirectoryCluster, 26);
            writeSlot(*folder, *dotDot, link);
        }
        // The old slot is removed only after the new one is written.
        removeSlot(*from.area, from.slot);
        return entryAt(*target, stored);
    });
}

std::unique_ptr<GEMDOSFilesystem> GEMDOSFilesystem::format(std::shared_ptr<DiskImage> image,
                                                           DiskFormat format,
                                                           std::string_view volumeName)
{
    // Uses a layout chosen from the named disk format, with a fresh random serial.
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
    // Guards a FAT smaller than 3 bytes. Otherwise the first bytes hold the media descriptor, then
    // 0xFF 0xFF for the reserved entries 0 and 1.
    if (start.size() >= 3) {
        start[0] = b.mediaDescriptor;
        start[1] = 0xFF;
        start[2] = 0xFF;
    }
    // The table passes through FatTable and is written as it encodes itself.
    const Bytes table = FatTable(std::move(start), b).rawData();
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
    // The label takes the first slot of the root; with no root sectors there is nowhere to put it.
    if (label && b.rootDirSectors() > 0) {
        Bytes sector = image->readSector(b.rootDirStartSector());
        const Bytes entry = labelEntry(*label);
        std::copy(entry.begin(), entry.end(), sector.begin());
        image->writeSector(b.rootDirStartSector(), sector);
    }

    // Zeroes the data area up to the volume's last sector; image sectors beyond it are left alone.
    for (std::int64_t s = b.firstDataSector(); s < total; ++s)
        image->writeSector(s, zeros);

    // The constructor checks the boot sector just written, as it would for any opened image.
    return std::make_unique<GEMDOSFilesystem>(std::move(image));
}
