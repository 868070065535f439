/*
 * Checks FatTable: entry packing, allocation, release and chain walking over a raw FAT buffer. The
 * boot sector decides the cluster range and the entry width. Counts below 4085 give 12-bit
 * entries, with two packed into three bytes and end, bad and reserved marks at 0xFF8, 0xFF7 and
 * 0xFF0. From 4085 the entries are 16-bit little-endian with marks at 0xFFF8, 0xFFF7 and 0xFFF0.
 * clusterChain stops quietly at damage, while checkedChain throws corruptFilesystem and names the
 * owner. allocate either succeeds in full or leaves the table untouched.
 */
#include "gemdos/fattable.h"
#include "gemdos/gemdoserror.h"

#include <gtest/gtest.h>

namespace {

using Chain = std::vector<std::uint16_t>;

Bytes freshTable(const BootSector &boot)
{
    // One FAT copy's worth of zeroed bytes. The first three bytes hold the media byte followed by
    // 0xFF, which for 12-bit entries reads as entry 0 = 0xFF9 (when the media byte is 0xF9) and
    // entry 1 = 0xFFF.
    Bytes bytes(std::size_t(boot.sectorsPerFAT) * boot.bytesPerSector, 0);
    if (bytes.size() >= 3) {
        bytes[0] = boot.mediaDescriptor;
        bytes[1] = bytes[2] = 0xFF;
    }
    return bytes;
}

FatTable freshFAT(DiskFormat format)
{
    const BootSector boot = BootSector::makeBlank(format, 0);
    return FatTable(freshTable(boot), boot);
}

// A boot sector with the given cluster geometry and sectors per FAT.
BootSector bootWith(std::uint16_t sectorsPerFAT, std::uint32_t totalSectors)
{
    // Starts from the high-density preset (single-sector clusters, one reserved sector, two FATs,
    // 14 root sectors). The data area therefore starts at 1 + 2 × sectorsPerFAT + 14, and only the
    // FAT size and the 32-bit total vary.
    BootSector boot = BootSector::makeBlank(DiskFormat::ds_hd_18, 0);
    boot.sectorsPerFAT = sectorsPerFAT;
    boot.totalSectors16 = 0;
    boot.totalSectors32 = totalSectors;
    return boot;
}

void expectDiskFullAndUnchanged(FatTable &fat, std::int64_t count)
{
    // Snapshots the raw bytes so that a failed allocation can be shown to leave no partial chain
    // behind.
    const Bytes before = fat.rawData();
    try {
        fat.allocate(count);
        FAIL() << "allocated " << count << " clusters";
    } catch (const GEMDOSError &e) {
        EXPECT_EQ(e.kind(), GEMDOSError::Kind::diskFull);
        EXPECT_STREQ(e.what(), "Disk is full");
    }
    EXPECT_EQ(fat.rawData(), before);
}

} // namespace

TEST(FatTable, TwoEntriesShareThreeBytes)
{
    FatTable fat = freshFAT(DiskFormat::ds_dd_9);
    // Entry 2 = 0x003 and entry 3 = 0xFFF share bytes 3-5: the low byte of entry 2 is 0x03, then
    // (entry 3's low nibble << 4) | entry 2's high nibble gives 0xF0, then entry 3 >> 4 gives
    // 0xFF.
    fat.setEntry(0x003, 2);
    fat.setEntry(0xFFF, 3);
    const Bytes raw = fat.rawData();
    EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 6), (Bytes{0xF9, 0xFF, 0xFF, 0x03, 0xF0, 0xFF}));
    EXPECT_EQ(fat.entry(0), 0xFF9);
    EXPECT_EQ(fat.entry(1), 0xFFF);
}

