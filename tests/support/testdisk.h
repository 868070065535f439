#pragma once

#include "gemdos/gemdosfilesystem.h"
#include "harddiskfiles.h"
#include "testdiskimage.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// A volume formatted on a TestDiskImage, and what tests of the volume look at.
struct TestDisk
{
    std::shared_ptr<TestDiskImage> image;
    std::unique_ptr<GEMDOSFilesystem> fs;

    // Mounts the image again, as opening a saved disk would.
    void remount();
};

TestDisk formattedDisk(DiskFormat format, std::string_view volumeName = "");
TestDisk formattedDisk(const DiskGeometry &geometry, std::string_view volumeName = "");
// A blank FAT16 hard-disk partition, mounted.
TestDisk fat16Disk(const FAT16Layout &layout, std::string_view volumeName = "");

// Writes a directory entry straight into a sector, as a damaged or foreign disk would hold it.
void putEntry(DiskImage &image, std::int64_t sector, std::int64_t offset, std::string_view name,
              std::uint8_t attributes, std::uint16_t startCluster, std::uint32_t fileSize);
// Sets one FAT entry in every copy on the image (the mounted table is not changed).
void putFATEntry(DiskImage &image, const BootSector &bootSector, std::uint16_t cluster,
                 std::uint16_t value);

// The bytes of FAT copy `copy` as stored on the image.
Bytes storedFATCopy(const DiskImage &image, const BootSector &bootSector, int copy);

// Clusters marked used in the table that no entry of the tree refers to.
std::vector<std::uint16_t> lostClusters(const GEMDOSFilesystem &fs);

// Every entry of the tree, depth first, with its path ("DIR\FILE.TXT").
struct TreeItem
{
    std::string path;
    GEMDOSEntry entry;
    std::uint16_t directoryCluster; // the directory holding the entry
};
std::vector<TreeItem> walkTree(const GEMDOSFilesystem &fs);
