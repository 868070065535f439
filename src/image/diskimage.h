#pragma once

#include "base/bytes.h"
#include "host/filestamp.h"
#include "image/diskgeometry.h"
#include "image/diskimageformat.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class SectorJournal;

// Numbered sectors of one image held wholly in memory, in linear sector order.
class DiskImage
{
public:
    virtual ~DiskImage() = default;
    DiskImage(const DiskImage &) = delete;
    DiskImage &operator=(const DiskImage &) = delete;

    // The container of the file the image stands for: the one it was read from or last saved
    // in, or the one it will be saved in when new.
    DiskImageFormat format() const { return m_format; }
    // An image taken from an archive stands for the archive.
    void setFormat(DiskImageFormat format) { m_format = format; }
    // The container save() writes.
    virtual DiskImageFormat containerFormat() const = 0;
    // "ST (raw)", "MSA (Magic Shadow Archiver)", ...: the container and how it was read.
    virtual std::string formatName() const = 0;
    // A partition taken from a hard-disk image rather than a floppy: its volume may be FAT16.
    virtual bool isHardDiskPartition() const { return false; }
    const DiskGeometry &geometry() const { return m_geometry; }
    // The first track the file held; those before it read as unformatted.
    virtual std::int64_t firstStoredTrack() const { return 0; }

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    // Empty for a new blank disk.
    const std::filesystem::path &sourcePath() const { return m_sourcePath; }
    void setSourcePath(std::filesystem::path filePath) { m_sourcePath = std::move(filePath); }
    // The source file as it was read or last saved; a save back to it is refused once the file
    // there is another. Nothing for a new disk, or to let a save replace whatever is there.
    const std::optional<host::FileStamp> &sourceStamp() const { return m_sourceStamp; }
    void setSourceStamp(std::optional<host::FileStamp> stamp) { m_sourceStamp = stamp; }

    // Throws DiskImageError::sectorOutOfRange. Virtual so that tests can record or fail
    // sector access.
    virtual Bytes readSector(std::int64_t n) const;
    // data must be exactly one sector long. A journal attached to the image records what the
    // write overwrites.
    virtual void writeSector(std::int64_t n, ByteView data);
    // A sector the source file did not hold, as a dump cut short: it reads as filler until it
    // is written.
    bool isSectorMissing(std::int64_t n) const;

    // Writes the whole container atomically, gzip'd when the name ends in ".gz"; any failure is an
    // ioError and changes nothing here, except the refusals of a file that is read-only, locked or
    // (when it is the source and its stamp is known) changed since it was read: those are the
    // HostErrors saying so. Afterwards the image stands for that file, in containerFormat().
    void save(const std::filesystem::path &filePath);
    // Writes a container file that no image holds, such as another container's encoding of
    // these sectors, with the same guarantees and errors as save(); returns the file's stamp.
    static host::FileStamp saveContainerBytes(const std::filesystem::path &filePath,
                                              ByteView bytes);
    // All sectors concatenated: totalBytes long.
    Bytes rawData() const;
    // Writes every sector from data, which holds at least totalBytes.
    void writeAll(ByteView data);
    // All sectors where they are held, without the copy that rawData() makes.
    ByteView sectorData() const;

    // The complete file content of this container for the current sectors.
    virtual Bytes containerBytes() const = 0;

protected:
    DiskImage(DiskGeometry geometry, Bytes raw, DiskImageFormat format);
    const Bytes &raw() const { return m_raw; }
    Bytes &raw() { return m_raw; }
    // The sectors from firstMissing on were filled in, not read from the file.
    void markMissingFrom(std::int64_t firstMissing);
    // Writes the container file for the current sectors, refused unless the file there has the
    // stamp given; save() reports its failures.
    virtual host::FileStamp
    writeContainer(const std::filesystem::path &filePath,
                   const std::optional<host::FileStamp> &unchangedSince) const;

private:
    friend class SectorJournal;
    void requireSector(std::int64_t n) const;

    DiskGeometry m_geometry;
    Bytes m_raw;
    DiskImageFormat m_format;
    bool m_modified = false;
    std::filesystem::path m_sourcePath;
    SectorJournal *m_journal = nullptr;
    std::optional<host::FileStamp> m_sourceStamp;
    std::vector<bool> m_missing; // by sector; empty when the file held every sector
};