TEST(FatTable, WritingOneEntryLeavesItsNeighboursAlone)
{
    FatTable fat = freshFAT(DiskFormat::ds_dd_9);
    // Multiplying by 0x9E7 and masking gives varied 12-bit values, so every nibble position holds
    // something distinct before the rewrites below.
    for (std::uint16_t n = 2; n < 40; ++n)
        fat.setEntry(static_cast<std::uint16_t>((n * 0x9E7) & 0xFFF), n);
    for (std::uint16_t n = 2; n < 40; ++n)
        EXPECT_EQ(fat.entry(n), (n * 0x9E7) & 0xFFF) << "cluster " << n;
    // Rewriting entries 10 and 11 must leave entries 9 and 12 unchanged on both sides.
    fat.setEntry(0, 10);
    fat.setEntry(0xABC, 11);
    EXPECT_EQ(fat.entry(9), (9 * 0x9E7) & 0xFFF);
    EXPECT_EQ(fat.entry(10), 0);
    EXPECT_EQ(fat.entry(11), 0xABC);
    EXPECT_EQ(fat.entry(12), (12 * 0x9E7) & 0xFFF);
}

TEST(FatTable, EntriesPastTheEndAreNeitherWrittenNorFree)
{
    const BootSector boot = BootSector::makeBlank(DiskFormat::ds_dd_9, 0);
    // Entry 2 uses byte 3 and the low nibble of byte 4, while entry 3 would also need byte 5. So 2
    // is the only usable cluster, and the write to 3 is dropped.
    FatTable fat(Bytes{0xF9, 0xFF, 0xFF, 0, 0}, boot); // entry 2 inside, entry 3 not
    EXPECT_TRUE(fat.isInsideTable(2));
    EXPECT_FALSE(fat.isInsideTable(3));
    fat.setEntry(0x123, 3);
    const Bytes raw = fat.rawData();
    EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 6), (Bytes{0xF9, 0xFF, 0xFF, 0, 0, 0}));
    EXPECT_EQ(fat.freeClusterCount(), 1);
    EXPECT_EQ(fat.allocate(1), 2);
    expectDiskFullAndUnchanged(fat, 1);
    // A chain that starts at an entry beyond the table is empty.
    EXPECT_EQ(fat.clusterChain(3), Chain{});
}

TEST(FatTable, AllocatesTheLowestFreeClustersInAscendingOrder)
{
    FatTable fat = freshFAT(DiskFormat::ds_dd_9);
    EXPECT_EQ(fat.freeClusterCount(), 711);
    // allocate returns the first cluster and links the chain 2 → 3 → 4 with an end mark. ds_dd_9
    // starts with 711 free clusters.
    EXPECT_EQ(fat.allocate(3), 2);
    EXPECT_EQ(fat.entry(2), 3);
    EXPECT_EQ(fat.entry(3), 4);
    EXPECT_EQ(fat.entry(4), 0xFFF);
    EXPECT_EQ(fat.freeClusterCount(), 708);

    // Holes are filled first, so a chain need not be adjacent.
    fat.release({2, 4});
    EXPECT_EQ(fat.allocate(2), 2);
    EXPECT_EQ(fat.entry(2), 4);
    EXPECT_EQ(fat.entry(4), 0xFFF);
    EXPECT_EQ(fat.clusterChain(2), (Chain{2, 4}));
}

TEST(FatTable, RefusesMoreThanIsFreeWithoutChangingAnything)
{
    FatTable fat = freshFAT(DiskFormat::ss_dd_9);
    fat.allocate(5);
    // After 5 of ss_dd_9's 353 clusters are used, 348 remain: 349 is refused and 348 succeeds
    // starting at cluster 7.
    expectDiskFullAndUnchanged(fat, 349);
    EXPECT_EQ(fat.allocate(348), 7);
    EXPECT_EQ(fat.freeClusterCount(), 0);
    expectDiskFullAndUnchanged(fat, 1);
}

TEST(FatTable, ReleaseFreesTheListedClustersOnly)
{
    FatTable fat = freshFAT(DiskFormat::ds_dd_9);
    const std::uint16_t first = fat.allocate(4);
    fat.release(fat.clusterChain(first));
    EXPECT_EQ(fat.freeClusterCount(), 711);
    // Releasing the reserved entries 0 and 1 has no effect, so the table matches a fresh one byte
    // for byte.
    fat.release({0, 1});
    EXPECT_EQ(fat.entry(0), 0xFF9);
    EXPECT_EQ(fat.entry(1), 0xFFF);
    EXPECT_EQ(fat.rawData(), freshTable(fat.bootSector()));
}

