/*
 * Checks a volume's consistency without changing it. Checker validates the boot sector, compares
 * the FAT copies, walks the directory tree following every entry's chain, and then reports
 * allocated clusters that no chain claimed. Each cluster is claimed in m_owner by the first chain
 * to reach it. A later chain reaching it is reported as cross-linked, and the lost-cluster scan
 * sees which clusters were reached. Problems are kept in the order found. A boot sector that
 * leaves nothing addressable ends the check after the layout step.
 */
#include "gemdos/volumecheck.h"

#include "gemdos/bootsector.h"
#include "gemdos/fattable.h"
#include "gemdos/gemdosdirectory.h"
#include "gemdos/missingsectors.h"
#include "image/diskimageerror.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using Kind = VolumeProblem::Kind;

// Each directory slot takes this many bytes, so the ".." slot starts at this offset.
constexpr std::size_t kSlotSize = GEMDOSDirectory::kEntrySize;

// A folder waiting to be checked. It holds the cluster its "." entry must name, the cluster its
// ".." entry must name, and the clusters its chain claimed, which hold its entries.
struct Folder
{
    std::string path;
    std::uint16_t cluster;
    std::uint16_t parentCluster; // 0 for the root
    std::vector<std::uint16_t> clusters;
};

// The result of following one chain. Once a problem is reported for it, clean is false and
// clusters holds only those claimed before the stop.
struct Chain
{
    std::vector<std::uint16_t> clusters; // the clusters claimed by this chain
    bool clean = true;
};

// Formats a FAT value in hex, with four digits for 16-bit tables and three otherwise, as in 0xFF7
// for a 12-bit value.
std::string hex(std::uint16_t value, int bits)
{
    char text[8];
    std::snprintf(text, sizeof text, bits == 16 ? "0x%04X" : "0x%03X", unsigned(value));
    return text;
}

// Used slots up to the end-of-directory mark; labels and long-name pieces are left out.
std::vector<DirectorySlot> readSlots(ByteView data)
{
    std::vector<DirectorySlot> slots = GEMDOSDirectory::usedSlots(data);
    std::erase_if(slots, [](const DirectorySlot &slot) { return slot.attributes.isLabel(); });
    return slots;
}

// "20-22, 25"
std::string clusterRanges(const std::vector<std::uint16_t> &clusters)
{
    std::string text;
    for (std::size_t i = 0; i < clusters.size();) {
        std::size_t j = i;
        // j extends over consecutive numbers, so 20, 21, 22, 25 gives the run 20-22 and then the
        // single 25. Runs are found only between neighbours in the list, which findLostClusters
        // builds in ascending order.
        while (j + 1 < clusters.size() && clusters[j + 1] == clusters[j] + 1)
            ++j;
        if (!text.empty())
            text += ", ";
        text += std::to_string(clusters[i]);
        if (j > i)
            text += "-" + std::to_string(clusters[j]);
        i = j + 1;
    }
    return text;
}

// Holds the state of one check. run moves m_problems out, so each Checker yields its list once.
class Checker
{
public:
    explicit Checker(const DiskImage &image) : m_image(image) {}

    std::vector<VolumeProblem> run()
    {
        // The later steps rely on the boot sector values and on the FAT that checkLayout loads, so
        // they run only when both steps succeed.
        if (readBootSector() && checkLayout()) {
            compareFatCopies();
            walkTree();
            findLostClusters();
        }
        return std::move(m_problems);
    }

private:
    void report(Kind kind, std::string path, std::string description)
    {
        m_problems.push_back({kind, std::move(path), std::move(description)});
    }

    // Sectors are appended in order, so byte k of the result comes from sector first + k / sector
    // size. With 512-byte sectors, byte 700 lies in sector first + 1.
    Bytes readSectors(std::int64_t first, std::int64_t count) const
    {
        Bytes data;
        for (std::int64_t n = first; n < first + count; ++n) {
            const Bytes sector = m_image.readSector(n);
            data.insert(data.end(), sector.begin(), sector.end());
        }
        return data;
    }

    bool readBootSector()
    {
        try {
            // A DiskImageError while reading or parsing sector 0 ends the check with a single
            // unaddressable problem.
            m_boot = BootSector::parse(m_image.readSector(0));
            return true;
        } catch (const DiskImageError &e) {
            report(Kind::unaddressable, {}, e.description());
            return false;
        }
    }

