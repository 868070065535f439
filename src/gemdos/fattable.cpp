/*
 * Keeps the volume's allocation table in memory with 12-bit or 16-bit entries, chosen once from
 * the cluster count, and reads its marker values through accessors instead of fixed constants.
 * setEntry keeps a free count and a lowest-free hint in step with every write, and allocate
 * depends on both. lastCluster, computed in the constructor, bounds every chain, count and
 * allocation. Chains are followed with a visited set sized to lastCluster, so loops end. rawData
 * pads the table to the on-disk size of one copy.
 */
#include "gemdos/fattable.h"

#include "gemdos/gemdoserror.h"

#include <algorithm>
#include <cstdio>

namespace {

// 16-bit entries take two bytes each, little-endian. Two 12-bit entries share three bytes;
// entry n starts at byte n + n/2:
//
//   byte      p           p+1          p+2
//          [ 7......0 ] [ 7..4 3..0 ] [ 7......0 ]
//   even n:  low 8 bits   -     high4
//   odd n+1:             low4   -       high 8 bits
std::size_t entryPosition(std::uint16_t cluster, bool wide)
{
    // Entry 5 starts at byte 10 when entries are wide and at byte 7 when they are packed.
    return wide ? std::size_t(cluster) * 2 : std::size_t(cluster) + cluster / 2;
}

std::string hex(std::uint16_t value, int bits)
{
    char text[8];
    // Four hex digits for 16-bit entries and three for 12-bit entries.
    std::snprintf(text, sizeof text, bits == 16 ? "0x%04X" : "0x%03X", unsigned(value));
    return text;
}

} // namespace

bool FatTable::hasWideEntries(const BootSector &bootSector)
{
    // A corrupt boot sector that gives no clusters always gets 12-bit entries.
    return bootSector.dataClusterCount() >= kFirstFAT16ClusterCount;
}

FatTable::FatTable(Bytes bytes, BootSector bootSector)
    : m_bytes(std::move(bytes)), m_bootSector(std::move(bootSector)),
      m_wide(hasWideEntries(m_bootSector))
{
    // Entry n is inside when its last byte is: n + n/2 + 1 < size, or 2n + 1 < size.
    const auto size = std::int64_t(m_bytes.size());
    // For wide entries, 2n + 1 < size gives n ≤ (size − 2) / 2; a 10-byte table reaches entry 4. A
    // table under 2 bytes gives −1, and the lower bound then leaves lastCluster at 1, meaning no
    // usable clusters.
    const std::int64_t lastInTable =
        m_wide ? (size < 2 ? -1 : (size - 2) / 2) : (size * 2 - 3) / 3;
    const std::int64_t lastDeclared = m_bootSector.dataClusterCount() + 1;
    // Above this a link value is reserved, so no chain may reach such a cluster.
    const std::int64_t highestLinkTarget = firstReserved() - 1;
    m_lastCluster = std::uint16_t(
        std::max<std::int64_t>(1, std::min({lastDeclared, lastInTable, highestLinkTarget})));
    // A 64-bit counter ends the loop even if lastCluster is 0xFFFF, where a 16-bit counter would
    // wrap around and never stop.
    for (std::int64_t n = 2; n <= m_lastCluster; ++n)
        m_freeCount += entry(std::uint16_t(n)) == 0;
}

bool FatTable::isInsideTable(std::uint16_t cluster) const
{
    return entryPosition(cluster, m_wide) + 1 < m_bytes.size();
}

std::uint16_t FatTable::entry(std::uint16_t cluster) const
{
    if (!isInsideTable(cluster))
        programError("FatTable::entry: cluster outside the table");
    const std::size_t p = entryPosition(cluster, m_wide);
    // 16-bit entries are little-endian: bytes 34 12 read as 0x1234.
    if (m_wide)
        return static_cast<std::uint16_t>(m_bytes[p] | m_bytes[p + 1] << 8);
    if (cluster % 2 == 0)
        return static_cast<std::uint16_t>(m_bytes[p] | (m_bytes[p + 1] & 0x0F) << 8);
    return static_cast<std::uint16_t>(m_bytes[p] >> 4 | m_bytes[p + 1] << 4);
}