// Links to free, bad, reserved or missing clusters: the usable chain stops before them, the
// checked one names the owner and what is wrong.
TEST(FatTable, ChainsEndAtFreeEndRepeatedOrUnlinkableClusters)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> links; // cluster, value
        std::uint16_t start;
        Chain expected;
        const char *damage; // nullptr when the checked chain is the same
    };
    // The usable chain stops before the cluster it has already visited, so loops give a plain
    // chain and no error. Free, bad, reserved and out-of-range links are errors only for
    // checkedChain.
    const Case cases[] = {
        {"cluster 0", {}, 0, {}, "A.PRG: the first cluster 0 is outside 2-2848"},
        {"cluster 1", {}, 1, {}, "A.PRG: the first cluster 1 is outside 2-2848"},
        {"above the last cluster", {}, 0xFF8, {}, "the first cluster 4088 is outside"},
        {"free entry", {}, 2, {2}, "A.PRG: the chain runs into cluster 2, marked free"},
        {"points to itself", {{2, 2}}, 2, {2}, nullptr},
        {"two-cluster loop", {{2, 3}, {3, 2}}, 2, {2, 3}, nullptr},
        {"loop back into the middle", {{2, 3}, {3, 4}, {4, 3}}, 2, {2, 3, 4}, nullptr},
        {"end marker 0xFF8", {{2, 5}, {5, 0xFF8}}, 2, {2, 5}, nullptr},
        {"bad-cluster mark", {{2, 0xFF7}}, 2, {2}, "the chain runs into cluster 2, marked bad"},
        {"reserved 0x001", {{2, 3}, {3, 1}}, 2, {2, 3}, "cluster 3 links to 0x001, outside"},
        {"reserved 0xFF0", {{2, 0xFF0}}, 2, {2}, "cluster 2 links to 0xFF0, outside 2-2848"},
        {"reserved 0xFF6", {{2, 0xFF6}}, 2, {2}, "cluster 2 links to 0xFF6, outside 2-2848"},
        {"past the volume", {{2, 3000}}, 2, {2}, "cluster 2 links to 0xBB8, outside 2-2848"},
    };
    // The range 2-2848 in the messages comes from this boot sector's 2847 clusters. bootWith(12,
    // 6000) only sizes the buffer.
    const BootSector boot = BootSector::makeBlank(DiskFormat::ds_hd_18, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FatTable fat(freshTable(bootWith(12, 6000)), boot);
        // setEntry takes the value first and the cluster second.
        for (auto [cluster, value] : c.links)
            fat.setEntry(value, cluster);
        EXPECT_EQ(fat.clusterChain(c.start), c.expected);
        if (!c.damage) {
            EXPECT_EQ(fat.checkedChain(c.start, "A.PRG"), c.expected);
            continue;
        }
        try {
            fat.checkedChain(c.start, "A.PRG");
            ADD_FAILURE() << "damage not found";
        } catch (const GEMDOSError &e) {
            EXPECT_EQ(e.kind(), GEMDOSError::Kind::corruptFilesystem);
            EXPECT_NE(e.description().find(c.damage), std::string::npos) << e.description();
            // The message must begin with the category and then the owner's name.
            EXPECT_EQ(e.description().rfind("Corrupt filesystem: A.PRG: ", 0), 0u);
        }
    }
}

TEST(FatTable, CheckedChainStopsAtTheLimitBeforeLaterDamage)
{
    FatTable fat = freshFAT(DiskFormat::ds_dd_9);
    fat.setEntry(3, 2);
    fat.setEntry(0xFF3, 3);
    // The third argument limits how many clusters are read. With a limit of 2, the reserved link
    // 0xFF3 in cluster 3 is never followed, while a limit of 3 reaches it and throws.
    EXPECT_EQ(fat.checkedChain(2, "A", 2), (Chain{2, 3}));
    EXPECT_THROW(fat.checkedChain(2, "A", 3), GEMDOSError);
}

