/*
 * Finds the partitions of a hard-disk image from its root sector. TableReader reads sector 0 and
 * takes it as an AHDI table when any of its four 12-byte entries looks present, or else as a DOS
 * table when it ends in 0x55AA. It follows XGM entries through their chain of extended root
 * sectors. Each partition passes through add, which numbers it and checks it against the file
 * size, and the finished list is checked for overlaps. primarySlotId reads only the first AHDI
 * entry's id, whether or not the sector is a valid table.
 */
#include "image/partitiontable.h"

#include "image/diskimageerror.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

namespace {

constexpr std::uint64_t kSectorSize = 512;
// An AHDI entry is a flag byte, a three-character id, then a big-endian start and size in sectors.
constexpr std::size_t kAHDIEntries = 0x1C6;
constexpr std::size_t kAHDIEntrySize = 12;
// A DOS entry has a status byte, the type at +4, and a little-endian start and size at +8 and +12.
constexpr std::size_t kDOSEntries = 0x1BE;
constexpr std::size_t kDOSEntrySize = 16;
// More than any driver makes; bounds the work a crafted chain can cause.
constexpr std::size_t kMaxPartitions = 64;

constexpr std::array<std::string_view, 11> kKnownIds = {"GEM", "BGM", "XGM", "RAW", "LNX", "SWP",
                                                        "MIX", "UNX", "QWA", "MAC", "F32"};
// FAT12 and FAT16 types, and the FAT32 ones tools also give small FAT volumes.
constexpr std::array<std::uint8_t, 6> kDOSFATTypes = {0x01, 0x04, 0x06, 0x0E, 0x0B, 0x0C};

DiskImageError invalid(std::string text)
{
    return DiskImageError::invalidFormat(std::move(text));
}

Bytes readRootSector(const ContainerSource &source, std::uint64_t sector)
{
    // A sector equal to size/512 passes this test, and the length check below refuses its short or
    // empty read.
    if (sector > source.size / kSectorSize)
        return {};
    Bytes data = source.read(sector * kSectorSize, kSectorSize);
    return data.size() == kSectorSize ? data : Bytes();
}

struct AHDIEntry
{
    bool present = false;
    std::string id;
    std::uint64_t start = 0;
    std::uint64_t size = 0;
};

bool isIdCharacter(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// An entry counts when its id is one drivers use, or when its flag says it exists and its id
// is three letters or digits: a cleared entry, or bytes of a DOS table, are not one.
AHDIEntry ahdiEntry(ByteView sector, std::size_t offset)
{
    AHDIEntry e;
    e.id = readASCIIString(sector, offset + 1, 3);
    const bool wellFormed =
        std::all_of(sector.begin() + std::ptrdiff_t(offset + 1),
                    sector.begin() + std::ptrdiff_t(offset + 4), isIdCharacter);
    const bool known = std::find(kKnownIds.begin(), kKnownIds.end(), e.id) != kKnownIds.end();
    // A known id counts even with the flag clear.
    e.present = wellFormed && (known || (sector[offset] & 0x01) != 0);
    e.start = readUInt32BE(sector, offset + 4);
    e.size = readUInt32BE(sector, offset + 8);
    return e;
}

class TableReader
{
public:
    explicit TableReader(const ContainerSource &source) : m_source(source) {}

    std::vector<DiskPartition> read()
    {
        const Bytes root = readRootSector(m_source, 0);
        if (root.empty())
            return {};
        bool ahdi = false;
        // An AHDI-looking entry wins over a DOS signature, so a root sector carrying both is read
        // as AHDI.
        for (std::size_t i = 0; i < 4; ++i)
            ahdi = ahdi || ahdiEntry(root, kAHDIEntries + i * kAHDIEntrySize).present;
        if (ahdi)
            readAHDI(root);
        else if (root[510] == 0x55 && root[511] == 0xAA)
            readDOS(root);
        refuseOverlaps();
        // The list is moved out, so each TableReader serves one read.
        return std::move(m_partitions);
    }

private:
    void add(std::string id, std::uint64_t start, std::uint64_t size, bool mayHoldGEMDOS)
    {
        if (m_partitions.size() >= kMaxPartitions)
            throw invalid("AHD file lists more than " + std::to_string(kMaxPartitions) +
                          " partitions.");
        if (start == 0 || size == 0)
            throw invalid("Invalid partition table entries in AHD file.");
        if (m_source.size / kSectorSize < start + 1)
            throw invalid("AHD file is missing partition start sector.");
        // For a 1 MiB file (2048 sectors), a partition starting at 2000 may have up to 48 sectors,
        // and 49 is refused.
        if (m_source.size / kSectorSize < start + size)
            throw invalid("AHD file is smaller than partition size.");
        // Numbers follow the order of adding: primary entries in slot order, with a chain's
        // partitions in place of its XGM slot.
        m_partitions.push_back(
            {int(m_partitions.size()) + 1, std::move(id), start, size, mayHoldGEMDOS});
    }

    void readAHDI(ByteView root)
    {
        for (std::size_t i = 0; i < 4; ++i) {
            const AHDIEntry e = ahdiEntry(root, kAHDIEntries + i * kAHDIEntrySize);
            if (!e.present)
                continue;
            if (e.id == "XGM")
                readExtendedChain(e);
            else
                add(e.id, e.start, e.size, e.id == "GEM" || e.id == "BGM");
        }
    }

    // Each extended root sector holds one partition, counted from that sector, and perhaps a
    // link to the next extended root sector, counted from the first.
    void readExtendedChain(const AHDIEntry &extended)
    {
        if (extended.start == 0)
            throw invalid("Invalid partition table entries in AHD file.");
        std::set<std::uint64_t> visited;
        std::uint64_t sector = extended.start;
        while (true) {
            // A sector seen twice means the links lead back. The set also caps the walk at
            // kMaxPartitions root sectors.
            if (!visited.insert(sector).second)
                throw invalid("The extended (XGM) partition chain of the AHD file loops.");
            if (visited.size() > kMaxPartitions)
                throw invalid("AHD file lists more than " + std::to_string(kMaxPartitions) +
                              " partitions.");
            const Bytes root = readRootSector(m_source, sector);
            if (root.empty())
                throw invalid("AHD file is missing an extended partition's root sector.");
            const AHDIEntry first = ahdiEntry(root, kAHDIEntries);
            // A nested XGM entry in the first slot is not a partition and is skipped.
            if (first.present && first.id != "XGM") {
                if (first.start == 0)
                    throw invalid("Invalid partition table entries in AHD file.");
                // In a root sector at 1500, an entry starting at 2 gives a partition at sector
                // 1502.
                add(first.id, sector + first.start, first.size,
                    first.id == "GEM" || first.id == "BGM");
            }
            const AHDIEntry link = ahdiEntry(root, kAHDIEntries + kAHDIEntrySize);
            if (!link.present || link.id != "XGM")
                return;
            // A link of 0 would point back at the chain's first root sector.
            if (link.start == 0)
                throw invalid("The extended (XGM) partition chain of the AHD file loops.");
            // With the chain starting at 1000, a link start of 500 leads to sector 1500.
            sector = extended.start + link.start;
        }
    }

    void readDOS(ByteView root)
    {
        // A volume without a table (its boot code where the entries would be) is not one.
        for (std::size_t i = 0; i < 4; ++i) {
            const std::uint8_t status = root[kDOSEntries + i * kDOSEntrySize];
            if (status != 0x00 && status != 0x80)
                return;
        }
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t e = kDOSEntries + i * kDOSEntrySize;
            const std::uint8_t type = root[e + 4];
            if (type == 0)
                continue;
            char id[16];
            // Type 0x06 becomes "DOS 0x06", and 16 bytes leave room for that and the terminating
            // NUL.
            std::snprintf(id, sizeof id, "DOS 0x%02X", unsigned(type));
            add(id, readUInt32LE(root, e + 8), readUInt32LE(root, e + 12),
                std::find(kDOSFATTypes.begin(), kDOSFATTypes.end(), type) != kDOSFATTypes.end());
        }
    }

    void refuseOverlaps() const
    {
        std::vector<const DiskPartition *> sorted;
        for (const DiskPartition &p : m_partitions)
            sorted.push_back(&p);
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto *a, const auto *b) { return a->firstSector < b->firstSector; });
        for (std::size_t i = 1; i < sorted.size(); ++i) {
            const DiskPartition &before = *sorted[i - 1];
            const DiskPartition &after = *sorted[i];
            // Checking adjacent pairs is enough, because after sorting by start any partition that
            // overlaps a later one also overlaps its next neighbour. A partition at sector 10 with
            // 20 sectors ends at 30, so one starting at 25 overlaps it.
            if (before.firstSector + before.sectorCount > after.firstSector)
                throw invalid("Partitions " +
                              std::to_string(std::min(before.number, after.number)) + " and " +
                              std::to_string(std::max(before.number, after.number)) +
                              " of the AHD file overlap.");
        }
    }

    const ContainerSource &m_source;
    std::vector<DiskPartition> m_partitions;
};

} // namespace

std::vector<DiskPartition> readPartitionTable(const ContainerSource &source)
{
    // The reader is a temporary, so source only needs to live through this call.
    return TableReader(source).read();
}

std::string primarySlotId(const ContainerSource &source)
{
    const Bytes root = readRootSector(source, 0);
    // Sector 0 is read directly, with no check that it holds a table.
    return root.empty() ? std::string() : readASCIIString(root, kAHDIEntries + 1, 3);
}
