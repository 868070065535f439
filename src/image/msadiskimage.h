#pragma once

#include "image/diskimage.h"

#include <memory>

// A Magic Shadow Archiver image: sectors in memory, run-length coded per track on disk.
class MSADiskImage : public DiskImage
{
public:
    // A blank image: every byte 0xE5. Throws DiskImageError::invalidFormat for a geometry an
    // MSA file cannot hold (sectors other than 512 bytes, more than two sides, over 64 MiB), so
    // that converting such a disk is refused before anything is written.
    explicit MSADiskImage(DiskGeometry geometry);

    DiskImageFormat containerFormat() const override { return DiskImageFormat::msa; }
    std::string formatName() const override { return "MSA (Magic Shadow Archiver)"; }
    Bytes containerBytes() const override { return serialise(); }
    std::int64_t firstStoredTrack() const override { return m_firstStoredTrack; }

    // Decodes a whole MSA file held in memory. Tracks before the first stored one, and those
    // after the last that the boot sector declares, read as unformatted.
    static std::unique_ptr<MSADiskImage> decode(ByteView file);
    // The complete file for the current sectors. Throws invalidFormat for a track whose length
    // does not fit in the 16-bit length word.
    Bytes serialise() const;
    // The MSA file for sectors of that geometry, held by any container. Throws invalidFormat
    // for a geometry an MSA file cannot hold, as the constructor does.
    static Bytes encode(const DiskGeometry &geometry, ByteView sectors);

private:
    MSADiskImage(DiskGeometry geometry, Bytes raw);

    std::int64_t m_firstStoredTrack = 0;
};
