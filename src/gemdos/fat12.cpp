#include "gemdos/fat12.h"

#include "gemdos/gemdoserror.h"

#include <algorithm>
#include <bitset>

namespace {

// Two 12-bit entries share three bytes; entry n starts at byte n + n/2:
//
//   byte      p           p+1          p+2
//          [ 7......0 ] [ 7..4 3..0 ] [ 7......0 ]
//   even n:  low 8 bits   -     high4
//   odd n+1:             low4   -       high 8 bits
std::size_t entryPosition(std::uint16_t cluster)
{
    return std::size_t(cluster) + cluster / 2;
}

} // namespace

FAT12::FAT12(Bytes bytes, BootSector bootSector)
    : m_bytes(std::move(bytes)), m_bootSector(std::move(bootSector))
{
}

bool FAT12::isInsideTable(std::uint16_t cluster) const
{
    return entryPosition(cluster) + 1 < m_bytes.size();
}

std::uint16_t FAT12::entry(std::uint16_t cluster) const
{
    if (!isInsideTable(cluster))
        programError("FAT12::entry: cluster outside the table");
    const std::size_t p = entryPosition(cluster);
    if (cluster % 2 == 0)
        return static_cast<std::uint16_t>(m_bytes[p] | (m_bytes[p + 1] & 0x0F) << 8);
    return static_cast<std::uint16_t>(m_bytes[p] >> 4 | m_bytes[p + 1] << 4);
}

void FAT12::setEntry(std::uint16_t value, std::uint16_t cluster)
{
    if (value > kEndOfChain)
        programError("FAT12::setEntry: value wider than 12 bits");
    if (!isInsideTable(cluster))
        return;
    const std::size_t p = entryPosition(cluster);
    if (cluster % 2 == 0) {
        m_bytes[p] = value & 0xFF;
        m_bytes[p + 1] = static_cast<std::uint8_t>((m_bytes[p + 1] & 0xF0) | (value >> 8));
    } else {
        m_bytes[p] = static_cast<std::uint8_t>((m_bytes[p] & 0x0F) | (value & 0x0F) << 4);
        m_bytes[p + 1] = static_cast<std::uint8_t>(value >> 4);
    }
}

std::vector<std::uint16_t> FAT12::clusterChain(std::uint16_t start) const
{
    std::vector<std::uint16_t> chain;
    if (start < 2 || start > kLastLinkable)
        return chain;
    // Every followed value is at most 0xFF7, so 4096 bits cover all of them.
    std::bitset<4096> visited;
    std::uint16_t cluster = start;
    while (!visited.test(cluster)) {
        visited.set(cluster);
        chain.push_back(cluster);
        if (!isInsideTable(cluster))
            break;
        const std::uint16_t next = entry(cluster);
        if (next == 0 || next > kLastLinkable)
            break;
        cluster = next;
    }
    return chain;
}

std::int64_t FAT12::lastUsableCluster() const
{
    // Beyond the table or above 0xFF7 a cluster can be neither read nor linked.
    const std::int64_t lastDeclared = m_bootSector.dataClusterCount() + 1;
    // Entry n is inside when n + n/2 + 1 < size.
    const std::int64_t lastInTable = (std::int64_t(m_bytes.size()) * 2 - 3) / 3;
    return std::min({lastDeclared, lastInTable, std::int64_t(kLastLinkable)});
}

std::int64_t FAT12::freeClusterCount() const
{
    std::int64_t count = 0;
    const std::int64_t last = lastUsableCluster();
    for (std::int64_t n = 2; n <= last; ++n)
        count += entry(static_cast<std::uint16_t>(n)) == 0;
    return count;
}

std::uint16_t FAT12::allocate(std::int64_t clusterCount)
{
    if (clusterCount < 1)
        programError("FAT12::allocate: fewer than one cluster asked for");
    std::vector<std::uint16_t> found;
    const std::int64_t last = lastUsableCluster();
    for (std::int64_t n = 2; n <= last && std::int64_t(found.size()) < clusterCount; ++n) {
        if (entry(static_cast<std::uint16_t>(n)) == 0)
            found.push_back(static_cast<std::uint16_t>(n));
    }
    if (std::int64_t(found.size()) < clusterCount)
        throw GEMDOSError::diskFull();
    for (std::size_t i = 0; i + 1 < found.size(); ++i)
        setEntry(found[i + 1], found[i]);
    setEntry(kEndOfChain, found.back());
    return found.front();
}

void FAT12::release(const std::vector<std::uint16_t> &clusters)
{
    for (std::uint16_t cluster : clusters) {
        if (cluster >= 2)
            setEntry(0, cluster);
    }
}

Bytes FAT12::rawData() const
{
    Bytes data(m_bytes);
    data.resize(std::size_t(m_bootSector.sectorsPerFAT) * m_bootSector.bytesPerSector, 0);
    return data;
}