    // False when the values leave nothing that could be checked safely.
    bool checkLayout()
    {
        const std::int64_t imageSectors = m_image.geometry().totalSectors();
        const std::int64_t imageSectorSize = m_image.geometry().bytesPerSector;
        // Reports an unaddressable problem and returns false, so each test below can end
        // checkLayout in one statement.
        const auto fatal = [this](std::string text) {
            report(Kind::unaddressable, {}, "boot sector: " + std::move(text));
            return false;
        };
        // Every sector address is derived from the boot sector's values, so a sector size that
        // differs from the image's would misplace all of them.
        if (m_boot.bytesPerSector != imageSectorSize)
            return fatal(std::to_string(m_boot.bytesPerSector) +
                         " bytes per sector on an image of " + std::to_string(imageSectorSize) +
                         "-byte sectors");
        if (m_boot.sectorsPerCluster == 0)
            return fatal("0 sectors per cluster");
        if (m_boot.fatCount == 0 || m_boot.sectorsPerFAT == 0)
            return fatal("no allocation table (" + std::to_string(m_boot.fatCount) +
                         " copies of " + std::to_string(m_boot.sectorsPerFAT) + " sectors)");
        if (m_boot.rootEntryCount == 0)
            return fatal("no root directory entries");
        // The data area must start inside both the volume and the image, or there is no cluster to
        // check.
        if (m_boot.firstDataSector() >= m_boot.totalSectors())
            return fatal("the data area starts at sector " +
                         std::to_string(m_boot.firstDataSector()) + ", past the volume's " +
                         std::to_string(m_boot.totalSectors()) + " sectors");
        if (m_boot.firstDataSector() >= imageSectors)
            return fatal("the data area starts at sector " +
                         std::to_string(m_boot.firstDataSector()) + ", past the image's " +
                         std::to_string(imageSectors) + " sectors");
        // A root of 112 entries is 3584 bytes, seven whole 512-byte sectors, but 100 entries (3200
        // bytes) leave a partial sector. This is reported, and the check goes on.
        if (std::int64_t(m_boot.rootEntryCount) * 32 % m_boot.bytesPerSector != 0)
            report(Kind::unaddressable, {},
                   "boot sector: a root directory of " + std::to_string(m_boot.rootEntryCount) +
                       " entries does not fill whole sectors");
        // A volume larger than its image is reported without stopping, because clusters beyond the
        // image are cut from the range below.
        if (m_boot.totalSectors() > imageSectors)
            report(Kind::unaddressable, {},
                   "boot sector: the volume has " + std::to_string(m_boot.totalSectors()) +
                       " sectors, the image only " + std::to_string(imageSectors));

        // Chains are followed through the first FAT copy only, and the other copies are compared
        // with it afterwards.
        m_fat.emplace(readSectors(m_boot.fatStartSector(), m_boot.sectorsPerFAT), m_boot);
        // Every FAT starts with the media byte over 0xF00; without it the table is not where
        // the boot sector puts it.
        const std::uint16_t mediaMark = m_fat->mediaMark();
        // Entry 1 must lie inside the table before entry 0 is tested. Every bit of the media mark
        // must be set in entry 0.
        if (!m_fat->isInsideTable(1) || (m_fat->entry(0) & mediaMark) != mediaMark)
            report(Kind::unaddressable, {},
                   "the FAT at sector " + std::to_string(m_boot.fatStartSector()) +
                       " does not begin with a media mark");
        const std::int64_t clustersInImage =
            (imageSectors - m_boot.firstDataSector()) / m_boot.sectorsPerCluster;
        // Clusters are numbered from 2, so the last one is the smaller count plus one. For
        // example, 1440 image sectors, data from sector 18 and 2 sectors per cluster give 711
        // clusters, numbered 2 to 712.
        m_lastCluster = std::min({m_boot.dataClusterCount(), clustersInImage}) + 1;
        // A cluster numbered like the bad-cluster mark could not be linked to.
        m_lastCluster = std::min<std::int64_t>(m_lastCluster, m_fat->badCluster() - 1);
        // A cluster with no entry in a short FAT cannot be followed, so the range shrinks to what
        // the table covers.
        while (m_lastCluster >= 2 && !m_fat->isInsideTable(std::uint16_t(m_lastCluster)))
            --m_lastCluster;
        if (m_lastCluster < 2)
            return fatal("no data cluster can be addressed");
        // m_owner is sized so that every cluster up to m_lastCluster indexes it directly.
        m_owner.assign(std::size_t(m_lastCluster) + 1, -1);
        return true;
    }

