/*
 * Builds test volumes that several interop suites share and judge in their own way. Some are made
 * by the core itself: each target geometry is formatted, then taken through stages (fresh,
 * populated, full root, no free cluster) that a caller's check sees in turn. Others come from a
 * volume left after writes refused for want of space, or from a seeded run of random edits checked
 * after every step. Peer volumes are made with mkfs.fat and mtools, and the bytes each file was
 * given are recorded for comparison. The helpers in the anonymous namespace must run in order:
 * fillDisk and volumeAfterFailedWrites look up folders that populate created.
 */
#include "volumescenarios.h"

#include "gemdos/gemdoserror.h"
#include "gemdos/gemdostree.h"
#include "gemdos/volumecheck.h"
#include "mtools.h"
#include "support/externalprogram.h"
#include "support/sampleimages.h"
#include "support/testfiles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;

namespace {

// Files of many sizes, nested folders, a folder of several clusters, a fragmented file,
// renamed, deleted and moved entries.
void populate(GEMDOSFilesystem &fs)
{
    // Sizes are tied to the cluster size so files land on and just past a cluster boundary. With
    // 1024-byte clusters, EXACT.BIN takes one cluster and OVER.BIN takes two.
    const std::size_t bytesPerCluster = std::size_t(fs.bootSector().bytesPerCluster());
    fs.writeFile("EMPTY.TXT", {}, 0);
    fs.writeFile("ONE.BIN", patternBytes(1, 1), 0);
    fs.writeFile("EXACT.BIN", patternBytes(bytesPerCluster, 2), 0);
    fs.writeFile("OVER.BIN", patternBytes(bytesPerCluster + 1, 3), 0);
    const auto a = fs.writeFile("A.DAT", patternBytes(3 * bytesPerCluster, 4), 0);
    const auto b = fs.writeFile("B.DAT", patternBytes(2 * bytesPerCluster, 5), 0);
    fs.writeFile("C.DAT", patternBytes(bytesPerCluster, 6), 0);
    // Deleting B.DAT after C.DAT was written frees two clusters among used ones. FRAGMENT.DAT
    // needs six (five full clusters plus 7 bytes), more than that gap holds.
    fs.deleteEntry(b);
    fs.writeFile("FRAGMENT.DAT", patternBytes(5 * bytesPerCluster + 7, 7), 0);
    fs.rename(a, "renamed.dat", 0);

    const auto games = fs.createDirectory("games", 0);
    const auto level1 = fs.createDirectory("level1", games.startCluster);
    const auto level2 = fs.createDirectory("level2", level1.startCluster);
    fs.writeFile("deep.txt", patternBytes(700, 8), level2.startCluster);
    fs.createDirectory("emptydir", level1.startCluster);
    // Forty files plus level1 give games 41 entries, more than the 32 slots per cluster assumed in
    // volumeAfterFailedWrites, so the folder spans clusters. Sizes run from 0 to 1443 bytes (39 *
    // 37).
    for (int i = 0; i < 40; ++i)
        fs.writeFile("F" + std::to_string(i) + ".PRG", patternBytes(std::size_t(i) * 37, 9 + i),
                     games.startCluster);

    const auto doomed = fs.createDirectory("doomed", 0);
    fs.writeFile("x.txt", patternBytes(5000, 60), doomed.startCluster);
    fs.createDirectory("inner", doomed.startCluster);
    // The tree goes with its file and subfolder, leaving deleted entries and freed clusters
    // behind.
    gemdostree::deleteTree(fs, doomed);

    const auto box = fs.createDirectory("box", 0);
    // Only level1's entry moves; level2, deep.txt and emptydir stay under its start cluster and so
    // come along into box.
    gemdostree::moveEntry(fs, level1, box.startCluster);
    gemdostree::moveEntry(fs, *gemdostree::findByName(fs.listRootDirectory(), "C.DAT"),
                          box.startCluster);
}

void fillDisk(GEMDOSFilesystem &fs)
{
    // Needs the box folder that populate made; the dereference assumes it was found.
    const auto box = *gemdostree::findByName(fs.listRootDirectory(), "BOX");
    // One file of exactly freeSpace bytes takes every free cluster, which the next line confirms.
    fs.writeFile("REST.BIN", patternBytes(std::size_t(fs.freeSpace()), 99), box.startCluster);
    EXPECT_EQ(fs.freeSpace(), 0);
}

// A subfolder is made first, then files are written into the root until one is refused. Sizes
// cycle 0, 300, 600, 900, 1200 bytes. The loop's only exit is the exception, and only
// directoryFull is accepted as its cause.
void fillRoot(GEMDOSFilesystem &fs)
{
    fs.createDirectory("ROOTDIR", 0);
    try {
        for (int i = 0;; ++i)
            fs.writeFile("R" + std::to_string(i), patternBytes(std::size_t(i % 5) * 300, i), 0);
    } catch (const GEMDOSError &e) {
        EXPECT_EQ(e.kind(), GEMDOSError::Kind::directoryFull);
    }
}

// One edit picked by the generator: anything may be refused, nothing may leave damage behind.
void randomEdit(GEMDOSFilesystem &fs, std::mt19937 &random)
{
    // The root (cluster 0) is always a candidate target, so folders is never empty and pick never
    // divides by zero there.
    std::vector<TreeItem> tree = walkTree(fs);
    std::vector<std::uint16_t> folders{0};
    for (const TreeItem &item : tree)
        if (item.entry.isDirectory())
            folders.push_back(item.entry.startCluster);
    const auto pick = [&](std::size_t count) { return std::size_t(random() % count); };
    const std::uint16_t folder = folders[pick(folders.size())];
    // With only 60 numbers, with or without .DAT, names often repeat, so some writes and renames
    // get refused for a taken name.
    const std::string name = "N" + std::to_string(random() % 60) + (random() % 2 ? ".DAT" : "");
    // Mostly growth, so that the tree gets deep and wide enough for the removals to matter.
    const int op = int(random() % 20);
    try {
        // An empty tree forces a write, so tree[pick(tree.size())] below never runs with a count
        // of zero.
        if (op < 8 || tree.empty()) {
            fs.writeFile(name, patternBytes(pick(9000), unsigned(random())), folder);
        } else if (op < 12) {
            fs.createDirectory(name, folder);
        } else if (op < 14) {
            gemdostree::deleteTree(fs, tree[pick(tree.size())].entry);
        } else if (op < 17) {
            const TreeItem &item = tree[pick(tree.size())];
            // A rename needs the folder that holds the item, which walkTree records as
            // directoryCluster.
            fs.rename(item.entry, name, item.directoryCluster);
        } else {
            gemdostree::moveEntry(fs, tree[pick(tree.size())].entry, folder);
        }
    } catch (const GEMDOSError &) {
        // A full disk or directory, a name already taken: refusals are fine.
    }
}

} // namespace

