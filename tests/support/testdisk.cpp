/*
 * Sets up volumes on a TestDiskImage and inspects them. Formatting and mounting both end with an
 * empty read/write log. putEntry and putFATEntry write raw sectors behind the mounted filesystem,
 * and walkTree and lostClusters read the tree back. After such raw writes, remount makes the
 * filesystem read the sectors again.
 */
#include "testdisk.h"

#include "gemdos/gemdosdirectory.h"
#include "gemdos/gemdoserror.h"

#include <functional>
#include <unordered_set>

void TestDisk::remount()
{
    fs = std::make_unique<GEMDOSFilesystem>(image);
}

TestDisk formattedDisk(DiskFormat format, std::string_view volumeName)
{
    auto image = std::make_shared<TestDiskImage>(geometry(format));
    auto fs = GEMDOSFilesystem::format(image, format, volumeName);
    // Clears the format's own reads and writes so the log shows only what the test does.
    image->clearLog();
    return {image, std::move(fs)};
}

TestDisk formattedDisk(const DiskGeometry &geometry, std::string_view volumeName)
{
    auto image = std::make_shared<TestDiskImage>(geometry);
    auto fs = GEMDOSFilesystem::format(image, geometry, volumeName);
    image->clearLog();
    return {image, std::move(fs)};
}

TestDisk fat16Disk(const FAT16Layout &layout, std::string_view volumeName)
{
    auto image =
        std::make_shared<TestDiskImage>(DiskGeometry{layout.sectors, 1, 1, layout.bytesPerSector},
                                        blankFAT16Volume(layout, volumeName));
    // Set before mounting, so the image is already flagged when GEMDOSFilesystem opens it.
    image->setHardDiskPartition(true);
    auto fs = std::make_unique<GEMDOSFilesystem>(image);
    image->clearLog();
    return {image, std::move(fs)};
}

void putEntry(DiskImage &image, std::int64_t sector, std::int64_t offset, std::string_view name,
              std::uint8_t attributes, std::uint16_t startCluster, std::uint32_t fileSize)
{
    GEMDOSEntry entry;
    // Splits at the first dot: GAME.PRG gives GAME and PRG, and a name without a dot gets an empty
    // extension.
    const auto dot = name.find('.');
    entry.name83.name = std::string(name.substr(0, dot));
    entry.name83.ext = dot == std::string_view::npos ? "" : std::string(name.substr(dot + 1));
    entry.attributes.rawValue = attributes;
    entry.startCluster = startCluster;
    entry.fileSize = fileSize;
    const Bytes bytes = GEMDOSDirectory::encode(entry);
    // Read, patch and write back one sector; offset plus the encoded entry must fit inside it.
    Bytes data = image.readSector(sector);
    std::copy(bytes.begin(), bytes.end(), data.begin() + offset);
    image.writeSector(sector, data);
}

void putFATEntry(DiskImage &image, const BootSector &b, std::uint16_t cluster, std::uint16_t value)
{
    // Copy 0 is the base for every copy, so whatever the other copies held before is replaced.
    Bytes table = storedFATCopy(image, b, 0);
    FatTable fat(table, b);
    // setEntry takes the value first, then the cluster.
    fat.setEntry(value, cluster);
    table = fat.rawData();
    for (int copy = 0; copy < b.fatCount; ++copy) {
        for (std::int64_t s = 0; s < b.sectorsPerFAT; ++s) {
            const auto begin = table.begin() + s * b.bytesPerSector;
            image.writeSector(b.fatStartSector() + copy * b.sectorsPerFAT + s,
                              Bytes(begin, begin + b.bytesPerSector));
        }
    }
}

Bytes storedFATCopy(const DiskImage &image, const BootSector &b, int copy)
{
    Bytes table;
    for (std::int64_t s = 0; s < b.sectorsPerFAT; ++s) {
        const Bytes sector = image.readSector(b.fatStartSector() + copy * b.sectorsPerFAT + s);
        table.insert(table.end(), sector.begin(), sector.end());
    }
    return table;
}

std::vector<TreeItem> walkTree(const GEMDOSFilesystem &fs)
{
    std::vector<TreeItem> items;
    std::unordered_set<std::uint16_t> folders;
    // Held in a std::function so the lambda can call itself.
    std::function<void(std::uint16_t, const std::string &)> walk = [&](std::uint16_t cluster,
                                                                       const std::string &prefix) {
        for (const GEMDOSEntry &entry : fs.list(cluster)) {
            const std::string path = prefix + entry.displayName();
            items.push_back({path, entry, cluster});
            if (entry.isDirectory()) {
                // A folder's start cluster seen a second time means a loop, which would otherwise
                // recurse forever.
                if (!folders.insert(entry.startCluster).second)
                    throw GEMDOSError::corruptFilesystem("folder reached twice: " + path);
                walk(entry.startCluster, path + "\\");
            }
        }
    };
    walk(0, "");
    return items;
}

std::vector<std::uint16_t> lostClusters(const GEMDOSFilesystem &fs)
{
    std::unordered_set<std::uint16_t> referenced;
    for (const TreeItem &item : walkTree(fs)) {
        // Folders are walked too, so their own clusters count as referenced.
        for (std::uint16_t cluster : fs.fat().clusterChain(item.entry.startCluster))
            referenced.insert(cluster);
    }
    std::vector<std::uint16_t> lost;
    // Data clusters are numbered from 2, so the last is count + 1. With 351 clusters the scan runs
    // from 2 to 352, stopping early if the table ends first.
    const std::int64_t last = fs.bootSector().dataClusterCount() + 1;
    for (std::int64_t n = 2; n <= last && fs.fat().isInsideTable(std::uint16_t(n)); ++n) {
        const auto cluster = std::uint16_t(n);
        if (fs.fat().entry(cluster) != 0 && !referenced.contains(cluster))
            lost.push_back(cluster);
    }
    return lost;
}