    // Entries past the last data cluster are never used, so differences there do not count.
    void compareFatCopies()
    {
        // Entries 0 and 1 are compared too. The range ends at the last data cluster's entry,
        // capped at the end-of-chain value.
        const std::int64_t lastEntry =
            std::min<std::int64_t>(m_boot.dataClusterCount() + 1, m_fat->endOfChain());
        for (std::int64_t copy = 1; copy < m_boot.fatCount; ++copy) {
            // Copies lie back to back: with 5 sectors per FAT starting at sector 1, the second
            // copy (copy = 1) starts at sector 6.
            const std::int64_t start = m_boot.fatStartSector() + copy * m_boot.sectorsPerFAT;
            const FatTable other(readSectors(start, m_boot.sectorsPerFAT), m_boot);
            std::int64_t differing = 0;
            std::int64_t firstDifference = -1;
            for (std::int64_t c = 0; c <= lastEntry; ++c) {
                const auto cluster = std::uint16_t(c);
                // Entries the first table does not hold are skipped rather than compared.
                if (!m_fat->isInsideTable(cluster) ||
                    m_fat->entry(cluster) == other.entry(cluster))
                    continue;
                // Only the first differing cluster is named, and the rest are just counted.
                if (differing++ == 0)
                    firstDifference = c;
            }
            if (differing > 0)
                report(Kind::fatCopiesDiffer, {},
                       "FAT copy " + std::to_string(copy + 1) + " differs from copy 1 in " +
                           std::to_string(differing) + " entries, first at cluster " +
                           std::to_string(firstDifference));
        }
    }

    // Claims each cluster of the chain from start under a new chain id. It stops at an
    // end-of-chain mark or at the first problem, which is reported under path. The path is kept in
    // m_chainPaths so that a later cross-link can name this entry.
    Chain followChain(const std::string &path, std::uint16_t start)
    {
        const int id = int(m_chainPaths.size());
        m_chainPaths.push_back(path);
        Chain chain;
        const auto stop = [&](Kind kind, std::string text) {
            report(kind, path, std::move(text));
            chain.clean = false;
        };
        std::uint16_t cluster = start;
        // Every turn claims a new cluster or stops, so the walk ends.
        while (true) {
            if (cluster < 2 || cluster > m_lastCluster) {
                stop(Kind::badChain,
                     chain.clusters.empty()
                         ? "first cluster " + std::to_string(cluster) + " is out of range"
                         : "chain runs into out-of-range cluster " + std::to_string(cluster));
                break;
            }
            // An owner equal to this chain's own id means the chain came back to itself, while any
            // other owner means the cluster is shared.
            const int owner = m_owner[cluster];
            if (owner == id) {
                stop(Kind::chainLoop, "chain loops back to cluster " + std::to_string(cluster));
                break;
            }
            // The cluster is not claimed again, so the first chain to reach a shared cluster keeps
            // it and only the later chain is reported.
            if (owner >= 0) {
                stop(Kind::crossLinked, "cluster " + std::to_string(cluster) +
                                            " is also used by " + m_chainPaths[owner]);
                break;
            }
            m_owner[cluster] = id;
            chain.clusters.push_back(cluster);
            // The next link is read after claiming, so the last cluster before an end mark or a
            // bad link still counts as this chain's.
            const std::uint16_t next = m_fat->entry(cluster);
            if (next >= m_fat->firstEndOfChain())
                break;
            if (next == 0) {
                stop(Kind::badChain,
                     "chain runs into cluster " + std::to_string(cluster) + ", marked free");
                break;
            }
            // Neither 1 nor any value from firstReserved up to the end marks names a cluster that
            // a chain can link to.
            if (next == 1 || next >= m_fat->firstReserved()) {
                stop(Kind::badChain, "chain runs into the reserved value " +
                                         hex(next, m_fat->entryBits()) + " at cluster " +
                                         std::to_string(cluster));
                break;
            }
            cluster = next;
        }
        return chain;
    }

