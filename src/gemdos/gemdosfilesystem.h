#pragma once

#include "gemdos/bootsector.h"
#include "gemdos/dateconverter.h"
#include "gemdos/directoryarea.h"
#include "gemdos/fattable.h"
#include "gemdos/gemdosentry.h"
#include "image/diskimage.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The sizes the disk properties, the status line and the tool show.
struct VolumeUsage
{
    std::int64_t totalBytes = 0; // the whole image
    std::int64_t freeBytes = 0;
    std::int64_t clusterBytes = 0;

    std::int64_t usedBytes() const { return totalBytes - freeBytes; }
};

// The FAT12 or FAT16 volume inside one disk image. Every change goes to the image at once: data
// sectors, then the directory entry, then every FAT copy. Directories are addressed by their
// first cluster; 0 is the root. Directories read once stay in memory, so that a folder of
// thousands of entries costs no rereading per write; every write goes through this object.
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
    // Without "." and ".."; empty for clusters 0, 1 and those of the
    // reserved, bad and end values; corruptFilesystem for
    // other clusters outside the volume.
    std::vector<GEMDOSEntry> listDirectory(std::uint16_t cluster) const;
    // The root for 0, otherwise the subdirectory.
    std::vector<GEMDOSEntry> list(std::uint16_t directoryCluster) const;
    // Where a folder runs past the end of an image file that was cut short: the first byte of
    // it lost, or nothing. Its entries there read as deleted ones.
    std::optional<std::int64_t> firstMissingByteOfFolder(std::uint16_t cluster) const;
    // The first entry of the directory with that name, ignoring case, without listing it all.
    std::optional<GEMDOSEntry> find(std::string_view name, std::uint16_t directoryCluster) const;
    // "\GAMES\SAVES", "\" for the root, for messages.
    std::string directoryPath(std::uint16_t directoryCluster) const;
    // Throws notAFile for folders and labels, corruptFilesystem naming the file when the chain
    // is too short or runs into a free, reserved or missing cluster.
    Bytes readFile(const GEMDOSEntry &entry) const;

    // Names "." and ".." are refused with invalidName; a full disk gives diskFull naming the
    // file, a full root directoryFull naming the folder. Stamped now unless a stamp is given.
    GEMDOSEntry writeFile(std::string_view name, ByteView data, std::uint16_t inDirectoryCluster,
                          std::optional<DateConverter::Packed> stamp = std::nullopt);
    // Stamped now unless a stamp is given, as are its "." and "..".
    GEMDOSEntry createDirectory(std::string_view name, std::uint16_t inDirectoryCluster,
                                std::optional<DateConverter::Packed> stamp = std::nullopt);
    // Gives a file new contents under its name. The old contents go only once the new ones
    // are in place where the free space allows it; when they do not fit even in the old
    // file's clusters, diskFull leaves the old file as it was. Refuses, with
    // corruptFilesystem, a file whose clusters another entry also reaches.
    GEMDOSEntry replaceFile(const GEMDOSEntry &entry, ByteView data);
    // Marks the slot deleted, with the long-name pieces of other systems before it, and frees
    // the entry's own chain; a folder's contents are the caller's to delete first, and so is
    // making sure no other entry reaches the chain. A damaged chain is refused with
    // corruptFilesystem naming the entry, and nothing changes.
    void deleteEntry(const GEMDOSEntry &entry);
    // Renames an entry of the directory in place, under the sanitised 8.3 form of newName,
    // dropping the long-name pieces before it. Throws fileAlreadyExists when another entry of
    // that directory has the name.
    void rename(const GEMDOSEntry &entry, std::string_view newName,
                std::uint16_t inDirectoryCluster);
    // Moves an entry into another directory without touching its data: the same 32 bytes in
    // the target, the ".." of a folder pointed at it, and only then the old slot (with its
    // long-name pieces) deleted. Needs no free cluster unless the target grows. Whether the
    // target lies inside a moved folder is the caller's to check.
    GEMDOSEntry move(const GEMDOSEntry &entry, std::uint16_t toDirectoryCluster);
    static std::unique_ptr<GEMDOSFilesystem>
    format(std::shared_ptr<DiskImage> image, DiskFormat format, std::string_view volumeName);
    static std::unique_ptr<GEMDOSFilesystem> format(std::shared_ptr<DiskImage> image,
                                                    const DiskGeometry &geometry,
                                                    std::string_view volumeName);

    // Equal ignoring case, the way names clash in a directory.
    static bool namesMatch(std::string_view a, std::string_view b);

    // The allocation table as held in memory (read-only view, for checks and info).
    const FatTable &fat() const { return m_fat; }
    // How many entries' chains reach each cluster (countClusterUsers), counted again only
    // after changes other than the replacements that keep the count.
    const std::vector<int> &clusterUsers() const;

