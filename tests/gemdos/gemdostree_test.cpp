/*
 * Exercises findByName, deleteTree, moveEntry and moveDirectoryContents on freshly formatted
 * ds_dd_9 disk images. Most tests start from treeDisk, which builds a small folder tree and clears
 * the image's write log, so later checks see only the operation under test. Results are checked
 * through directory listings, recursive snapshots of paths and contents, free space, the image's
 * logged sector writes, and a lost-cluster and FAT-copy check. Damaged disks are made by patching
 * raw directory sectors or FAT entries and remounting. Operations on them must then throw
 * GEMDOSError and leave every byte of the image unchanged.
 */
#include "gemdos/gemdoserror.h"
#include "gemdos/gemdostree.h"
#include "gemdos/sharedclusters.h"
#include "gemdos/volumecheck.h"
#include "support/sampleimages.h"
#include "support/testdisk.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <tuple>

namespace {

using gemdostree::deleteTree;
using gemdostree::findByName;
using gemdostree::moveDirectoryContents;
using gemdostree::moveEntry;

// Looks the name up in a fresh listing of the folder whose start cluster is given, with 0 for the
// root as the calls below use it. A missing name throws a plain runtime_error, so a test step
// fails loudly instead of dereferencing an empty optional.
GEMDOSEntry named(const GEMDOSFilesystem &fs, std::uint16_t directory, std::string_view name)
{
    const auto found = findByName(fs.list(directory), name);
    if (!found)
        throw std::runtime_error("missing " + std::string(name));
    return *found;
}

// Paths below a folder with their contents ("<DIR>" for folders).
std::map<std::string, Bytes> snapshot(const GEMDOSFilesystem &fs, std::uint16_t cluster,
                                      const std::string &prefix = "")
{
    // Recursing with the prefix extended by a backslash keeps keys unique across levels. For TREE
    // the keys are FILE1.TXT, SUB, SUB\FILE2.TXT, SUB\DEEP, SUB\DEEP\FILE3.TXT and EMPTY, so merge
    // takes every nested key.
    std::map<std::string, Bytes> result;
    for (const GEMDOSEntry &entry : fs.list(cluster)) {
        const std::string path = prefix + entry.displayName();
        if (entry.isDirectory()) {
            result[path] = {};
            result.merge(snapshot(fs, entry.startCluster, path + "\\"));
        } else {
            result[path] = fs.readFile(entry);
        }
    }
    return result;
}

// Root: TREE (FILE1, SUB (FILE2, DEEP (FILE3)), EMPTY), OTHER (empty folder), TOP.TXT.
struct TreeDisk
{
    // The disk owns the image and the mounted filesystem, and remount replaces the filesystem. The
    // entry fields hold the folders as created; tests pass their startCluster wherever a folder is
    // named.
    TestDisk disk;
    GEMDOSEntry tree;
    GEMDOSEntry sub;
    GEMDOSEntry deep;
    GEMDOSEntry other;
};

TreeDisk treeDisk()
{
    // The four entries start empty and are filled as the folders are created. With 1024-byte
    // clusters, FILE1.TXT (3000 bytes) takes 3 clusters and FILE3.TXT (2048 bytes) takes 2.
    TreeDisk t{formattedDisk(DiskFormat::ds_dd_9), {}, {}, {}, {}};
    GEMDOSFilesystem &fs = *t.disk.fs;
    t.tree = fs.createDirectory("TREE", 0);
    fs.writeFile("FILE1.TXT", patternBytes(3000, 1), t.tree.startCluster);
    t.sub = fs.createDirectory("SUB", t.tree.startCluster);
    fs.writeFile("FILE2.TXT", patternBytes(100, 2), t.sub.startCluster);
    t.deep = fs.createDirectory("DEEP", t.sub.startCluster);
    fs.writeFile("FILE3.TXT", patternBytes(2048, 3), t.deep.startCluster);
    fs.createDirectory("EMPTY", t.tree.startCluster);
    t.other = fs.createDirectory("OTHER", 0);
    fs.writeFile("TOP.TXT", patternBytes(10, 4), 0);
    // Clearing the log means writes() later reports only sectors written by the operation under
    // test, not by this setup.
    t.disk.image->clearLog();
    return t;
}

void expectNoLostClusters(const TestDisk &disk)
{
    // Besides finding no unreachable allocated clusters, the stored FAT copy 1 must match the
    // filesystem's in-memory FAT byte for byte. That shows a change reached the second copy too.
    EXPECT_TRUE(lostClusters(*disk.fs).empty());
    const BootSector &b = disk.fs->bootSector();
    EXPECT_EQ(storedFATCopy(*disk.image, b, 1), disk.fs->fat().rawData());
}

TEST(GEMDOSTree, FindByNameIgnoresCase)
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    disk.fs->writeFile("README.TXT", {}, 0);
    disk.fs->writeFile("über.prg", {}, 0);
    disk.fs->createDirectory("Games", 0);
    // The listing is taken once, so each query runs against the same entries. The cases show that
    // stored names come back upper-cased, including the non-ASCII Ü. A query without the extension
    // finds nothing, and an empty query matches no entry.
    const auto entries = disk.fs->listRootDirectory();
    const struct
    {
        const char *query;
        const char *found;
    } cases[] = {{"readme.txt", "README.TXT"},
                 {"README.TXT", "README.TXT"},
                 {"ÜBER.PRG", "ÜBER.PRG"},
                 {"Über.Prg", "ÜBER.PRG"},
                 {"games", "GAMES"},
                 {"readme", nullptr},
                 {"", nullptr}};
    for (const auto &c : cases) {
        const auto found = findByName(entries, c.query);
        if (c.found) {
            ASSERT_TRUE(found) << c.query;
            EXPECT_EQ(found->displayName(), c.found);
        } else {
            EXPECT_FALSE(found) << c.query;
        }
    }
}

