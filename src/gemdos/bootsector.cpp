#include "gemdos/bootsector.h"

#include "gemdos/fattable.h"
#include "image/diskimageerror.h"

#include <random>

namespace {

constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kChecksumOffset = 510;
constexpr std::uint16_t kExecutableSum = 0x1234;
constexpr char kOemText[] = "FLOPPYWRIGHT";

constexpr std::int64_t kFATCount = 2;
constexpr std::int64_t kReservedSectors = 1;

// The data clusters left once the FATs of this size are in place.
std::int64_t clustersBesideFAT(const DiskGeometry &g, std::int64_t rootSectors,
                               std::int64_t sectorsPerCluster, std::int64_t sectorsPerFAT)
{
    const std::int64_t data =
        g.totalSectors() - kReservedSectors - kFATCount * sectorsPerFAT - rootSectors;
    return data < 0 ? 0 : data / sectorsPerCluster;
}

std::int64_t bytesForFAT12(std::int64_t clusters)
{
    return ((clusters + 2) * 3 + 1) / 2; // two reserved entries, then one per cluster
}

// Sized as mkfs.fat sizes Atari volumes: the smallest FAT that holds every cluster, with
// clusters doubled until there are fewer than FAT16 needs. A FAT larger than needed would
// leave tools guessing FAT16; a fixed one would leave clusters without entries.
VolumeLayout customLayout(const DiskGeometry &g)
{
    const bool highDensity = g.sectorsPerTrack >= 18 || g.totalSectors() >= 2001;
    VolumeLayout layout{1, 224, 0xF0, 1};
    if (!highDensity)
        layout = {2, 112, std::uint8_t(g.sides == 1 ? 0xF8 : 0xF9), 1};
    const std::int64_t rootSectors =
        (layout.rootEntryCount * 32 + g.bytesPerSector - 1) / g.bytesPerSector;
    std::int64_t perCluster = layout.sectorsPerCluster;
    while (perCluster < 128 &&
           clustersBesideFAT(g, rootSectors, perCluster, 1) >= FatTable::kFirstFAT16ClusterCount)
        perCluster *= 2;
    // Growing the FAT only shrinks the data area, so the first size that fits is the least.
    std::int64_t sectorsPerFAT = 1;
    while (bytesForFAT12(clustersBesideFAT(g, rootSectors, perCluster, sectorsPerFAT)) >
           sectorsPerFAT * g.bytesPerSector)
        ++sectorsPerFAT;
    layout.sectorsPerCluster = std::uint8_t(perCluster);
    layout.sectorsPerFAT = std::uint16_t(sectorsPerFAT);
    return layout;
}

// Counts are cut to their 16-bit fields; formatting refuses a geometry they do not fit.
BootSector buildBlank(const DiskGeometry &g, const VolumeLayout &layout, std::uint32_t serial)
{
    Bytes s(kSectorSize, 0);
    s[0] = 0x60; // 68000 short branch to 0x1E
    s[1] = 0x1C;
    for (std::size_t i = 0; i < 8; ++i)
        s[3 + i] = i < sizeof(kOemText) - 1 ? kOemText[i] : ' ';
    // The serial overlaps the end of the OEM text; byte order as the Atari writes it.
    s[8] = serial & 0xFF;
    s[9] = (serial >> 8) & 0xFF;
    s[10] = (serial >> 16) & 0xFF;
    writeUInt16LE(s, std::uint16_t(g.bytesPerSector), 11);
    s[13] = layout.sectorsPerCluster;
    writeUInt16LE(s, std::uint16_t(kReservedSectors), 14);
    s[16] = std::uint8_t(kFATCount);
    writeUInt16LE(s, layout.rootEntryCount, 17);
    writeUInt16LE(s, std::uint16_t(g.totalSectors()), 19);
    s[21] = layout.mediaDescriptor;
    writeUInt16LE(s, layout.sectorsPerFAT, 22);
    writeUInt16LE(s, std::uint16_t(g.sectorsPerTrack), 24);
    writeUInt16LE(s, std::uint16_t(g.sides), 26);
    // Hidden sectors and the 32-bit total stay zero.

    // A blank disk holds no boot code, so the Atari must not try to run it.
    if (BootSector::bootChecksum(s) == kExecutableSum)
        writeUInt16BE(s, 1, kChecksumOffset);
    return BootSector::parse(s);
}

} // namespace

