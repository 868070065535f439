/*
 * Keeps the volume's 12-bit allocation table in memory with two cached values that setEntry
 * updates on every write: the count of free clusters and a hint below which no cluster is free.
 * lastCluster, fixed at construction, bounds every chain, count and allocation. Chains are
 * followed with a visited set, so loops end. allocate relies on the free count and the hint.
 * rawData gives the bytes padded to the on-disk size.
 */
#include "gemdos/fat12.h"

#include "gemdos/gemdoserror.h"

#include <algorithm>
#include <bitset>
#include <cstdio>

namespace {

// Two 12-bit entries share three bytes; entry n starts at byte n + n/2:
//
//   byte      p           p+1          p+2
//          [ 7......0 ] [ 7..4 3..0 ] [ 7......0 ]
//   even n:  low 8 bits   -     high4
//   odd n+1:             low4   -       high 8 bits
std::size_t entryPosition(std::uint16_t cluster)
{
    // Entries 4 and 5 share bytes 6 to 8: entry 4 starts at byte 6 and entry 5 at byte 7.
    return std::size_t(cluster) + cluster / 2;
}

std::string hex(std::uint16_t value)
{
    char text[8];
    // Three hex digits, for example 0xFF5.
    std::snprintf(text, sizeof text, "0x%03X", unsigned(value));
    return text;
}

} // namespace

FAT12::FAT12(Bytes bytes, BootSector bootSector)
    : m_bytes(std::move(bytes)), m_bootSector(std::move(bootSector))
{
    // Entry n is inside when n + n/2 + 1 < size.
    const std::int64_t lastInTable = (std::int64_t(m_bytes.size()) * 2 - 3) / 3;
    // Data clusters are numbered from 2, so the last one is the count plus 1. A corrupt count of
    // zero leaves 1, and the lower bound of 1 means no cluster is usable.
    const std::int64_t lastDeclared = m_bootSector.dataClusterCount() + 1;
    m_lastCluster = std::uint16_t(std::max<std::int64_t>(
        1, std::min({lastDeclared, lastInTable, std::int64_t(kHighestLinkTarget)})));
    for (std::uint16_t n = 2; n <= m_lastCluster; ++n)
        m_freeCount += entry(n) == 0;
}

bool FAT12::isInsideTable(std::uint16_t cluster) const
{
    return entryPosition(cluster) + 1 < m_bytes.size();
}

std::uint16_t FAT12::lastCluster() const
{
    return m_lastCluster;
}

std::uint16_t FAT12::entry(std::uint16_t cluster) const
{
    if (!isInsideTable(cluster))
        programError("FAT12::entry: cluster outside the table");
    const std::size_t p = entryPosition(cluster);
    // For example, bytes 03 40 00 decode as entry 0 = 0x003 and entry 1 = 0x004.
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
    // The old value is read before the write so the free count changes only when an entry turns
    // free or turns used. Entries 0, 1 and those past lastCluster are written but not counted.
    if (cluster >= 2 && cluster <= m_lastCluster) {
        const bool wasFree = entry(cluster) == 0;
        m_freeCount += std::int64_t(value == 0) - std::int64_t(wasFree);
        if (value == 0)
            m_firstMaybeFree = std::min(m_firstMaybeFree, cluster);
    }
    const std::size_t p = entryPosition(cluster);
    if (cluster % 2 == 0) {
        m_bytes[p] = value & 0xFF;
        m_bytes[p + 1] = static_cast<std::uint8_t>((m_bytes[p + 1] & 0xF0) | (value >> 8));
    } else {
        // Each write keeps the nibble of byte p or p+1 that belongs to the neighbouring entry.
        m_bytes[p] = static_cast<std::uint8_t>((m_bytes[p] & 0x0F) | (value & 0x0F) << 4);
        m_bytes[p + 1] = static_cast<std::uint8_t>(value >> 4);
    }
}

bool FAT12::linksTo(std::uint16_t value) const
{
    return value >= 2 && value <= m_lastCluster;
}