TEST(GEMDOSTree, DeleteTreeRemovesEverythingInside)
{
    TreeDisk t = treeDisk();
    GEMDOSFilesystem &fs = *t.disk.fs;
    const std::int64_t free = fs.freeSpace();
    deleteTree(fs, t.tree);
    // TREE, FILE1 (3), SUB, FILE2, DEEP, FILE3 (2), EMPTY: 10 clusters.
    EXPECT_EQ(fs.freeSpace(), free + 10 * 1024);
    // Only OTHER and TOP.TXT remain, and OTHER is still listed first.
    const auto root = fs.listRootDirectory();
    ASSERT_EQ(root.size(), 2u);
    EXPECT_EQ(root[0].displayName(), "OTHER");
    expectNoLostClusters(t.disk);

    // On a plain file, deleteTree behaves as an ordinary delete and frees its one cluster.
    deleteTree(fs, named(fs, 0, "TOP.TXT"));
    EXPECT_EQ(fs.listRootDirectory().size(), 1u);
    expectNoLostClusters(t.disk);
}

// The data sectors of ds_dd_9 start at 18; a move writes none of them, and no FAT sector
// unless the target folder grows.
constexpr std::int64_t kDataSector = 18;

// Sectors 0 to 10 sit before the root directory, which starts at sector 11 (where putEntry writes
// below): the boot sector and the FATs. Any write there fails the check. Root sectors 11 to 17 are
// always allowed, and data sectors only when listed. For example, writes {11, 24} with
// folderSectors {24} pass, and writes {5} fail.
bool writesOnlyDirectoriesOf(const TestDisk &disk, std::set<std::int64_t> folderSectors)
{
    for (std::int64_t sector : disk.image->writes()) {
        if (sector < 11 || (sector >= kDataSector && !folderSectors.contains(sector)))
            return false;
    }
    return true;
}

std::int64_t firstSector(std::uint16_t cluster)
{
    // Each cluster spans two sectors, and cluster 2 is the first data cluster. Cluster 5 therefore
    // starts at 18 + (5 - 2) * 2 = 24.
    return kDataSector + (cluster - 2) * 2;
}