TEST(FatTable, ChainEndsAtAnEntryOutsideTheTable)
{
    const BootSector boot = BootSector::makeBlank(DiskFormat::ds_dd_9, 0);
    // Cluster 2 links to 0x050, whose entry lies beyond these five bytes, so the chain stops at 2.
    FatTable fat(Bytes{0xF9, 0xFF, 0xFF, 0x50, 0x00}, boot); // entry 2 -> 0x050
    EXPECT_EQ(fat.clusterChain(2), (Chain{2}));
}

TEST(FatTable, RawDataHasExactlyOneFATCopyOfBytes)
{
    const BootSector boot = BootSector::makeBlank(DiskFormat::ds_dd_9, 0);
    const Bytes table = freshTable(boot);
    // The table holds 5 sectors × 512 = 2560 bytes. rawData follows sectorsPerFAT from the boot
    // sector: it is padded with zeros to 3072 bytes for 6 sectors and cut to 512 bytes for 1.
    EXPECT_EQ(FatTable(table, boot).rawData(), table);

    BootSector six = boot;
    six.sectorsPerFAT = 6;
    Bytes padded = table;
    padded.resize(3072, 0);
    EXPECT_EQ(FatTable(table, six).rawData(), padded);

    BootSector one = boot;
    one.sectorsPerFAT = 1;
    EXPECT_EQ(FatTable(table, one).rawData(), Bytes(table.begin(), table.begin() + 512));
}

TEST(FatTable, NeverHandsOutClustersTheTableCannotAddress)
{
    // 3000 sectors in single-sector clusters make 2967; a 4-sector table reaches cluster 1364.
    const BootSector custom = bootWith(4, 3000);
    // A 4-sector table is 2048 bytes, or 1365 whole 12-bit entries (0-1364). So only clusters
    // 2-1364 (1363 of them) are handed out, however many the data area has.
    ASSERT_LT(custom.dataClusterCount(), FatTable::kFirstFAT16ClusterCount);
    FatTable small(freshTable(custom), custom);
    EXPECT_EQ(small.freeClusterCount(), 1363);
    EXPECT_EQ(small.allocate(1363), 2);
    EXPECT_EQ(small.entry(1364), 0xFFF);
    expectDiskFullAndUnchanged(small, 1);

    // 16-bit entries: a table wide enough for 70000 entries still stops below the reserved
    // values, which no link may hold.
    BootSector wide = bootWith(274, 80000);
    wide.sectorsPerCluster = 1;
    ASSERT_GT(wide.dataClusterCount(), 0xFFF7);
    FatTable fat(freshTable(wide), wide);
    EXPECT_EQ(fat.lastCluster(), 0xFFEF);
    EXPECT_EQ(fat.freeClusterCount(), 0xFFEE);
    const std::uint16_t first = fat.allocate(0xFFEE);
    const Chain chain = fat.clusterChain(first);
    ASSERT_EQ(chain.size(), 0xFFEEu);
    EXPECT_EQ(chain.back(), 0xFFEF);
    EXPECT_EQ(fat.entry(0xFFEF), 0xFFFF);
    EXPECT_EQ(fat.entry(0xFFF0), 0);
    expectDiskFullAndUnchanged(fat, 1);
}