std::vector<std::uint16_t> FAT12::clusterChain(std::uint16_t start) const
{
    std::vector<std::uint16_t> chain;
    // Returns an empty chain for a start of 0, 1 or past lastCluster.
    if (!linksTo(start))
        return chain;
    // Every followed value is at most 0xFEF, so 4096 bits cover all of them.
    std::bitset<4096> visited;
    std::uint16_t cluster = start;
    while (!visited.test(cluster)) {
        visited.set(cluster);
        chain.push_back(cluster);
        const std::uint16_t next = entry(cluster);
        // Stops at an end mark, a free, bad or reserved value, or a link past lastCluster; none of
        // these are treated as damage here.
        if (!linksTo(next))
            break;
        cluster = next;
    }
    return chain;
}

std::vector<std::uint16_t> FAT12::checkedChain(std::uint16_t start, const std::string &owner,
                                               std::size_t limit) const
{
    const auto damage = [&](const std::string &text) {
        return GEMDOSError::corruptFilesystem(owner + ": " + text);
    };
    if (!linksTo(start))
        throw damage("the first cluster " + std::to_string(start) + " is outside 2-" +
                     std::to_string(m_lastCluster));
    std::vector<std::uint16_t> chain;
    std::bitset<4096> visited;
    std::uint16_t cluster = start;
    while (!visited.test(cluster)) {
        visited.set(cluster);
        chain.push_back(cluster);
        // Reaching the limit stops before the next entry is read, so damage beyond that point goes
        // unreported. A repeated cluster ends the chain without an error.
        if (chain.size() >= limit)
            break;
        const std::uint16_t next = entry(cluster);
        if (next >= kFirstEndOfChain)
            break;
        if (next == 0)
            throw damage("the chain runs into cluster " + std::to_string(cluster) +
                         ", marked free");
        // Bad is checked before the link range so that it gets its own message. Reserved values
        // and links past lastCluster fall through to the last check.
        if (next == kBadCluster)
            throw damage("the chain runs into cluster " + std::to_string(cluster) +
                         ", marked bad");
        if (!linksTo(next))
            throw damage("cluster " + std::to_string(cluster) + " links to " + hex(next) +
                         ", outside 2-" + std::to_string(m_lastCluster));
        cluster = next;
    }
    return chain;
}

std::uint16_t FAT12::allocate(std::int64_t clusterCount)
{
    if (clusterCount < 1)
        programError("FAT12::allocate: fewer than one cluster asked for");
    // Checked before any entry is written, so running out of space leaves the table untouched.
    if (clusterCount > m_freeCount)
        throw GEMDOSError::diskFull();
    std::vector<std::uint16_t> found;
    for (std::int64_t n = m_firstMaybeFree;
         n <= m_lastCluster && std::int64_t(found.size()) < clusterCount; ++n) {
        if (entry(static_cast<std::uint16_t>(n)) == 0)
            found.push_back(static_cast<std::uint16_t>(n));
    }
    if (std::int64_t(found.size()) < clusterCount)
        programError("FAT12::allocate: free count out of step with the table");
    // For example, with 5, 6 and 9 free and three asked for, the links are 5→6, 6→9 and 9→0xFFF, 5
    // is returned, and the hint becomes 10.
    for (std::size_t i = 0; i + 1 < found.size(); ++i)
        setEntry(found[i + 1], found[i]);
    setEntry(kEndOfChain, found.back());
    m_firstMaybeFree = std::uint16_t(found.back() + 1);
    return found.front();
}

void FAT12::release(const std::vector<std::uint16_t> &clusters)
{
    for (std::uint16_t cluster : clusters) {
        // Clusters 0 and 1 are skipped, and setEntry ignores clusters outside the table.
        if (cluster >= 2)
            setEntry(0, cluster);
    }
}

Bytes FAT12::rawData() const
{
    Bytes data(m_bytes);
    // Pads with zeros, or cuts off, to the size one table copy takes on disk.
    data.resize(std::size_t(m_bootSector.sectorsPerFAT) * m_bootSector.bytesPerSector, 0);
    return data;
}