TEST(GEMDOSTree, MovingAFileRelinksItsEntry)
{
    TreeDisk t = treeDisk();
    GEMDOSFilesystem &fs = *t.disk.fs;
    const GEMDOSEntry file = named(fs, t.tree.startCluster, "FILE1.TXT");
    const std::int64_t free = fs.freeSpace();
    // The move rewrites directory entries only. The data chain, size, attributes and timestamps
    // carry over, and no clusters are allocated or freed. TREE and OTHER each fit in one cluster,
    // so their first sectors are the only data sectors that may change.
    moveEntry(fs, file, t.other.startCluster);
    EXPECT_FALSE(findByName(fs.list(t.tree.startCluster), "FILE1.TXT"));
    const GEMDOSEntry moved = named(fs, t.other.startCluster, "FILE1.TXT");
    EXPECT_EQ(moved.startCluster, file.startCluster);
    EXPECT_EQ(moved.fileSize, file.fileSize);
    EXPECT_EQ(moved.attributes, file.attributes);
    EXPECT_EQ(std::tie(moved.fatDate, moved.fatTime), std::tie(file.fatDate, file.fatTime));
    EXPECT_EQ(fs.readFile(moved), patternBytes(3000, 1));
    EXPECT_EQ(fs.freeSpace(), free);
    EXPECT_TRUE(writesOnlyDirectoriesOf(
        t.disk, {firstSector(t.tree.startCluster), firstSector(t.other.startCluster)}));
    // The new entry is written before the old one goes.
    EXPECT_EQ(t.disk.image->writes().front(), firstSector(t.other.startCluster));
    expectNoLostClusters(t.disk);

    // An empty file has cluster 0, like the root it moves into.
    fs.writeFile("NOTHING", {}, t.sub.startCluster);
    // Target 0 here means the root, while the moved entry's own start cluster is also 0, being
    // empty. The move must not confuse the two.
    moveEntry(fs, named(fs, t.sub.startCluster, "NOTHING"), 0);
    EXPECT_TRUE(findByName(fs.listRootDirectory(), "NOTHING"));
    EXPECT_FALSE(findByName(fs.list(t.sub.startCluster), "NOTHING"));
}

TEST(GEMDOSTree, MovingAFolderRelinksItAndItsParentLink)
{
    TreeDisk t = treeDisk();
    GEMDOSFilesystem &fs = *t.disk.fs;
    const auto before = snapshot(fs, t.tree.startCluster);
    const std::int64_t free = fs.freeSpace();
    // SUB leaves TREE first, so both folders end up side by side in OTHER, and each needs its ".."
    // link rewritten.
    moveEntry(fs, t.sub, t.other.startCluster);
    moveEntry(fs, t.tree, t.other.startCluster);
    EXPECT_FALSE(findByName(fs.listRootDirectory(), "TREE"));
    const GEMDOSEntry moved = named(fs, t.other.startCluster, "TREE");
    EXPECT_EQ(moved.startCluster, t.tree.startCluster);
    EXPECT_EQ(named(fs, t.other.startCluster, "SUB").startCluster, t.sub.startCluster);
    EXPECT_EQ(fs.freeSpace(), free);
    // Remounting makes the checks below read what reached the disk rather than anything held in
    // memory.
    t.disk.remount();
    for (const auto &[folder, parent] : {std::pair{t.tree, t.other}, std::pair{t.sub, t.other}}) {
        const Bytes first = t.disk.image->readSector(firstSector(folder.startCluster));
        // Offset 32 + 26 is the start-cluster field of the second 32-byte entry in the folder, its
        // ".." entry. It must now name OTHER.
        EXPECT_EQ(readUInt16LE(first, 32 + 26), parent.startCluster) << folder.displayName();
    }
    moveEntry(*t.disk.fs, named(*t.disk.fs, t.other.startCluster, "SUB"), t.tree.startCluster);
    // Moving SUB back must restore every path and every byte of file content exactly as before the
    // moves.
    EXPECT_EQ(snapshot(*t.disk.fs, t.tree.startCluster), before);
    expectNoLostClusters(t.disk);

    // All of TREE's children go to the root, leaving TREE empty. SUB's ".." must then hold 0, the
    // root.
    moveDirectoryContents(*t.disk.fs, moved.startCluster, 0);
    EXPECT_TRUE(t.disk.fs->listDirectory(moved.startCluster).empty());
    EXPECT_EQ(snapshot(*t.disk.fs, 0).count("SUB\\DEEP\\FILE3.TXT"), 1u);
    const Bytes sub = t.disk.image->readSector(firstSector(t.sub.startCluster));
    EXPECT_EQ(readUInt16LE(sub, 32 + 26), 0);
    expectNoLostClusters(t.disk);
}

