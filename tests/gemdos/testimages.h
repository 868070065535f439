#pragma once

#include "gemdos/gemdosfilesystem.h"
#include "image/diskimage.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

// An image in memory that records the sectors written to it and can fail chosen writes.
class TestDiskImage : public DiskImage
{
public:
    // Every byte 0xE5, as in a new image.
    explicit TestDiskImage(DiskGeometry geometry);
    TestDiskImage(DiskGeometry geometry, Bytes raw);

    DiskImageFormat containerFormat() const override { return DiskImageFormat::st; }
    std::string formatName() const override { return "test"; }
    Bytes containerBytes() const override { return raw(); }
    bool isHardDiskPartition() const override { return m_partition; }
    void setHardDiskPartition(bool partition) { m_partition = partition; }

    Bytes readSector(std::int64_t n) const override;
    void writeSector(std::int64_t n, ByteView data) override;

    // Sector numbers in the order they were read or written since the last clear.
    const std::vector<std::int64_t> &writes() const { return m_writes; }
    const std::vector<std::int64_t> &reads() const { return m_reads; }
    void clearLog();
    // Writes to these sectors throw DiskImageError::ioError and change nothing.
    void failWritesTo(std::set<std::int64_t> sectors) { m_failingWrites = std::move(sectors); }

private:
    bool m_partition = false;
    std::vector<std::int64_t> m_writes;
    mutable std::vector<std::int64_t> m_reads;
    std::set<std::int64_t> m_failingWrites;
};

struct TestDisk
{
    std::shared_ptr<TestDiskImage> image;
    std::unique_ptr<GEMDOSFilesystem> fs;

    // Mounts the image again, as opening a saved disk would.
    void remount();
};

TestDisk formattedDisk(DiskFormat format, std::string_view volumeName = "");
TestDisk formattedDisk(const DiskGeometry &geometry, std::string_view volumeName = "");
// An image of the preset's size holding the given bytes (shorter data is padded with zeros).
std::shared_ptr<TestDiskImage> imageOf(DiskFormat format, Bytes data);

// Writes a directory entry straight into a sector, as a damaged or foreign disk would hold it.
void putEntry(DiskImage &image, std::int64_t sector, std::int64_t offset, std::string_view name,
              std::uint8_t attributes, std::uint16_t startCluster, std::uint32_t fileSize);
// Sets one FAT entry in every copy on the image (the mounted table is not changed).
void putFATEntry(DiskImage &image, const BootSector &bootSector, std::uint16_t cluster,
                 std::uint16_t value);

// Deterministic contents that differ from file to file.
Bytes pattern(std::size_t size, unsigned seed);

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

// A folder that removes itself with everything in it.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;
    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
