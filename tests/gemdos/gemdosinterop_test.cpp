// Disks made here are checked with dosfstools and read with mtools; disks made by those tools
// are read and edited here. Skipped when the tools are not installed.

#include "gemdos/dateconverter.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/gemdostree.h"
#include "gemdos/volumecheck.h"
#include "testimages.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>
#include <sys/wait.h>

namespace {

// Put in front of every command. The mtools variables relax its disk checks and keep it to short
// names, and TZ=UTC makes mdir print times in UTC, matching stampText's gmtime_r.
const char *const kToolEnvironment = "MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1 TZ=UTC ";

struct ToolResult
{
    int exitCode = -1;
    std::string output;
};

// Runs the command through the shell with stderr merged into the output. exitCode stays -1 when
// popen fails or the child does not exit normally, e.g. when a signal kills it.
ToolResult run(const std::string &command)
{
    ToolResult result;
    FILE *pipe = popen((kToolEnvironment + command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    // Reads until fread returns 0 at the end of the pipe.
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        result.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string quoted(const std::filesystem::path &path)
{
    return "'" + path.string() + "'";
}

bool toolsInstalled()
{
    // Succeeds only if all five programs are found, since the && chain stops at the first one
    // missing.
    return run("command -v fsck.fat && command -v mkfs.fat && command -v mdir && "
               "command -v mcopy && command -v mmd")
               .exitCode == 0;
}

// Used as a statement at the top of a test. GTEST_SKIP returns from the test, so nothing below it
// runs when a tool is missing.
#define REQUIRE_TOOLS()                                                                           \
    if (!toolsInstalled())                                                                        \
    GTEST_SKIP() << "dosfstools or mtools not installed"

void save(const DiskImage &image, const std::filesystem::path &file)
{
    // Writes the image's complete raw bytes, so the tools see the disk as it stands now.
    const Bytes data = image.rawData();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
}

Bytes readHostFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeHostFile(const std::filesystem::path &file, const Bytes &data)
{
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
}

// Mounts a host image file of any size. The geometry is just the sector count, with one head and
// one sector per track, and a trailing partial sector is dropped. fs starts null and is set by
// remount.
TestDisk load(const std::filesystem::path &file)
{
    Bytes data = readHostFile(file);
    const auto sectors = std::int64_t(data.size() / 512);
    auto image = std::make_shared<TestDiskImage>(DiskGeometry{sectors, 1, 1, 512}, data);
    TestDisk disk{image, nullptr};
    disk.remount();
    return disk;
}

// The checker's read-only verdict: empty when it found nothing but the label it always
// complains about on Atari boot sectors.
std::string fsckProblems(const std::filesystem::path &file, const BootSector &b)
{
    // In Atari mode the checker guesses FAT16 unless the disk has a usual floppy size or the
    // FAT is too small for 16-bit entries; such disks are checked in the standard variant.
    const std::int64_t total = b.totalSectors();
    // e.g. a ds_dd_10 disk has 1600 sectors, 791 clusters and 5 FAT sectors. Its 793 entries fit
    // within the 1280 16-bit entries that 5 × 512 bytes hold, so it is checked in the standard
    // variant. A 1440-sector ds_dd_9 is checked with -A.
    const bool atariModeSeesFAT12 =
        total == 720 || total == 1440 || total == 2880 ||
        b.dataClusterCount() + 2 > std::int64_t(b.sectorsPerFAT) * b.bytesPerSector / 2;
    const bool standard = !atariModeSeesFAT12;
    const ToolResult result =
        run(std::string("fsck.fat -n ") + (standard ? "" : "-A ") + quoted(file));
    std::istringstream lines(result.output);
    std::string problems;
    for (std::string line; std::getline(lines, line);) {
        // Atari boot sectors have no label field; every remark about it is expected.
        const bool aboutBootLabel = line.find("abel") != std::string::npos &&
                                    line.find("boot sector") != std::string::npos;
        // Skipped lines are blanks, label remarks, the version banner, the notice that -n left the
        // disk unchanged, and the summary line that starts with the image path. Anything left is a
        // finding.
        const bool expected = line.empty() || aboutBootLabel || line.rfind("fsck.fat ", 0) == 0 ||
                              line == "Leaving filesystem unchanged." ||
                              line.rfind(file.string() + ": ", 0) == 0;
        if (!expected)
            problems += line + "\n";
    }
    // Exit codes 0 and 1 are judged by the lines alone. Any other code, including -1 from a failed
    // launch, is a problem in itself and brings the full output along.
    if (result.exitCode > 1 || result.exitCode < 0)
        problems += "exit code " + std::to_string(result.exitCode) + "\n" + result.output;
    return problems;
}

// One entry in the form both sides report. The stamp stops at minutes because mdir shows no
// seconds, and size stays 0 for folders on both sides, so the defaulted == compares listings
// directly.
struct Listed
{
    bool isDirectory = false;
    std::uint32_t size = 0;
    std::string stamp; // "YYYY-MM-DD HH:MM"

    bool operator==(const Listed &) const = default;
};

// Lets gtest print mismatched entries readably.
std::ostream &operator<<(std::ostream &out, const Listed &l)
{
    return out << (l.isDirectory ? "<DIR>" : std::to_string(l.size)) << " " << l.stamp;
}

// Strips spaces only; an empty or all-space string gives "".
std::string trimmed(const std::string &text)
{
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

struct ToolListing
{
    std::string label;
    std::map<std::string, Listed> entries; // "DIR/NAME.EXT"
    // Stays -1 when no "bytes free" line was parsed.
    std::int64_t bytesFree = -1;
};

// Parses mdir output by fixed columns and adds to the listing. It can therefore run on the root
// listing and again on the recursive one; later lines replace earlier entries with the same key.
void parseMdir(const std::string &output, ToolListing &listing)
{
    std::string folder;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(" Volume in drive : is ", 0) == 0) {
            // The label text starts after the 22-character prefix.
            listing.label = trimmed(line.substr(22));
        } else if (line.rfind("Directory for ::/", 0) == 0) {
            // Sets the key prefix for the entries that follow: "" for the root, or e.g.
            // "GAMES/LEVEL1/" after "Directory for ::/GAMES/LEVEL1".
            folder = line.substr(17);
            if (!folder.empty())
                folder += "/";
        } else if (line.find(" bytes free") != std::string::npos) {
            // Keeps only the digits, so separators inside the number drop out, e.g. "1 234 567
            // bytes free" gives 1234567.
            std::string digits;
            for (char c : line)
                if (std::isdigit(static_cast<unsigned char>(c)))
                    digits += c;
            listing.bytesFree = std::stoll(digits);
        } else if (line.size() > 12 && line[8] == ' ' && line[0] != ' ') {
            std::istringstream rest(line.substr(12));
            std::string size, date, time;
            rest >> size >> date >> time;
            const std::string name = trimmed(line.substr(0, 8));
            const std::string ext = trimmed(line.substr(9, 3));
            if (name == "." || name == "..")
                continue;
            // A one-digit hour is padded, e.g. "9:05" becomes "09:05", to match strftime's %H.
            Listed entry{size == "<DIR>", 0, date + " " + (time.size() == 4 ? "0" : "") + time};
            if (!entry.isDirectory)
                entry.size = std::uint32_t(std::stoul(size));
            // A name without an extension gets no dot, so keys look like "DIR1/DIR2/DEEP.PRG" or
            // "GAMES".
            listing.entries[folder + name + (ext.empty() ? "" : "." + ext)] = entry;
        }
    }
}

ToolListing mdirListing(const std::filesystem::path &file)
{
    ToolListing listing;
    // The root listing gives the label and free bytes even when the root is empty.
    const ToolResult root = run("mdir -i " + quoted(file) + " ::");
    EXPECT_EQ(root.exitCode, 0) << root.output;
    parseMdir(root.output, listing);
    // The recursive listing calls an empty root "not found".
    if (!listing.entries.empty()) {
        const ToolResult tree = run("mdir -/ -i " + quoted(file) + " ::");
        EXPECT_EQ(tree.exitCode, 0) << tree.output;
        parseMdir(tree.output, listing);
    }
    return listing;
}

std::string stampText(const GEMDOSEntry &entry)
{
    // The time point's count is taken as seconds since the epoch and printed in UTC to the minute,
    // in the form parseMdir builds.
    const std::int64_t seconds =
        DateConverter::date(entry.fatDate, entry.fatTime).time_since_epoch().count();
    const std::time_t time = seconds;
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

std::map<std::string, Listed> ourListing(const GEMDOSFilesystem &fs)
{
    std::map<std::string, Listed> entries;
    for (const TreeItem &item : walkTree(fs)) {
        std::string path = item.path;
        // Backslash separators become slashes, so keys match the "DIR/NAME.EXT" form from
        // parseMdir.
        std::replace(path.begin(), path.end(), '\\', '/');
        entries[path] = {item.entry.isDirectory(),
                         item.entry.isDirectory() ? 0 : item.entry.fileSize,
                         stampText(item.entry)};
    }
    return entries;
}

// mtools copies out the same files, byte for byte, that this program reads.
void expectSameContents(const GEMDOSFilesystem &fs, const std::filesystem::path &image,
                        const std::filesystem::path &scratch)
{
    // With an empty root there is nothing for '::*' to match, so the copy step is skipped.
    if (fs.listRootDirectory().empty())
        return;
    // Numbers the output folders across calls, since one scratch folder serves several checks in a
    // test and each copy needs an empty target.
    static int round = 0;
    const auto out = scratch / ("out" + std::to_string(++round));
    std::filesystem::create_directory(out);
    const ToolResult copied = run("mcopy -s -i " + quoted(image) + " '::*' " + quoted(out));
    ASSERT_EQ(copied.exitCode, 0) << copied.output;
    std::size_t files = 0;
    for (const TreeItem &item : walkTree(fs)) {
        if (item.entry.isDirectory())
            continue;
        ++files;
        std::string path = item.path;
        std::replace(path.begin(), path.end(), '\\', '/');
        EXPECT_EQ(readHostFile(out / path), fs.readFile(item.entry)) << path;
    }
    std::size_t copiedFiles = 0;
    // Counting regular files on the host catches files mtools copied that walkTree does not
    // report; empty folders do not count.
    for (const auto &item : std::filesystem::recursive_directory_iterator(out))
        copiedFiles += item.is_regular_file();
    EXPECT_EQ(copiedFiles, files);
}

// The checker finds nothing, and mtools lists and reads exactly what this program does.
void expectToolsAgree(const TestDisk &disk, const std::filesystem::path &scratch,
                      const std::string &label = "")
{
    // The same disk.st is overwritten on each call.
    const auto file = scratch / "disk.st";
    save(*disk.image, file);
    EXPECT_EQ(fsckProblems(file, disk.fs->bootSector()), "");
    const ToolListing listing = mdirListing(file);
    EXPECT_EQ(listing.entries, ourListing(*disk.fs));
    // mdir prints the label as the tools see it; the default "" is for disks that have no label.
    EXPECT_EQ(listing.label, label);
    EXPECT_EQ(listing.bytesFree, disk.fs->freeSpace());
    expectSameContents(*disk.fs, file, scratch);
}

// Files of many sizes, nested folders, a folder of several clusters, a fragmented file,
// renamed, deleted and moved entries.
void populate(GEMDOSFilesystem &fs)
{
    // Sizes are given in clusters, so the edge cases hold for both 512- and 1024-byte clusters:
    // empty, one byte, exactly one cluster and one byte over.
    const std::size_t bytesPerCluster = std::size_t(fs.bootSector().bytesPerCluster());
    fs.writeFile("EMPTY.TXT", {}, 0);
    fs.writeFile("ONE.BIN", pattern(1, 1), 0);
    fs.writeFile("EXACT.BIN", pattern(bytesPerCluster, 2), 0);
    fs.writeFile("OVER.BIN", pattern(bytesPerCluster + 1, 3), 0);
    const auto a = fs.writeFile("A.DAT", pattern(3 * bytesPerCluster, 4), 0);
    const auto b = fs.writeFile("B.DAT", pattern(2 * bytesPerCluster, 5), 0);
    fs.writeFile("C.DAT", pattern(bytesPerCluster, 6), 0);
    // Deleting B.DAT frees its two clusters between A.DAT and C.DAT. FRAGMENT.DAT needs six
    // clusters (5 clusters + 7 bytes), more than that gap holds.
    fs.deleteEntry(b);
    fs.writeFile("FRAGMENT.DAT", pattern(5 * bytesPerCluster + 7, 7), 0);
    fs.rename(a, "renamed.dat", 0);

    const auto games = fs.createDirectory("games", 0);
    const auto level1 = fs.createDirectory("level1", games.startCluster);
    const auto level2 = fs.createDirectory("level2", level1.startCluster);
    fs.writeFile("deep.txt", pattern(700, 8), level2.startCluster);
    fs.createDirectory("emptydir", level1.startCluster);
    // Forty files plus a subfolder are more than the 32 entries of a 1024-byte cluster, so GAMES
    // spans several clusters.
    for (int i = 0; i < 40; ++i)
        fs.writeFile("F" + std::to_string(i) + ".PRG", pattern(std::size_t(i) * 37, 9 + i),
                     games.startCluster);

    const auto doomed = fs.createDirectory("doomed", 0);
    fs.writeFile("x.txt", pattern(5000, 60), doomed.startCluster);
    fs.createDirectory("inner", doomed.startCluster);
    // Removes a folder that holds both a file and a subfolder, so the recursive delete must free
    // all of it.
    gemdostree::deleteTree(fs, doomed);

    const auto box = fs.createDirectory("box", 0);
    // Moves a folder with its whole subtree, then a file, into BOX.
    gemdostree::moveEntry(fs, level1, box.startCluster);
    gemdostree::moveEntry(fs, *gemdostree::findByName(fs.listRootDirectory(), "C.DAT"),
                          box.startCluster);
}

void fillDisk(GEMDOSFilesystem &fs)
{
    // Needs the BOX folder made by populate. The rest of the space goes to a file inside it,
    // because fillRoot may have already filled the root.
    const auto box = *gemdostree::findByName(fs.listRootDirectory(), "BOX");
    fs.writeFile("REST.BIN", pattern(std::size_t(fs.freeSpace()), 99), box.startCluster);
    EXPECT_EQ(fs.freeSpace(), 0);
}

void fillRoot(GEMDOSFilesystem &fs)
{
    // Gives the full root one folder among its files.
    fs.createDirectory("ROOTDIR", 0);
    try {
        // Writes until the root directory has no free entry; sizes cycle through 0, 300, 600, 900
        // and 1200 bytes. Any other GEMDOSError kind, such as a full disk, fails the expectation.
        for (int i = 0;; ++i)
            fs.writeFile("R" + std::to_string(i), pattern(std::size_t(i % 5) * 300, i), 0);
    } catch (const GEMDOSError &e) {
        EXPECT_EQ(e.kind(), GEMDOSError::Kind::directoryFull);
    }
}

// A target is either a preset or, when preset is empty, an explicit geometry.
struct Target
{
    const char *name;
    std::optional<DiskFormat> preset;
    DiskGeometry geometry;
};

const Target kTargets[] = {
    {"ss_dd_9", DiskFormat::ss_dd_9, {}},   {"ds_dd_9", DiskFormat::ds_dd_9, {}},
    {"ds_dd_10", DiskFormat::ds_dd_10, {}}, {"ds_dd_11", DiskFormat::ds_dd_11, {}},
    {"ds_hd_18", DiskFormat::ds_hd_18, {}}, {"custom 82x2x10", {}, {82, 2, 10, 512}},
    {"custom 80x1x9", {}, {80, 1, 9, 512}}, {"custom 80x2x17", {}, {80, 2, 17, 512}},
};

TestDisk formatted(const Target &target, std::string_view label)
{
    return target.preset ? formattedDisk(*target.preset, label)
                         : formattedDisk(target.geometry, label);
}

TEST(GEMDOSInterop, DisksMadeHereCheckCleanAndReadTheSameWithMtools)
{
    REQUIRE_TOOLS();
    // Each target is compared with the tools four times: freshly formatted, populated, with a full
    // root and with no free space left.
    for (const Target &target : kTargets) {
        SCOPED_TRACE(target.name);
        TemporaryFolder scratch;
        TestDisk disk = formatted(target, "Interop");
        // The tools print the label "Interop" in upper case.
        expectToolsAgree(disk, scratch.path(), "INTEROP");
        populate(*disk.fs);
        expectToolsAgree(disk, scratch.path(), "INTEROP");
        fillRoot(*disk.fs);
        expectToolsAgree(disk, scratch.path(), "INTEROP");
        fillDisk(*disk.fs);
        expectToolsAgree(disk, scratch.path(), "INTEROP");
    }
}

TEST(GEMDOSInterop, FailedWritesLeaveADiskThatChecksClean)
{
    REQUIRE_TOOLS();
    TemporaryFolder scratch;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    populate(*disk.fs);
    const auto games = *gemdostree::findByName(disk.fs->listRootDirectory(), "GAMES");
    // Fill the folder's last cluster, then leave one free cluster: the next file's data fits,
    // the folder's growth does not.
    const std::size_t slots = disk.fs->fat().clusterChain(games.startCluster).size() * 32 - 2;
    // Files with no data take directory entries but no clusters.
    for (std::size_t n = disk.fs->listDirectory(games.startCluster).size(); n < slots; ++n)
        disk.fs->writeFile("Q" + std::to_string(n), {}, games.startCluster);
    // Leaves exactly 1024 bytes free, one cluster on ds_dd_9.
    disk.fs->writeFile("FILL", pattern(std::size_t(disk.fs->freeSpace() - 1024), 3), 0);
    // LAST's 1000 bytes fit that cluster, but the full folder would also need a cluster of its own
    // to grow.
    EXPECT_THROW(disk.fs->writeFile("LAST", pattern(1000, 4), games.startCluster), GEMDOSError);
    EXPECT_THROW(disk.fs->createDirectory("LASTDIR", games.startCluster), GEMDOSError);
    // AFTER needs the single free cluster, so it only succeeds if both refused calls left that
    // cluster free.
    disk.fs->writeFile("AFTER", pattern(1000, 5), 0);
    expectToolsAgree(disk, scratch.path());
}

// One edit picked by the generator: anything may be refused, nothing may leave damage behind.
void randomEdit(GEMDOSFilesystem &fs, std::mt19937 &random)
{
    std::vector<TreeItem> tree = walkTree(fs);
    // 0 stands for the root among the target folders.
    std::vector<std::uint16_t> folders{0};
    for (const TreeItem &item : tree)
        if (item.entry.isDirectory())
            folders.push_back(item.entry.startCluster);
    const auto pick = [&](std::size_t count) { return std::size_t(random() % count); };
    const std::uint16_t folder = folders[pick(folders.size())];
    // Only 60 base names, with or without .DAT, so name clashes come up often.
    const std::string name = "N" + std::to_string(random() % 60) + (random() % 2 ? ".DAT" : "");
    // Mostly growth, so that the tree gets deep and wide enough for the removals to matter.
    const int op = int(random() % 20);
    try {
        // Ops 0–7 write a file, 8–11 make a folder, 12–13 delete a subtree, 14–16 rename and 17–19
        // move. An empty tree always gets a write, since the other ops need an entry.
        if (op < 8 || tree.empty()) {
            // Files of 0 to 8999 bytes with random content.
            fs.writeFile(name, pattern(pick(9000), unsigned(random())), folder);
        } else if (op < 12) {
            fs.createDirectory(name, folder);
        } else if (op < 14) {
            gemdostree::deleteTree(fs, tree[pick(tree.size())].entry);
        } else if (op < 17) {
            const TreeItem &item = tree[pick(tree.size())];
            // Renames the entry inside the folder that already holds it.
            fs.rename(item.entry, name, item.directoryCluster);
        } else {
            // Entry and target folder are picked separately, so the target can lie in the entry's
            // own subtree.
            gemdostree::moveEntry(fs, tree[pick(tree.size())].entry, folder);
        }
    } catch (const GEMDOSError &) {
        // A full disk or directory, a name already taken: refusals are fine.
    }
}

TEST(GEMDOSInterop, RandomEditSequencesLeaveDisksThatCheckClean)
{
    REQUIRE_TOOLS();
    for (const DiskFormat format : {DiskFormat::ss_dd_9, DiskFormat::ds_hd_18}) {
        // Fixed seeds make every sequence repeatable, and the trace names the format and seed of a
        // failure.
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(rawValue(format) + " seed " + std::to_string(seed));
            TemporaryFolder scratch;
            TestDisk disk = formattedDisk(format);
            std::mt19937 random(seed);
            for (int step = 0; step < 120; ++step) {
                randomEdit(*disk.fs, random);
                // Checking after every step pinpoints the first edit that leaves damage.
                ASSERT_TRUE(checkVolume(*disk.image).empty()) << "after step " << step;
            }
            // The sequence must have built something worth checking.
            EXPECT_GT(walkTree(*disk.fs).size(), 10u);
            // Remounting first means the comparison uses what the image holds, not state cached by
            // the edits.
            disk.remount();
            expectToolsAgree(disk, scratch.path());
        }
    }
}

// Floppy sizes in kilobytes. The tool picks FAT16 for some of them unless told otherwise; TOS
// reads every floppy as FAT12.
const int kToolFormats[] = {360, 720, 800, 880, 1440};

// Fails with the command and its output when the command exits with a nonzero code.
void runOrFail(const std::string &command)
{
    const ToolResult result = run(command);
    ASSERT_EQ(result.exitCode, 0) << command << "\n" << result.output;
}

TEST(GEMDOSInterop, DisksMadeByTheToolsReadAndEditHere)
{
    REQUIRE_TOOLS();
    for (int kilobytes : kToolFormats) {
        SCOPED_TRACE(kilobytes);
        TemporaryFolder scratch;
        const auto file = scratch.path() / "tool.st";
        // -A selects the Atari variant, -F 12 forces FAT12, and -C creates the image file with the
        // given size in kilobytes.
        runOrFail("mkfs.fat -A -F 12 -C " + quoted(file) + " " + std::to_string(kilobytes));

        // Host files with the names the tools will store.
        std::map<std::string, Bytes> expected;
        const std::pair<const char *, std::size_t> files[] = {
            {"EMPTY.TXT", 0},
            {"SMALL.TXT", 100},
            {"SECTOR.BIN", 512},
            {"DIR1/INNER.DAT", 5000},
            {"DIR1/DIR2/DEEP.PRG", 20000},
            {"BIG.DAT", 150000},
        };
        // DIR1 comes before DIR1/DIR2 in the same command, so the parent exists first.
        runOrFail("mmd -i " + quoted(file) + " ::DIR1 ::DIR1/DIR2 ::EMPTYDIR");
        // Seeds 1–6 give each file its own content and its own host file.
        unsigned seed = 0;
        for (const auto &[name, size] : files) {
            const auto host = scratch.path() / ("host" + std::to_string(++seed));
            expected[name] = pattern(size, seed);
            writeHostFile(host, expected[name]);
            runOrFail("mcopy -i " + quoted(file) + " " + quoted(host) + " '::" + name + "'");
        }
        for (int i = 0; i < 20; ++i) {
            // One host file is reused and rewritten for each copy.
            const auto host = scratch.path() / "many";
            const std::string name = "DIR1/M" + std::to_string(i) + ".TXT";
            expected[name] = pattern(std::size_t(i) * 50, 100 + i);
            writeHostFile(host, expected[name]);
            runOrFail("mcopy -o -i " + quoted(file) + " " + quoted(host) + " '::" + name + "'");
        }

        // The image is mounted from its own boot sector, not from a known preset.
        TestDisk disk = load(file);
        EXPECT_EQ(ourListing(*disk.fs), mdirListing(file).entries);
        EXPECT_EQ(disk.fs->freeSpace(), mdirListing(file).bytesFree);
        for (const TreeItem &item : walkTree(*disk.fs)) {
            std::string path = item.path;
            std::replace(path.begin(), path.end(), '\\', '/');
            if (!item.entry.isDirectory()) {
                // expected.at throws for any file listed here that the tools never wrote.
                EXPECT_EQ(disk.fs->readFile(item.entry), expected.at(path)) << path;
            }
        }

        // Edits here; the result must still check clean and read the same with mtools.
        GEMDOSFilesystem &fs = *disk.fs;
        const auto dir1 = *gemdostree::findByName(fs.listRootDirectory(), "DIR1");
        const auto dir2 = *gemdostree::findByName(fs.listDirectory(dir1.startCluster), "DIR2");
        fs.writeFile("new.txt", pattern(3333, 7), dir2.startCluster);
        fs.createDirectory("made", 0);
        gemdostree::deleteTree(fs, *gemdostree::findByName(fs.listRootDirectory(), "BIG.DAT"));
        fs.rename(*gemdostree::findByName(fs.listRootDirectory(), "SMALL.TXT"), "tiny.txt", 0);
        // DIR2 leaves DIR1 for EMPTYDIR here, so it survives when DIR1 is deleted below.
        gemdostree::moveEntry(
            fs, dir2, gemdostree::findByName(fs.listRootDirectory(), "EMPTYDIR")->startCluster);
        // Forty more entries on top of about twenty make DIR1 take more clusters, so the delete
        // below must free those too.
        for (int i = 0; i < 40; ++i)
            fs.writeFile("G" + std::to_string(i), pattern(std::size_t(i) * 10, 200 + i),
                         dir1.startCluster);
        // Deletes DIR1 along with its files.
        gemdostree::deleteTree(fs, *gemdostree::findByName(fs.listRootDirectory(), "DIR1"));
        expectToolsAgree(disk, scratch.path());
    }
}

} // namespace
