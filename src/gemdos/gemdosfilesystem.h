#pragma once

#include "gemdos/bootsector.h"
#include "gemdos/fat12.h"
#include "gemdos/gemdosentry.h"
#include "image/diskimage.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The sizes the disk properties, the status line and the tool show.
struct VolumeUsage
{
    std::int64_t totalBytes = 0; // the whole image
    std::int64_t freeBytes = 0;
    std::int64_t clusterBytes = 0;

    std::int64_t usedBytes() const { return totalBytes - freeBytes; }
};

// The FAT12 volume inside one disk image. Every change goes to the image at once: data
// sectors, then the directory entry, then every FAT copy. Directories are addressed by their
// first cluster; 0 is the root.
class GEMDOSFilesystem
{
public:
    // Mounts the image. Throws DiskImageError, or GEMDOSError::corruptFilesystem for a volume
    // that cannot be addressed safely.
    explicit GEMDOSFilesystem(std::shared_ptr<DiskImage> image);

    DiskImage &image() const { return *m_image; }
    const std::shared_ptr<DiskImage> &sharedImage() const { return m_image; }
    const BootSector &bootSector() const { return m_bootSector; }
    std::int64_t freeSpace() const;
    VolumeUsage usage() const;

    // The label entry of the root directory, without trailing blanks; empty when there is
    // none. Listings leave it out.
    std::string volumeLabel() const;

    std::vector<GEMDOSEntry> listRootDirectory() const;
    // Without "." and ".."; empty for clusters 0, 1 and above 0xFF7.
    std::vector<GEMDOSEntry> listDirectory(std::uint16_t cluster) const;
    // The root for 0, otherwise the subdirectory.
    std::vector<GEMDOSEntry> list(std::uint16_t directoryCluster) const;
    // Throws notAFile for folders and labels, corruptFilesystem when the chain is too short.
    Bytes readFile(const GEMDOSEntry &entry) const;

    GEMDOSEntry writeFile(std::string_view name, ByteView data, std::uint16_t inDirectoryCluster);
    GEMDOSEntry createDirectory(std::string_view name, std::uint16_t inDirectoryCluster);
    // Marks the slot deleted and frees the entry's own chain; a folder's contents are the
    // caller's to delete first.
    void deleteEntry(const GEMDOSEntry &entry);
    // Renames an entry of the directory in place, under the sanitised 8.3 form of newName.
    // Throws fileAlreadyExists when another entry of that directory has the name.
    void rename(const GEMDOSEntry &entry, std::string_view newName,
                std::uint16_t inDirectoryCluster);

    static std::unique_ptr<GEMDOSFilesystem>
    format(std::shared_ptr<DiskImage> image, DiskFormat format, std::string_view volumeName);
    static std::unique_ptr<GEMDOSFilesystem> format(std::shared_ptr<DiskImage> image,
                                                    const DiskGeometry &geometry,
                                                    std::string_view volumeName);

    // Equal ignoring case, the way names clash in a directory.
    static bool namesMatch(std::string_view a, std::string_view b);

    // The allocation table as held in memory (read-only view, for checks and info).
    const FAT12 &fat() const { return m_fat; }

private:
    // A directory's sectors in directory order, with their bytes read once.
    struct DirectoryArea
    {
        std::vector<std::int64_t> sectors;
        Bytes data;
    };
    struct Slot
    {
        std::int64_t sector = 0;
        std::int64_t offset = 0;
    };

    DirectoryArea readDirectoryArea(std::uint16_t directoryCluster) const;
    std::vector<GEMDOSEntry> parseArea(const DirectoryArea &area) const;
    std::optional<Slot> firstFreeSlot(const DirectoryArea &area) const;
    // Throws fileAlreadyExists, or directoryFull for a full root; returns the free slot, if any.
    std::optional<Slot> prepareNewEntry(const DirectoryArea &area, const std::string &name,
                                        std::uint16_t directoryCluster) const;
    std::vector<std::int64_t> clusterSectors(const std::vector<std::uint16_t> &chain) const;
    void writeClusterChain(ByteView data, const std::vector<std::uint16_t> &chain);
    // Stores the entry in the slot, or in a new cluster added to the directory; returns
    // whether the directory grew. Leaves the table as it was when it fails.
    bool storeEntry(GEMDOSEntry &entry, std::optional<Slot> slot, std::uint16_t directoryCluster);
    // Throws fileNotFound for an entry that does not locate a directory slot.
    Slot slotOf(const GEMDOSEntry &entry) const;
    void writeEntryBytes(const Slot &slot, ByteView bytes);
    void writeFAT();

    static std::unique_ptr<GEMDOSFilesystem> formatVolume(std::shared_ptr<DiskImage> image,
                                                          const BootSector &bootSector,
                                                          std::string_view volumeName);

    std::shared_ptr<DiskImage> m_image;
    BootSector m_bootSector;
    FAT12 m_fat;
};
