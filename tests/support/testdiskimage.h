#pragma once

#include "image/diskimage.h"

#include <set>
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