// From 4085 clusters on, entries are 16 bits wide: two bytes each, little-endian, with the
// end, bad and reserved marks moved up to 0xFFF8, 0xFFF7 and 0xFFF0.
TEST(FatTable, WideEntriesFromFAT16ClusterCountsOn)
{
    // The narrow data area starts at 1 + 24 + 14 = 39 and the wide one at 1 + 34 + 14 = 49, so the
    // counts sit exactly on each side of the 4085 boundary.
    const BootSector narrow = bootWith(12, 4084 + 39);
    const BootSector wide = bootWith(17, 4085 + 49);
    ASSERT_EQ(narrow.dataClusterCount(), 4084);
    ASSERT_EQ(wide.dataClusterCount(), 4085);
    EXPECT_EQ(FatTable(freshTable(narrow), narrow).entryBits(), 12);

    Bytes table(17 * 512, 0);
    // Built by hand because freshTable fills only three bytes, while two 16-bit entries need four:
    // 0xFFF8 and 0xFFFF.
    table[0] = 0xF8;
    table[1] = table[2] = table[3] = 0xFF;
    FatTable fat(table, wide);
    EXPECT_EQ(fat.entryBits(), 16);
    EXPECT_EQ(fat.entry(0), 0xFFF8);
    EXPECT_EQ(fat.entry(1), 0xFFFF);
    // The last cluster is 4085 + 1, since numbering starts at 2.
    EXPECT_EQ(fat.lastCluster(), 4086);
    EXPECT_EQ(fat.freeClusterCount(), 4085);
    fat.setEntry(0x1234, 2);
    fat.setEntry(0xFFFF, 3);
    const Bytes raw = fat.rawData();
    EXPECT_EQ(Bytes(raw.begin() + 4, raw.begin() + 8), (Bytes{0x34, 0x12, 0xFF, 0xFF}));

    // The first allocation past 0xFF8 is an ordinary link, not an end mark.
    const BootSector larger = bootWith(20, 5150);
    FatTable filled(freshTable(larger), larger);
    ASSERT_EQ(filled.lastCluster(), 5096);
    const std::uint16_t first = filled.allocate(5095);
    EXPECT_EQ(first, 2);
    // 0xFF8 would be an end mark in a 12-bit table, but here it is only the next cluster.
    EXPECT_EQ(filled.entry(0xFF7), 0xFF8);
    EXPECT_EQ(filled.entry(5096), 0xFFFF);
    EXPECT_EQ(filled.clusterChain(first).size(), 5095u);
    // Starting mid-chain at 0xFF0 runs through to 5096, which gives 5096 − 4080 + 1 = 1017
    // clusters.
    EXPECT_EQ(filled.checkedChain(0xFF0, "A").size(), 5096u - 0xFF0 + 1);
}

TEST(FatTable, WideChainsEndAtWideMarks)
{
    struct Case
    {
        const char *what;
        std::uint16_t value; // of cluster 2
        Chain expected;
        const char *damage; // nullptr when the checked chain is the same
    };
    const Case cases[] = {
        {"end marker 0xFFF8", 0xFFF8, {2}, nullptr},
        {"bad-cluster mark", 0xFFF7, {2}, "the chain runs into cluster 2, marked bad"},
        {"reserved 0xFFF0", 0xFFF0, {2}, "cluster 2 links to 0xFFF0, outside 2-5096"},
        {"past the volume", 0x5000, {2}, "cluster 2 links to 0x5000, outside 2-5096"},
    };
    // The same 2-5096 range as above. Each case rewrites only cluster 2's link on a fresh table.
    const BootSector wide = bootWith(20, 5150);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FatTable fat(freshTable(wide), wide);
        fat.setEntry(c.value, 2);
        EXPECT_EQ(fat.clusterChain(2), c.expected);
        if (!c.damage) {
            EXPECT_EQ(fat.checkedChain(2, "A.PRG"), c.expected);
            continue;
        }
        try {
            fat.checkedChain(2, "A.PRG");
            ADD_FAILURE() << "damage not found";
        } catch (const GEMDOSError &e) {
            EXPECT_NE(e.description().find(c.damage), std::string::npos) << e.description();
        }
    }
}

TEST(FatTable, CorruptBootSectorsGiveNoClusters)
{
    struct Case
    {
        const char *what;
        BootSector boot;
    };
    // Data would start at 1 + 18 + 14 = 33, past the 20 total sectors.
    BootSector negative = bootWith(9, 20); // fewer sectors than the system area
    // With zero FAT sectors, freshTable returns an empty buffer and skips the reserved-entry
    // bytes.
    BootSector noFAT = bootWith(0, 2880);
    BootSector noClusterSize = bootWith(9, 2880);
    noClusterSize.sectorsPerCluster = 0;
    const Case cases[] = {
        {"total below first data sector", negative},
        {"no FAT sectors", noFAT},
        {"zero sectors per cluster", noClusterSize},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FatTable fat(freshTable(c.boot), c.boot);
        // Every corrupt layout must give zero free clusters and refuse allocation without dividing
        // by zero or writing.
        EXPECT_EQ(fat.freeClusterCount(), 0);
        expectDiskFullAndUnchanged(fat, 1);
    }
}
