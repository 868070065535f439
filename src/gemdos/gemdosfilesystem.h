#pragma once

#include "gemdos/bootsector.h"
#include "gemdos/fat12.h"
#include "gemdos/gemdosentry.h"
#include "image/diskimage.h"

#include <memory>
#include <string_view>
#include <vector>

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

    std::vector<GEMDOSEntry> listRootDirectory() const;
    // Without "." and ".."; empty for clusters 0, 1 and above 0xFF7.
    std::vector<GEMDOSEntry> listDirectory(std::uint16_t cluster) const;
    // The root for 0, otherwise the subdirectory.
    std::vector<GEMDOSEntry> list(std::uint16_t directoryCluster) const;
    // Throws notAFile for folders and labels, corruptFilesystem when the chain is too short.
    Bytes readFile(const GEMDOSEntry &entry) const;

    GEMDOSEntry writeFile(std::string_view name, ByteView data,
                          std::uint16_t inDirectoryCluster);
    GEMDOSEntry createDirectory(std::string_view name, std::uint16_t inDirectoryCluster);
    // Marks the slot deleted and frees the entry's own chain; a folder's contents are the
    // caller's to delete first.
    void deleteEntry(const GEMDOSEntry &entry);
    void rename(const GEMDOSEntry &entry, std::string_view newName);

    static std::unique_ptr<GEMDOSFilesystem> format(std::shared_ptr<DiskImage> image,
                                                    DiskFormat format,
                                                    std::string_view volumeName);
    static std::unique_ptr<GEMDOSFilesystem> format(std::shared_ptr<DiskImage> image,
                                                    const DiskGeometry &geometry,
                                                    std::string_view volumeName);

    // The allocation table as held in memory (read-only view, for checks and info).
    const FAT12 &fat() const { return m_fat; }

private:
    std::shared_ptr<DiskImage> m_image;
    BootSector m_bootSector;
    FAT12 m_fat;
};