void FatTable::setEntry(std::uint16_t value, std::uint16_t cluster)
{
    if (value > endOfChain())
        programError("FatTable::setEntry: value wider than an entry");
    if (!isInsideTable(cluster))
        return;
    // The old value is read before the write so the free count and hint change only when an entry
    // turns free or turns used within 2..lastCluster.
    if (cluster >= 2 && cluster <= m_lastCluster) {
        const bool wasFree = entry(cluster) == 0;
        m_freeCount += std::int64_t(value == 0) - std::int64_t(wasFree);
        if (value == 0)
            m_firstMaybeFree = std::min(m_firstMaybeFree, cluster);
    }
    const std::size_t p = entryPosition(cluster, m_wide);
    if (m_wide) {
        m_bytes[p] = value & 0xFF;
        m_bytes[p + 1] = static_cast<std::uint8_t>(value >> 8);
    } else if (cluster % 2 == 0) {
        m_bytes[p] = value & 0xFF;
        m_bytes[p + 1] = static_cast<std::uint8_t>((m_bytes[p + 1] & 0xF0) | (value >> 8));
    } else {
        m_bytes[p] = static_cast<std::uint8_t>((m_bytes[p] & 0x0F) | (value & 0x0F) << 4);
        m_bytes[p + 1] = static_cast<std::uint8_t>(value >> 4);
    }
}

bool FatTable::linksTo(std::uint16_t value) const
{
    return value >= 2 && value <= m_lastCluster;
}

std::vector<std::uint16_t> FatTable::clusterChain(std::uint16_t start) const
{
    std::vector<std::uint16_t> chain;
    if (!linksTo(start))
        return chain;
    // Every followed value is at most lastCluster().
    std::vector<bool> visited(std::size_t(m_lastCluster) + 1, false);
    std::uint16_t cluster = start;
    while (!visited[cluster]) {
        visited[cluster] = true;
        chain.push_back(cluster);
        const std::uint16_t next = entry(cluster);
        if (!linksTo(next))
            break;
        cluster = next;
    }
    return chain;
}

std::vector<std::uint16_t> FatTable::checkedChain(std::uint16_t start, const std::string &owner,
                                                  std::size_t limit) const
{
    const auto damage = [&](const std::string &text) {
        return GEMDOSError::corruptFilesystem(owner + ": " + text);
    };
    if (!linksTo(start))
        throw damage("the first cluster " + std::to_string(start) + " is outside 2-" +
                     std::to_string(m_lastCluster));
    std::vector<std::uint16_t> chain;
    std::vector<bool> visited(std::size_t(m_lastCluster) + 1, false);
    std::uint16_t cluster = start;
    while (!visited[cluster]) {
        visited[cluster] = true;
        chain.push_back(cluster);
        // Reaching the limit stops before the next entry is read. A repeated cluster ends the
        // chain without an error.
        if (chain.size() >= limit)
            break;
        const std::uint16_t next = entry(cluster);
        if (next >= firstEndOfChain())
            break;
        if (next == 0)
            throw damage("the chain runs into cluster " + std::to_string(cluster) +
                         ", marked free");
        // Bad is tested before the link range so that it gets its own message. Reserved values and
        // links past lastCluster fall through to the last check.
        if (next == badCluster())
            throw damage("the chain runs into cluster " + std::to_string(cluster) +
                         ", marked bad");
        if (!linksTo(next))
            throw damage("cluster " + std::to_string(cluster) + " links to " +
                         hex(next, entryBits()) + ", outside 2-" + std::to_string(m_lastCluster));
        cluster = next;
    }
    return chain;
}

std::uint16_t FatTable::allocate(std::int64_t clusterCount)
{
    if (clusterCount < 1)
        programError("FatTable::allocate: fewer than one cluster asked for");
    // Checked before the table is touched, so running out of space changes nothing.
    if (clusterCount > m_freeCount)
        throw GEMDOSError::diskFull();
    std::vector<std::uint16_t> found;
    for (std::int64_t n = m_firstMaybeFree;
         n <= m_lastCluster && std::int64_t(found.size()) < clusterCount; ++n) {
        if (entry(static_cast<std::uint16_t>(n)) == 0)
            found.push_back(static_cast<std::uint16_t>(n));
    }
    if (std::int64_t(found.size()) < clusterCount)
        programError("FatTable::allocate: free count out of step with the table");
    // Found clusters are linked in ascending order, and the last one receives the end mark.
    for (std::size_t i = 0; i + 1 < found.size(); ++i)
        setEntry(found[i + 1], found[i]);
    setEntry(endOfChain(), found.back());
    // Every cluster up to the last one found is now used. The cap keeps the hint from wrapping to
    // 0 after cluster 0xFFFF.
    m_firstMaybeFree = std::uint16_t(std::min<std::int64_t>(found.back() + 1, 0xFFFF));
    return found.front();
}

void FatTable::release(const std::vector<std::uint16_t> &clusters)
{
    for (std::uint16_t cluster : clusters) {
        // Clusters 0 and 1 are never freed, and clusters outside the table are ignored by
        // setEntry.
        if (cluster >= 2)
            setEntry(0, cluster);
    }
}

Bytes FatTable::rawData() const
{
    Bytes data(m_bytes);
    // Pads with zeros, or cuts off, to sectorsPerFAT × bytesPerSector.
    data.resize(std::size_t(m_bootSector.sectorsPerFAT) * m_bootSector.bytesPerSector, 0);
    return data;
}
