/*
 * Wraps DiskImage to log each sector read and write and to throw on chosen writes; reads are
 * logged through a mutable vector because readSector is const.
 */
#include "testdiskimage.h"

#include "image/diskimageerror.h"

#include <string>

TestDiskImage::TestDiskImage(DiskGeometry geometry)
    : DiskImage(geometry, Bytes(std::size_t(geometry.totalBytes()), 0xE5), DiskImageFormat::st)
{
}

TestDiskImage::TestDiskImage(DiskGeometry geometry, Bytes raw)
    : DiskImage(geometry, std::move(raw), DiskImageFormat::st)
{
}

Bytes TestDiskImage::readSector(std::int64_t n) const
{
    m_reads.push_back(n);
    return DiskImage::readSector(n);
}

void TestDiskImage::writeSector(std::int64_t n, ByteView data)
{
    m_writes.push_back(n);
    // The write is logged before the check, so failed writes appear in writes() too.
    if (m_failingWrites.contains(n))
        throw DiskImageError::ioError("test failure at sector " + std::to_string(n));
    DiskImage::writeSector(n, data);
}

void TestDiskImage::clearLog()
{
    m_writes.clear();
    m_reads.clear();
}