std::int64_t BootSector::fatStartSector() const
{
    return reservedSectors == 0 ? 1 : reservedSectors;
}

std::int64_t BootSector::rootDirStartSector() const
{
    return fatStartSector() + std::int64_t(fatCount) * sectorsPerFAT;
}

std::int64_t BootSector::rootDirSectors() const
{
    if (bytesPerSector == 0)
        return 0;
    return (std::int64_t(rootEntryCount) * 32 + bytesPerSector - 1) / bytesPerSector;
}

std::int64_t BootSector::firstDataSector() const
{
    return rootDirStartSector() + rootDirSectors();
}

std::int64_t BootSector::totalSectors() const
{
    return totalSectors16 != 0 ? totalSectors16 : totalSectors32;
}

std::int64_t BootSector::dataClusterCount() const
{
    const std::int64_t dataSectors = totalSectors() - firstDataSector();
    if (sectorsPerCluster == 0 || dataSectors < 0)
        return 0;
    return dataSectors / sectorsPerCluster;
}

std::int64_t BootSector::firstSectorOfCluster(std::int64_t cluster) const
{
    return firstDataSector() + (cluster - 2) * sectorsPerCluster;
}

std::int64_t BootSector::bytesPerCluster() const
{
    return std::int64_t(bytesPerSector) * sectorsPerCluster;
}

std::uint32_t BootSector::serialNumber() const
{
    if (rawData.size() < 11)
        return 0;
    return std::uint32_t(rawData[8]) | std::uint32_t(rawData[9]) << 8 |
           std::uint32_t(rawData[10]) << 16;
}

std::string BootSector::atariOEMName() const
{
    if (rawData.size() < 8)
        return {};
    return readASCIIString(rawData, 2, 6);
}

bool BootSector::isExecutable() const
{
    return rawData.size() >= kSectorSize && bootChecksum(rawData) == kExecutableSum;
}

BootSector BootSector::parse(ByteView sector)
{
    if (sector.size() < kSectorSize)
        throw DiskImageError::invalidFormat("Boot sector too small (" +
                                            std::to_string(sector.size()) + " bytes)");
    const ByteView s = sector.first(kSectorSize);
    BootSector b;
    b.bytesPerSector = readUInt16LE(s, 11);
    b.sectorsPerCluster = readUInt8(s, 13);
    b.reservedSectors = readUInt16LE(s, 14);
    b.fatCount = readUInt8(s, 16);
    b.rootEntryCount = readUInt16LE(s, 17);
    b.totalSectors16 = readUInt16LE(s, 19);
    b.mediaDescriptor = readUInt8(s, 21);
    b.sectorsPerFAT = readUInt16LE(s, 22);
    b.sectorsPerTrack = readUInt16LE(s, 24);
    b.numberOfHeads = readUInt16LE(s, 26);
    b.hiddenSectors = readUInt32LE(s, 28);
    b.totalSectors32 = readUInt32LE(s, 32);
    b.oemName = readASCIIString(s, 3, 8);
    b.rawData.assign(s.begin(), s.end());
    return b;
}

std::uint16_t BootSector::bootChecksum(ByteView sector)
{
    if (sector.size() < kSectorSize)
        programError("BootSector::bootChecksum: sector shorter than 512 bytes");
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < kSectorSize; i += 2)
        sum = static_cast<std::uint16_t>(sum + readUInt16BE(sector, i));
    return sum;
}

BootSector BootSector::makeBlank(DiskFormat format, std::uint32_t serial)
{
    const DiskPreset &p = preset(format);
    return buildBlank(p.geometry, p.layout, serial);
}

BootSector BootSector::makeBlank(const DiskGeometry &geometry, std::uint32_t serial)
{
    return buildBlank(geometry, customLayout(geometry), serial);
}

std::uint32_t BootSector::randomSerial()
{
    std::random_device device;
    return device() & 0xFFFFFF;
}
