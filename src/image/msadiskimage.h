#pragma once

#include "image/diskimage.h"

#include <filesystem>
#include <memory>

// A Magic Shadow Archiver image: sectors in memory, run-length coded per track on disk.
class MSADiskImage : public DiskImage
{
public:
    // A blank image: every byte 0xE5.
    explicit MSADiskImage(DiskGeometry geometry);

    std::string formatName() const override { return "MSA (Magic Shadow Archiver)"; }
    Bytes containerBytes() const override { return serialise(); }

    static std::unique_ptr<MSADiskImage> load(const std::filesystem::path &url);
    // Decodes a whole MSA file held in memory.
    static std::unique_ptr<MSADiskImage> decode(ByteView file);
    // The complete file for the current sectors. Throws invalidFormat for sectors that are not
    // 512 bytes long: the file could not be read back with the same geometry.
    Bytes serialise() const;

private:
    MSADiskImage(DiskGeometry geometry, Bytes raw);
};