TEST(GEMDOSTree, MovesNeedNoFreeClusterUnlessTheTargetGrows)
{
    TreeDisk t = treeDisk();
    GEMDOSFilesystem &fs = *t.disk.fs;
    // The filler file takes every free byte, so any move that needs a new cluster must fail.
    fs.writeFile("FILLER", Bytes(std::size_t(fs.freeSpace()), 9), 0);
    ASSERT_EQ(fs.freeSpace(), 0);
    // Neither move needs a free cluster: OTHER still has room, and the moved data keeps its chain.
    moveEntry(fs, t.sub, t.other.startCluster);
    moveEntry(fs, named(fs, 0, "TOP.TXT"), t.other.startCluster);
    EXPECT_EQ(named(fs, t.other.startCluster, "TOP.TXT").fileSize, 10u);
    expectNoLostClusters(t.disk);

    // OTHER holds ".", "..", SUB, TOP.TXT: 28 more fill its cluster, then it must grow.
    for (int i = 0; i < 28; ++i)
        fs.writeFile("E" + std::to_string(i), {}, t.other.startCluster);
    // Taking the whole image here lets the test show that the failed move wrote nothing at all,
    // not even the new entry.
    const Bytes before = t.disk.image->rawData();
    const GEMDOSEntry file1 = named(fs, t.tree.startCluster, "FILE1.TXT");
    try {
        // OTHER's single cluster now holds 32 entries of 32 bytes. A further entry needs a second
        // cluster, and none is free.
        moveEntry(fs, file1, t.other.startCluster);
        ADD_FAILURE() << "moved into a full folder on a full disk";
    } catch (const GEMDOSError &e) {
        EXPECT_EQ(e.description(), "Disk is full while writing 'FILE1.TXT'");
    }
    EXPECT_EQ(t.disk.image->rawData(), before);
    // FILE1.TXT is still in TREE with its original chain.
    EXPECT_EQ(named(fs, t.tree.startCluster, "FILE1.TXT").startCluster, file1.startCluster);
}