    void checkFile(const std::string &path, const DirectorySlot &slot)
    {
        // Start cluster 0 is how an empty file is stored, so it is correct only with size 0.
        if (slot.startCluster == 0) {
            if (slot.fileSize > 0)
                report(Kind::sizeMismatch, path,
                       "size " + std::to_string(slot.fileSize) + " bytes but no clusters");
            return;
        }
        const Chain chain = followChain(path, slot.startCluster);
        // A chain that stopped on a problem has already been reported, and comparing its cut
        // length with the size would only repeat that.
        if (!chain.clean)
            return;
        const std::int64_t clusterBytes = m_boot.bytesPerCluster();
        // The size is rounded up to whole clusters: 1025 bytes with 1024-byte clusters needs 2
        // clusters, and 0 bytes needs none.
        const std::int64_t needed =
            (std::int64_t(slot.fileSize) + clusterBytes - 1) / clusterBytes;
        const auto held = std::int64_t(chain.clusters.size());
        if (needed != held)
            report(Kind::sizeMismatch, path,
                   "size " + std::to_string(slot.fileSize) + " bytes needs " +
                       std::to_string(needed) + " clusters, the chain has " +
                       std::to_string(held));
        else if (const auto missing =
                     firstMissingByte(m_image, sectorsOf(chain.clusters), slot.fileSize))
            report(Kind::unreadable, path, missingBytesText(*missing));
    }

    // A folder cut short reads as if its entries there had been deleted.
    void reportMissing(const std::string &path, const std::vector<std::int64_t> &sectors)
    {
        // All of the folder's sectors are tested, since any slot could sit in the missing part.
        const auto size = std::int64_t(sectors.size()) * m_boot.bytesPerSector;
        if (const auto missing = firstMissingByte(m_image, sectors, size))
            report(Kind::unreadable, path, missingBytesText(*missing));
    }

    // Expands clusters to their sectors in chain order, so byte offsets counted over the list
    // follow the file's own bytes.
    std::vector<std::int64_t> sectorsOf(const std::vector<std::uint16_t> &clusters) const
    {
        std::vector<std::int64_t> sectors;
        for (const std::uint16_t cluster : clusters) {
            const std::int64_t first = m_boot.firstSectorOfCluster(cluster);
            for (std::int64_t s = 0; s < m_boot.sectorsPerCluster; ++s)
                sectors.push_back(first + s);
        }
        return sectors;
    }

    // Checks one directory's entries; its subfolders are returned in directory order.
    std::vector<Folder> checkEntries(const std::string &path, std::uint16_t cluster, ByteView data)
    {
        std::vector<Folder> subfolders;
        for (const DirectorySlot &slot : readSlots(data)) {
            // The "." and ".." entries are checked by checkDotEntries. Following them here would
            // claim the folder's own clusters or its parent's again.
            if (slot.isDot() || slot.isDotDot())
                continue;
            const std::string childPath = path + "/" + slot.displayName();
            if (!slot.attributes.isDirectory()) {
                checkFile(childPath, slot);
                continue;
            }
            if (slot.fileSize != 0)
                report(Kind::sizeMismatch, childPath,
                       "folder with size " + std::to_string(slot.fileSize) +
                           " bytes instead of 0");
            // A folder with start cluster 0 is reported here as out of range, unlike a file with
            // start cluster 0.
            Chain chain = followChain(childPath, slot.startCluster);
            // A folder whose first cluster belongs to another chain is not entered, so a
            // folder that points back to an ancestor cannot make the walk loop.
            if (!chain.clusters.empty())
                subfolders.push_back(
                    {childPath, slot.startCluster, cluster, std::move(chain.clusters)});
        }
        return subfolders;
    }

    void checkDotEntries(const Folder &folder, ByteView data)
    {
        // Reads the slot at a fixed offset and checks its name through the given member predicate,
        // its folder attribute and the cluster it points to.
        const auto expect = [&](std::size_t offset, bool (DirectorySlot::*isNamed)() const,
                                const char *label, std::uint16_t cluster) {
            const DirectorySlot slot = GEMDOSDirectory::slotAt(data, offset);
            if (!(slot.*isNamed)() || !slot.attributes.isDirectory())
                report(Kind::badDotEntries, folder.path,
                       std::string("the \"") + label + "\" entry is missing");
            else if (slot.startCluster != cluster)
                report(Kind::badDotEntries, folder.path,
                       std::string("the \"") + label + "\" entry points to cluster " +
                           std::to_string(slot.startCluster) + " instead of " +
                           std::to_string(cluster));
        };
        expect(0, &DirectorySlot::isDot, ".", folder.cluster);
        // The ".." entry sits in the second slot. In a folder directly below the root it must name
        // cluster 0, since parentCluster is 0 there.
        expect(kSlotSize, &DirectorySlot::isDotDot, "..", folder.parentCluster);
    }