private:
    using AreaPointer = std::shared_ptr<DirectoryArea>;
    struct Location
    {
        AreaPointer area;
        std::size_t slot = 0;
    };

    // The directory as held in memory, read from the image the first time.
    AreaPointer area(std::uint16_t directoryCluster) const;
    std::uint16_t directoryOf(const DirectoryArea &area) const;
    void forgetAreasHolding(const std::vector<std::uint16_t> &clusters,
                            const DirectoryArea *except = nullptr) const;
    void forgetAllAreas() const;
    std::vector<GEMDOSEntry> parseArea(const DirectoryArea &area) const;
    GEMDOSEntry entryAt(const DirectoryArea &area, std::size_t slot) const;
    // Throws fileNotFound for an entry that does not match what its slot holds now.
    Location locate(const GEMDOSEntry &entry) const;
    std::optional<std::uint16_t> directoryHoldingCluster(std::uint16_t cluster) const;

    // Throws fileAlreadyExists (another entry than except has the name), or directoryFull for
    // a full root; returns the free slot, if any.
    std::optional<std::size_t> prepareNewEntry(DirectoryArea &area, const std::string &name,
                                               std::uint16_t directoryCluster,
                                               std::optional<std::size_t> except = {}) const;
    std::vector<std::int64_t> clusterSectors(const std::vector<std::uint16_t> &chain) const;
    void writeClusterChain(ByteView data, const std::vector<std::uint16_t> &chain);
    std::vector<std::uint16_t> allocateFor(const std::string &name, std::int64_t bytes);
    // Stores the entry in the slot, or in a new cluster added to the directory; returns the
    // slot and whether the directory grew. Leaves the table as it was when it fails.
    std::pair<std::size_t, bool> storeEntry(DirectoryArea &area, ByteView bytes,
                                            std::optional<std::size_t> slot,
                                            std::uint16_t directoryCluster);
    void writeSlot(DirectoryArea &area, std::size_t slot, ByteView bytes);
    void writeAreaSector(const DirectoryArea &area, std::size_t sectorIndex);
    // Marks the slot and the long-name pieces before it deleted.
    void removeSlot(DirectoryArea &area, std::size_t slot);
    void writeFAT();
    // Runs a change; a failure drops the directories held in memory, which may no longer
    // match the image.
    template <typename Change> auto change(Change &&run);

    static std::unique_ptr<GEMDOSFilesystem> formatVolume(std::shared_ptr<DiskImage> image,
                                                          const BootSector &bootSector,
                                                          std::string_view volumeName);

    std::shared_ptr<DiskImage> m_image;
    BootSector m_bootSector;
    FatTable m_fat;
    mutable std::unordered_map<std::uint16_t, AreaPointer> m_areas;
    // The directories held in memory that each cluster belongs to.
    mutable std::unordered_multimap<std::uint16_t, std::uint16_t> m_areasOfCluster;
    // Grows as each change ends; checks made during a change come before its writes.
    std::uint64_t m_changeCount = 0;
    mutable std::vector<int> m_clusterUsers;
    // The change that m_clusterUsers was counted in or kept up to date through.
    mutable std::optional<std::uint64_t> m_clusterUsersAt;
};