std::span<const VolumeTarget> volumeTargets()
{
    // Static storage keeps the returned span valid after the call. An empty preset means the
    // explicit geometry is formatted instead.
    static const VolumeTarget targets[] = {
        {"ss_dd_9", DiskFormat::ss_dd_9, {}},   {"ds_dd_9", DiskFormat::ds_dd_9, {}},
        {"ds_dd_10", DiskFormat::ds_dd_10, {}}, {"ds_dd_11", DiskFormat::ds_dd_11, {}},
        {"ds_hd_18", DiskFormat::ds_hd_18, {}}, {"custom 82x2x10", {}, {82, 2, 10, 512}},
        {"custom 80x1x9", {}, {80, 1, 9, 512}}, {"custom 80x2x17", {}, {80, 2, 17, 512}},
    };
    return targets;
}

void saveRaw(const DiskImage &image, const fs::path &file)
{
    writeFileBytes(file, image.rawData());
}

TestDisk loadRaw(const fs::path &file)
{
    Bytes data = readFileBytes(file);
    // The image is mounted as one long run of 512-byte sectors, so any file size fits. Bytes
    // beyond the last whole sector are not counted.
    const auto sectors = std::int64_t(data.size() / 512);
    auto image = std::make_shared<TestDiskImage>(DiskGeometry{sectors, 1, 1, 512}, data);
    TestDisk disk{image, nullptr};
    // The disk starts with no filesystem; remount reads it from the image.
    disk.remount();
    return disk;
}

void forEachStage(const VolumeTarget &target, std::string_view label,
                  const std::function<void(const TestDisk &)> &check)
{
    // Every stage works on this same disk, so each later stage also holds everything from the ones
    // before.
    TestDisk disk = target.preset ? formattedDisk(*target.preset, label)
                                  : formattedDisk(target.geometry, label);
    check(disk);
    populate(*disk.fs);
    check(disk);
    fillRoot(*disk.fs);
    check(disk);
    fillDisk(*disk.fs);
    check(disk);
}

TestDisk volumeAfterFailedWrites()
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    populate(*disk.fs);
    const auto games = *gemdostree::findByName(disk.fs->listRootDirectory(), "GAMES");
    // Fill the folder's last cluster, then leave one free cluster: the next file's data fits,
    // the folder's growth does not.
    const std::size_t slots = disk.fs->fat().clusterChain(games.startCluster).size() * 32 - 2;
    for (std::size_t n = disk.fs->listDirectory(games.startCluster).size(); n < slots; ++n)
        disk.fs->writeFile("Q" + std::to_string(n), {}, games.startCluster);
    // Everything but 1024 bytes is taken, which the existing comment counts as one free cluster.
    disk.fs->writeFile("FILL", patternBytes(std::size_t(disk.fs->freeSpace() - 1024), 3), 0);
    // LAST's 1000 bytes would fit the free cluster, but its entry needs a new folder cluster too,
    // so the write is refused. The same holds for LASTDIR.
    EXPECT_THROW(disk.fs->writeFile("LAST", patternBytes(1000, 4), games.startCluster),
                 GEMDOSError);
    EXPECT_THROW(disk.fs->createDirectory("LASTDIR", games.startCluster), GEMDOSError);
    // AFTER needs the free cluster, so it only succeeds if the two refused writes left that
    // cluster free.
    disk.fs->writeFile("AFTER", patternBytes(1000, 5), 0);
    return disk;
}