    Bytes readFolder(const Folder &folder) const
    {
        Bytes data;
        for (const std::uint16_t cluster : folder.clusters) {
            const Bytes part =
                readSectors(m_boot.firstSectorOfCluster(cluster), m_boot.sectorsPerCluster);
            data.insert(data.end(), part.begin(), part.end());
        }
        return data;
    }

    void walkTree()
    {
        std::vector<Folder> pending;
        const auto visit = [&](std::vector<Folder> subfolders) {
            // Pushing in reverse makes the stack pop the first subfolder first, so folders are
            // checked depth-first in directory order.
            for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
                pending.push_back(std::move(*it));
        };
        std::vector<std::int64_t> rootSectors(std::size_t(m_boot.rootDirSectors()));
        for (std::size_t i = 0; i < rootSectors.size(); ++i)
            rootSectors[i] = m_boot.rootDirStartSector() + std::int64_t(i);
        // The root is a fixed run of sectors before the data area, not a chain, so its sectors are
        // listed directly and it gets no dot-entry check.
        reportMissing("/", rootSectors);
        try {
            const Bytes root = readSectors(m_boot.rootDirStartSector(), m_boot.rootDirSectors());
            // The root is passed as cluster 0, which its direct subfolders then expect in their
            // ".." entries.
            visit(checkEntries({}, 0, root));
        } catch (const DiskImageError &e) {
            report(Kind::unreadable, "/", e.description());
        }
        while (!pending.empty()) {
            // A folder that cannot be read is reported, and its subfolders are never reached, but
            // the walk goes on with the folders already pending.
            const Folder folder = std::move(pending.back());
            pending.pop_back();
            reportMissing(folder.path, sectorsOf(folder.clusters));
            try {
                const Bytes data = readFolder(folder);
                checkDotEntries(folder, data);
                visit(checkEntries(folder.path, folder.cluster, data));
            } catch (const DiskImageError &e) {
                report(Kind::unreadable, folder.path, e.description());
            }
        }
    }

    void findLostClusters()
    {
        std::vector<std::uint16_t> lost;
        // Only addressable clusters are scanned, and the scan relies on walkTree having already
        // filled m_owner.
        for (std::int64_t c = 2; c <= m_lastCluster; ++c) {
            const auto cluster = std::uint16_t(c);
            const std::uint16_t value = m_fat->entry(cluster);
            // Free clusters and clusters marked bad are expected to have no owner. Any other
            // value, even an end mark, means the cluster is allocated.
            if (value != 0 && value != m_fat->badCluster() && m_owner[cluster] < 0)
                lost.push_back(cluster);
        }
        if (!lost.empty())
            report(Kind::lostClusters, {},
                   std::to_string(lost.size()) + " lost cluster" + (lost.size() > 1 ? "s" : "") +
                       " (allocated, used by no entry): " + clusterRanges(lost));
    }

    const DiskImage &m_image;
    BootSector m_boot;
    // Stays empty until checkLayout reads the first copy, and every later step relies on it.
    std::optional<FatTable> m_fat;
    // Stays at 1, below the first data cluster, until checkLayout sets it.
    std::int64_t m_lastCluster = 1;
    std::vector<int> m_owner; // index into m_chainPaths per cluster, -1 while unclaimed
    std::vector<std::string> m_chainPaths;
    std::vector<VolumeProblem> m_problems;
};

} // namespace

std::string_view VolumeProblem::kindName(Kind kind)
{
    // Gives each Kind its enumerator's name as text, and a value outside the enum reaches
    // programError.
    switch (kind) {
    case Kind::unaddressable:
        return "unaddressable";
    case Kind::fatCopiesDiffer:
        return "fatCopiesDiffer";
    case Kind::badChain:
        return "badChain";
    case Kind::chainLoop:
        return "chainLoop";
    case Kind::crossLinked:
        return "crossLinked";
    case Kind::lostClusters:
        return "lostClusters";
    case Kind::sizeMismatch:
        return "sizeMismatch";
    case Kind::badDotEntries:
        return "badDotEntries";
    case Kind::unreadable:
        return "unreadable";
    }
    programError("unknown VolumeProblem::Kind");
}

std::string VolumeProblem::text() const
{
    // Problems about the whole volume have an empty path and show only their description.
    return path.empty() ? description : path + ": " + description;
}

std::vector<VolumeProblem> checkVolume(const DiskImage &image)
{
    // A fresh Checker for each call, so no claims or problems carry over from one check to the
    // next.
    return Checker(image).run();
}