TEST(GEMDOSTree, MovesThatCannotWorkChangeNothing)
{
    struct Case
    {
        const char *what;
        std::function<void(TreeDisk &)> move;
        std::optional<GEMDOSError::Kind> error;
    };
    // Moving onto itself is accepted without error, and so is moving contents onto themselves.
    // Moving into any descendant raises moveIntoItself, and a name already in the target raises
    // fileAlreadyExists. Every case runs on a fresh tree and must log no writes, so these checks
    // happen before anything is written.
    const Case cases[] = {
        {"folder onto itself",
         [](TreeDisk &t) { moveEntry(*t.disk.fs, t.tree, t.tree.startCluster); },
         {}},
        {"contents onto themselves",
         [](TreeDisk &t) {
             moveDirectoryContents(*t.disk.fs, t.tree.startCluster, t.tree.startCluster);
         },
         {}},
        {"folder into its child",
         [](TreeDisk &t) { moveEntry(*t.disk.fs, t.tree, t.sub.startCluster); },
         GEMDOSError::Kind::moveIntoItself},
        {"folder into its grandchild",
         [](TreeDisk &t) { moveEntry(*t.disk.fs, t.tree, t.deep.startCluster); },
         GEMDOSError::Kind::moveIntoItself},
        {"contents into a folder inside them",
         [](TreeDisk &t) {
             moveDirectoryContents(*t.disk.fs, t.tree.startCluster, t.deep.startCluster);
         },
         GEMDOSError::Kind::moveIntoItself},
        {"folder where it already is",
         [](TreeDisk &t) { moveEntry(*t.disk.fs, t.sub, t.tree.startCluster); },
         GEMDOSError::Kind::fileAlreadyExists},
        {"file onto a file of the same name",
         [](TreeDisk &t) {
             t.disk.fs->writeFile("TOP.TXT", patternBytes(50, 5), t.other.startCluster);
             // The log is cleared after the setup write, so only the refused move's writes are
             // checked.
             t.disk.image->clearLog();
             moveEntry(*t.disk.fs, named(*t.disk.fs, 0, "TOP.TXT"), t.other.startCluster);
         },
         GEMDOSError::Kind::fileAlreadyExists},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TreeDisk t = treeDisk();
        try {
            c.move(t);
            EXPECT_FALSE(c.error);
        } catch (const GEMDOSError &e) {
            ASSERT_TRUE(c.error) << e.description();
            EXPECT_EQ(e.kind(), *c.error);
        }
        EXPECT_TRUE(t.disk.image->writes().empty());
    }
    TreeDisk t = treeDisk();
    try {
        moveEntry(*t.disk.fs, t.tree, t.sub.startCluster);
    } catch (const GEMDOSError &e) {
        EXPECT_EQ(e.description(), "Cannot move a folder into itself: TREE");
    }
}

// Points a folder's entry at another cluster, as a damaged disk might.
void pointFolderAt(TestDisk &disk, const GEMDOSEntry &folder, std::uint16_t cluster)
{
    // Byte 26 of a 32-byte directory entry holds its start cluster, here overwritten in place.
    Bytes sector = disk.image->readSector(folder.directorySector);
    writeUInt16LE(sector, cluster, std::size_t(folder.directoryOffset) + 26);
    disk.image->writeSector(folder.directorySector, sector);
    // The remount makes the filesystem read the patched entry. Clearing the log keeps the damage
    // itself out of the later no-writes check.
    disk.remount();
    disk.image->clearLog();
}