TestDisk randomlyEditedVolume(DiskFormat format, unsigned seed)
{
    TestDisk disk = formattedDisk(format);
    std::mt19937 random(seed);
    for (int step = 0; step < 120; ++step) {
        randomEdit(*disk.fs, random);
        // checkVolume returns the problems it finds; the run stops at the first step that leaves
        // any.
        if (!checkVolume(*disk.image).empty()) {
            ADD_FAILURE() << "the volume is damaged after step " << step;
            break;
        }
    }
    // The sequence must have built something worth checking.
    EXPECT_GT(walkTree(*disk.fs).size(), 10u);
    // The disk is remounted so its filesystem is read back from the image before it is returned.
    disk.remount();
    return disk;
}

std::span<const int> peerVolumeSizes()
{
    // Static storage keeps the returned span valid.
    static const int sizes[] = {360, 720, 800, 880, 1440};
    return sizes;
}

PeerVolume makePeerVolume(int kilobytes, const fs::path &folder)
{
    PeerVolume volume{folder / "peer.st", {}};
    const std::string file = volume.file.string();
    // mkfs.fat -C creates the image file and fails if it already exists, so a leftover from an
    // earlier run is removed first.
    fs::remove(file);
    const ProgramRun made = runProgram(
        {*findProgram("mkfs.fat"), "-A", "-F", "12", "-C", file, std::to_string(kilobytes)});
    EXPECT_EQ(made.status, 0) << made.output;
    // Each mtools call must succeed. On failure, the tool's name and its output are reported.
    const auto peer = [&](std::vector<std::string> argv) {
        const ProgramRun result = runMtools(argv);
        EXPECT_EQ(result.status, 0) << argv.front() << "\n" << result.output;
    };
    // Parents are listed before children, so DIR1 exists when DIR1/DIR2 is made.
    peer({"mmd", "-i", file, "::DIR1", "::DIR1/DIR2", "::EMPTYDIR"});
    const std::pair<const char *, std::size_t> files[] = {
        {"EMPTY.TXT", 0},
        {"SMALL.TXT", 100},
        {"SECTOR.BIN", 512},
        {"DIR1/INNER.DAT", 5000},
        {"DIR1/DIR2/DEEP.PRG", 20000},
        {"BIG.DAT", 150000},
    };
    // Each file gets its own seed and its own host file, so contents differ from file to file.
    unsigned seed = 0;
    for (const auto &[name, size] : files) {
        const fs::path host = folder / ("host" + std::to_string(++seed));
        volume.files[name] = patternBytes(size, seed);
        writeFileBytes(host, volume.files[name]);
        // In mtools, the "::" prefix names a path on the image given with -i.
        peer({"mcopy", "-i", file, host, std::string("::") + name});
    }
    // Twenty more entries in DIR1 (0 to 950 bytes) make it the folder of several clusters. One
    // host file is reused, and -o makes mcopy overwrite rather than ask when a name clashes.
    for (int i = 0; i < 20; ++i) {
        const fs::path host = folder / "many";
        const std::string name = "DIR1/M" + std::to_string(i) + ".TXT";
        volume.files[name] = patternBytes(std::size_t(i) * 50, unsigned(100 + i));
        writeFileBytes(host, volume.files[name]);
        peer({"mcopy", "-o", "-i", file, host, "::" + name});
    }
    return volume;
}

void editPeerVolume(GEMDOSFilesystem &fs)
{
    // The order matters: DIR2 is moved out before DIR1 is deleted, so DIR2 and new.txt survive.
    // The forty G files grow DIR1 only so that deleteTree must empty a folder of many entries.
    const auto dir1 = *gemdostree::findByName(fs.listRootDirectory(), "DIR1");
    const auto dir2 = *gemdostree::findByName(fs.listDirectory(dir1.startCluster), "DIR2");
    fs.writeFile("new.txt", patternBytes(3333, 7), dir2.startCluster);
    fs.createDirectory("made", 0);
    // deleteTree is also used for a plain file.
    gemdostree::deleteTree(fs, *gemdostree::findByName(fs.listRootDirectory(), "BIG.DAT"));
    fs.rename(*gemdostree::findByName(fs.listRootDirectory(), "SMALL.TXT"), "tiny.txt", 0);
    gemdostree::moveEntry(
        fs, dir2, gemdostree::findByName(fs.listRootDirectory(), "EMPTYDIR")->startCluster);
    for (int i = 0; i < 40; ++i)
        fs.writeFile("G" + std::to_string(i), patternBytes(std::size_t(i) * 10, unsigned(200 + i)),
                     dir1.startCluster);
    gemdostree::deleteTree(fs, *gemdostree::findByName(fs.listRootDirectory(), "DIR1"));
}

std::string slashPath(const TreeItem &item)
{
    std::string path = item.path;
    // TreeItem paths use backslashes; peers' listings use forward slashes.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
