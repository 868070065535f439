#pragma once

#include "image/diskimage.h"

#include <filesystem>
#include <memory>

// A raw sector dump. Also carries images read from .dim and .ahd sources and new blank disks.
class STDiskImage : public DiskImage
{
public:
    // A blank image: every byte 0xE5.
    explicit STDiskImage(DiskGeometry geometry);
    // Takes ownership of raw, which covers at least geometry.totalBytes(); bytes past that are
    // kept and written back by save() but never addressed as sectors.
    STDiskImage(DiskGeometry geometry, Bytes raw, std::string formatName);

    std::string formatName() const override { return m_formatName; }
    void setFormatName(std::string name) { m_formatName = std::move(name); }
    Bytes containerBytes() const override { return raw(); }
    bool isHardDiskPartition() const override { return m_hardDiskPartition; }
    void setHardDiskPartition(bool partition) { m_hardDiskPartition = partition; }

    // Chooses the raw, DIM or AHD path by the file's extension.
    static std::unique_ptr<STDiskImage> load(const std::filesystem::path &filePath);
    // The same for a file already in memory; filePath names it and chooses the path.
    static std::unique_ptr<STDiskImage> fromFileData(const std::filesystem::path &filePath,
                                                     Bytes file);
    static std::unique_ptr<STDiskImage> loadRaw(const std::filesystem::path &filePath,
                                                Bytes fileData);

protected:
    // The buffer is the file: written as it stands, without a copy.
    void writeContainer(const std::filesystem::path &filePath) const override;

private:
    std::string m_formatName;
    bool m_hardDiskPartition = false;
};