TEST(GEMDOSTree, WalksStopAtFoldersAlreadyOnThePath)
{
    struct Case
    {
        const char *what;
        std::function<void(TreeDisk &)> damage;
        const char *message;
    };
    // EMPTY pointed at DEEP's cluster creates no cycle but reaches the same folder twice. It is
    // reported as sharing rather than as pointing back.
    const Case cases[] = {
        {"folder pointing at its parent",
         [](TreeDisk &t) { pointFolderAt(t.disk, t.sub, t.tree.startCluster); },
         "Corrupt filesystem: the folder TREE\\SUB points back to a folder that contains it"},
        {"folder pointing at its grandparent",
         [](TreeDisk &t) { pointFolderAt(t.disk, t.deep, t.tree.startCluster); },
         "Corrupt filesystem: the folder TREE\\SUB\\DEEP points back to a folder that "
         "contains it"},
        {"two folders sharing a cluster",
         [](TreeDisk &t) {
             const GEMDOSEntry empty = named(*t.disk.fs, t.tree.startCluster, "EMPTY");
             pointFolderAt(t.disk, empty, t.deep.startCluster);
         },
         "Corrupt filesystem: the folder TREE\\EMPTY shares its clusters with another folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each of the three operations walks the whole TREE. Each must spot the damage and throw
        // before logging a single write.
        const std::function<void(TreeDisk &)> walks[] = {
            [](TreeDisk &t) { deleteTree(*t.disk.fs, t.tree); },
            [](TreeDisk &t) { moveEntry(*t.disk.fs, t.tree, t.other.startCluster); },
            [](TreeDisk &t) {
                moveDirectoryContents(*t.disk.fs, t.tree.startCluster, t.other.startCluster);
            },
        };
        for (const auto &walk : walks) {
            TreeDisk t = treeDisk();
            c.damage(t);
            try {
                walk(t);
                ADD_FAILURE() << "walked a damaged tree";
            } catch (const GEMDOSError &e) {
                EXPECT_EQ(e.kind(), GEMDOSError::Kind::corruptFilesystem);
                const std::string expected = c.message;
                // Moving the contents alone names the path below the moved folder.
                const std::string shortened = "Corrupt filesystem: the folder " +
                                              expected.substr(expected.find("TREE\\") + 5);
                EXPECT_TRUE(e.description() == expected || e.description() == shortened)
                    << e.description();
            }
            EXPECT_TRUE(t.disk.image->writes().empty());
        }
    }
}

TEST(GEMDOSTree, LoopingFolderChainIsWalkedOnce)
{
    TreeDisk t = treeDisk();
    GEMDOSFilesystem &fs = *t.disk.fs;
    // Forty entries plus "." and ".." make 42 entries, beyond the 32 that one 1024-byte cluster
    // holds. SUB therefore grows to two clusters.
    for (int i = 0; i < 40; ++i)
        fs.writeFile("F" + std::to_string(i), {}, t.sub.startCluster);
    const auto chain = fs.fat().clusterChain(t.sub.startCluster);
    ASSERT_EQ(chain.size(), 2u);
    // The second cluster now links back to the first, making SUB's chain an endless loop.
    putFATEntry(*t.disk.image, fs.bootSector(), chain[1], chain[0]);
    t.disk.remount();
    // The delete must end despite the loop. The root keeps OTHER and TOP.TXT, and no cluster is
    // left allocated but unreachable.
    deleteTree(*t.disk.fs, t.tree);
    EXPECT_EQ(t.disk.fs->listRootDirectory().size(), 2u);
    expectNoLostClusters(t.disk);
}

TEST(GEMDOSTree, ClustersAnotherEntryReachesAreNeverFreed)
{
    struct Case
    {
        const char *what;
        int clusterOffset; // where the foreign root entry points, from FILE1.TXT's start
    };
    const Case cases[] = {{"same first cluster", 0}, {"into the middle", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TreeDisk t = treeDisk();
        const GEMDOSEntry file1 = named(*t.disk.fs, t.tree.startCluster, "FILE1.TXT");
        // Offset 0 shares FILE1.TXT's first cluster. Offset 1 points into the middle of its
        // three-cluster chain.
        const auto shared = std::uint16_t(file1.startCluster + c.clusterOffset);
        // Offset 96 is the fourth root slot, after TREE, OTHER and TOP.TXT. Attribute 0x20 is the
        // archive bit, and 1000 bytes fits in one cluster.
        putEntry(*t.disk.image, 11, 96, "TWIN.TXT", 0x20, shared, 1000);
        t.disk.remount();
        ASSERT_FALSE(checkVolume(*t.disk.image).empty());
        GEMDOSFilesystem &fs = *t.disk.fs;
        const Bytes before = t.disk.image->rawData();
        // Each removal would free a cluster that TWIN.TXT or FILE1.TXT still reaches. Deleting
        // either file, deleting TREE, and shrinking FILE1 by replacement must all be refused. They
        // run one after another on the same disk, which works because each failure must leave the
        // image untouched.
        const std::function<void()> removals[] = {
            [&] { deleteTree(fs, named(fs, t.tree.startCluster, "FILE1.TXT")); },
            [&] { deleteTree(fs, named(fs, 0, "TREE")); },
            [&] { deleteTree(fs, named(fs, 0, "TWIN.TXT")); },
            [&] { fs.replaceFile(named(fs, t.tree.startCluster, "FILE1.TXT"), Bytes(10, 1)); },
        };
        for (const auto &remove : removals) {
            try {
                remove();
                ADD_FAILURE() << "freed a shared cluster";
            } catch (const GEMDOSError &e) {
                EXPECT_EQ(e.kind(), GEMDOSError::Kind::corruptFilesystem);
                EXPECT_NE(e.description().find(" uses cluster " + std::to_string(shared) +
                                               ", which another entry uses too"),
                          std::string::npos)
                    << e.description();
            }
            EXPECT_EQ(t.disk.image->rawData(), before);
        }
        // Unshared entries still go, and a move frees nothing.
        deleteTree(fs, named(fs, 0, "TOP.TXT"));
        // Moving FILE1.TXT frees no cluster, so the shared cluster does not block it, and its
        // contents still read back intact.
        moveEntry(fs, named(fs, t.tree.startCluster, "FILE1.TXT"), 0);
        EXPECT_EQ(fs.readFile(named(fs, 0, "FILE1.TXT")), patternBytes(3000, 1));
    }
}

// The users of each cluster are counted once for a batch of replacements and kept up to date
// through them; whatever happens in between, the count is what a fresh walk finds, and a
// cross-link stays refused.
TEST(GEMDOSTree, TheKeptCountOfClusterUsersIsWhatAFreshWalkFinds)
{
    TreeDisk t = treeDisk();
    const GEMDOSEntry file1 = named(*t.disk.fs, t.tree.startCluster, "FILE1.TXT");
    // TWIN.TXT shares FILE1.TXT's first cluster, a cross-link that stays in place through every
    // step.
    putEntry(*t.disk.image, 11, 96, "TWIN.TXT", 0x20, file1.startCluster, 1000);
    t.disk.remount();
    GEMDOSFilesystem &fs = *t.disk.fs;
    const std::function<void()> steps[] = {
        [&] { fs.replaceFile(named(fs, 0, "TOP.TXT"), patternBytes(5000, 5)); },
        [&] { fs.replaceFile(named(fs, 0, "TOP.TXT"), {}); },
        [&] { fs.writeFile("NEW.TXT", patternBytes(3000, 6), t.other.startCluster); },
        [&] { fs.replaceFile(named(fs, t.other.startCluster, "NEW.TXT"), patternBytes(10, 7)); },
        [&] { deleteTree(fs, named(fs, t.tree.startCluster, "SUB")); },
        [&] { fs.replaceFile(named(fs, 0, "TOP.TXT"), patternBytes(1500, 8)); },
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i]();
        // After each step that grows, shrinks, creates or deletes, the count the filesystem keeps
        // must equal a full recount. Replacing TWIN.TXT must still be refused because its cluster
        // is shared.
        EXPECT_EQ(fs.clusterUsers(), countClusterUsers(fs));
        EXPECT_THROW(fs.replaceFile(named(fs, 0, "TWIN.TXT"), Bytes(10, 1)), GEMDOSError);
    }
}

TEST(GEMDOSTree, DamagedChainsAreNeitherDeletedNorMoved)
{
    // FILE3.TXT lies deepest, so a removal that looked only as it went would already have
    // removed FILE1.TXT and FILE2.TXT.
    TreeDisk t = treeDisk();
    const GEMDOSEntry file3 = named(*t.disk.fs, t.deep.startCluster, "FILE3.TXT");
    // FILE3.TXT's first cluster now links to 0xFF3, outside the disk's valid range 2-712 that the
    // message reports.
    putFATEntry(*t.disk.image, t.disk.fs->bootSector(), file3.startCluster, 0xFF3);
    t.disk.remount();
    GEMDOSFilesystem &fs = *t.disk.fs;
    const Bytes before = t.disk.image->rawData();
    const std::function<void()> changes[] = {
        [&] { deleteTree(fs, file3); },
        [&] { deleteTree(fs, t.tree); },
        [&] { moveEntry(fs, file3, 0); },
    };
    // Deleting FILE3.TXT, deleting all of TREE, and moving FILE3.TXT all follow the broken chain.
    // Each must report it and leave the image byte-identical.
    for (const auto &change : changes) {
        try {
            change();
            ADD_FAILURE() << "followed a reserved link";
        } catch (const GEMDOSError &e) {
            EXPECT_EQ(e.description(), "Corrupt filesystem: FILE3.TXT: cluster " +
                                           std::to_string(file3.startCluster) +
                                           " links to 0xFF3, outside 2-712");
        }
        EXPECT_EQ(t.disk.image->rawData(), before);
    }
}

} // namespace
