#pragma once

#include "image/diskimage.h"

#include <memory>

// A raw sector dump. Also carries images read from .dim and .ahd sources and new blank disks.
class STDiskImage : public DiskImage
{
public:
    // What the sectors were read from; until the image is saved, it names the format.
    enum class Origin
    {
        raw,
        rawNamedDIM, // a .dim file without the DIM header
        dim,
        ahdPartition
    };

    // A blank image: every byte 0xE5.
    explicit STDiskImage(DiskGeometry geometry);
    // Takes ownership of raw, which covers at least geometry.totalBytes(); bytes past that are
    // kept and written back by save() but never addressed as sectors.
    STDiskImage(DiskGeometry geometry, Bytes raw, Origin origin = Origin::raw);

    DiskImageFormat containerFormat() const override { return DiskImageFormat::st; }
    std::string formatName() const override;
    bool isHardDiskPartition() const override { return m_origin == Origin::ahdPartition; }
    Bytes containerBytes() const override { return raw(); }

    // A raw dump read whole: its geometry comes from its boot sector or its size. Throws
    // DiskImageError.
    static std::unique_ptr<STDiskImage> decode(Bytes file, Origin origin);

protected:
    // The buffer is the file: written as it stands, without a copy.
    host::FileStamp
    writeContainer(const std::filesystem::path &filePath,
                   const std::optional<host::FileStamp> &unchangedSince) const override;

private:
    Origin m_origin;
};
