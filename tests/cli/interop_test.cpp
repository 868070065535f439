// The tool against independent FAT tools: mtools, fsck.fat and mkfs.fat, hmsa.
#include "clitestsupport.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The first of the tools that is not installed.
std::optional<std::string> missingTool(std::initializer_list<const char *> tools)
{
    // Checks the tools in the given order and returns only the first one toolPath cannot find, so
    // a skip message names a single tool.
    for (const char *tool : tools)
        if (!toolPath(tool))
            return tool;
    return std::nullopt;
}

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    // getline splits on newlines, so a trailing newline adds no empty last line and empty text
    // gives no lines.
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Takes its argument by value and sorts the copy, so the two listings are compared without regard
// to the order either tool prints in.
std::vector<std::string> sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string lowerCase(std::string text)
{
    // Each char goes through unsigned char before tolower, because a negative char value is
    // undefined for tolower.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// fsck.fat in read-only mode; the lines that report damage. Its complaints about the label of
// Atari boot sectors are not damage. Disks of 1600 and 1760 sectors are FAT16 to its Atari
// mode, so they are checked in the standard one.
std::vector<std::string> fsckProblems(const std::string &image)
{
    // The sector count decides the mode. A 737280-byte image is 1440 sectors and gets -A, while an
    // 819200-byte image is 1600 sectors and is checked without it.
    const auto sectors = fs::file_size(image) / 512;
    // Dereferencing toolPath assumes fsck.fat exists, which the calling tests ensure by skipping
    // when it is missing.
    std::vector<std::string> argv = {*toolPath("fsck.fat"), "-n"};
    if (sectors != 1600 && sectors != 1760)
        argv.push_back("-A");
    argv.push_back(image);
    const ProcessResult result = runProcess(argv);
    std::vector<std::string> problems;
    bool aboutLabel = false;
    for (const std::string &line : linesOf(result.output)) {
        // Lines indented by exactly two spaces are details of the unindented line above them. They
        // count as problems unless that line mentioned a label.
        if (line.starts_with("  ") && !line.starts_with("   ")) {
            if (!aboutLabel)
                problems.push_back(line);
            continue;
        }
        // aboutLabel is reset by every unindented line and carries over to the indented lines that
        // follow it. Lower-casing lets one search match any capitalisation of "label".
        aboutLabel = lowerCase(line).find("label") != std::string::npos;
        const bool summary = line.find(" files, ") != std::string::npos &&
                             line.find(" clusters") != std::string::npos;
        // Besides label lines and the files/clusters summary, blank lines, lines starting
        // "fsck.fat " and the closing "Leaving filesystem unchanged." are dropped. Any other line
        // is kept as damage.
        if (!aboutLabel && !summary && !line.empty() && !line.starts_with("fsck.fat ") &&
            line != "Leaving filesystem unchanged.")
            problems.push_back(line);
    }
    // Statuses 0 and 1 pass. Any other status is added as a problem even if no output line was
    // kept.
    if (result.status != 0 && result.status != 1)
        problems.push_back("fsck.fat exit status " + std::to_string(result.status));
    return problems;
}

// Paths as the tool's recursive listing prints them, from either side.
std::vector<std::string> mtoolsTree(const std::string &image)
{
    // Only lines starting with "::/" are kept, with that prefix cut off. So "::/GAMES/SUB/"
    // becomes "GAMES/SUB/", the same form the tool's ls -R must print.
    const ProcessResult result = runProcess({*toolPath("mdir"), "-/", "-b", "-i", image, "::"});
    std::vector<std::string> paths;
    for (const std::string &line : linesOf(result.output))
        if (line.starts_with("::/"))
            paths.push_back(line.substr(3));
    return sorted(paths);
}

std::vector<std::string> cliTree(const std::string &image)
{
    const CliResult result = runTool({"ls", image, "-R"});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_EQ(result.status, 0) << result.err;
    return sorted(linesOf(result.out));
}

// Both tools extract the whole disk; the trees and every file's bytes must agree.
void expectSameExtraction(const std::string &image, const TempDir &work)
{
    const fs::path byPeer = work.path() / "by-mtools";
    const fs::path byCli = work.path() / "by-cli";
    // Both folders are cleared first, because one work folder is reused across presets and images
    // in a test.
    fs::remove_all(byPeer);
    fs::remove_all(byCli);
    fs::create_directories(byPeer);
    // mcopy runs only when mdir lists something, so an empty disk compares two empty folders.
    if (!mtoolsTree(image).empty())
        runProcess({*toolPath("mcopy"), "-s", "-n", "-i", image, "::/", byPeer.string()});
    const CliResult get = runTool({"get", image, "/", byCli.string()});
    ASSERT_EQ(get.status, 0) << get.err;
    // ASSERT stops here if the trees differ, so file bytes are only compared when both sides have
    // the same paths.
    ASSERT_EQ(treeOf(byCli), treeOf(byPeer));
    for (const std::string &path : treeOf(byCli)) {
        // Paths ending in "/" are treated as folders and have no bytes to compare.
        if (!path.ends_with("/")) {
            EXPECT_EQ(readBytes(byCli / path), readBytes(byPeer / path)) << path;
        }
    }
}

// Contents that compress badly, as real files do.
std::string noise(std::size_t size, unsigned seed)
{
    std::string text(size, '\0');
    // The seed is multiplied by a large odd constant so that small seeds start far apart. The
    // output is fully fixed by seed and size, so a failing run repeats exactly.
    std::uint32_t state = seed * 2654435761u + 1;
    for (char &c : text) {
        // A linear congruential step. Each byte is taken from bits 16 and up of the new state,
        // since the char conversion keeps only bits 16 to 23.
        state = state * 1103515245u + 12345u;
        c = char(state >> 16);
    }
    return text;
}

// A host tree with empty, small and multi-cluster files, nesting, and a folder that needs
// more than one cluster of entries.
fs::path makeHostTree(const fs::path &root)
{
    writeText(root / "tree" / "EMPTY.TXT", "");
    writeText(root / "tree" / "SMALL.TXT", "small");
    // 5000 bytes and 1025 bytes (one past 1024) give files larger than the small ones. DEEP.DAT
    // sits three folders down.
    writeText(root / "tree" / "BIG.BIN", noise(5000, 1));
    writeText(root / "tree" / "A" / "B" / "C" / "DEEP.DAT", noise(1025, 2));
    // HOLLOW stays empty, so empty folders must survive the round trip as well.
    fs::create_directories(root / "tree" / "HOLLOW");
    // File i holds i*37 bytes, so F0.TXT is empty and F39.TXT is 1443 bytes. Forty entries is what
    // the tree's comment counts on to push MANY past one cluster of entries.
    for (int i = 0; i < 40; ++i)
        writeText(root / "tree" / "MANY" / ("F" + std::to_string(i) + ".TXT"),
                  noise(std::size_t(i) * 37, unsigned(i)));
    return root / "tree";
}

void setFatEntry(std::vector<std::uint8_t> &image, std::size_t fatOffset, std::uint16_t cluster,
                 std::uint16_t value)
{
    // FAT12 packs two 12-bit entries into three bytes, so entry n starts at byte n + n/2 of the
    // FAT. Cluster 4 gives p = 6 and cluster 5 gives p = 7.
    const std::size_t p = fatOffset + cluster + cluster / 2;
    if (cluster % 2 == 0) {
        image[p] = std::uint8_t(value);
        // For even clusters, the upper nibble of p+1 belongs to the next odd cluster and is kept.
        // For cluster 4 = 0x005, byte 6 becomes 0x05 and only the low nibble of byte 7 becomes 0.
        image[p + 1] = std::uint8_t((image[p + 1] & 0xF0) | (value >> 8));
    } else {
        // For odd clusters, the low nibble of p belongs to the even cluster before it and is kept.
        // The value's low four bits go into the high nibble of p, and the rest goes into p+1.
        image[p] = std::uint8_t((image[p] & 0x0F) | ((value & 0x0F) << 4));
        image[p + 1] = std::uint8_t(value >> 4);
    }
}

void writeImage(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    // The temporary stream truncates the file, writes every byte and is closed at the end of the
    // statement, before the tool reads the image.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

class Interop : public testing::Test
{
protected:
    // A disk counts as healthy only when fsck.fat keeps no problem lines and the tool's own check
    // exits 0. step names the operation that left it broken.
    void expectHealthy(const std::string &image, const std::string &step)
    {
        EXPECT_EQ(fsckProblems(image), std::vector<std::string>{}) << step;
        const CliResult check = runTool({"check", image});
        EXPECT_EQ(check.status, 0) << step << "\n" << check.out;
    }

    // gtest builds a new fixture for each test, so each test gets its own temporary folder.
    TempDir work;
};

TEST_F(Interop, DisksMadeAndEditedHereReadTheSameWithPeers)
{
    if (const auto missing = missingTool({"mdir", "mcopy", "fsck.fat"}))
        GTEST_SKIP() << *missing << " is not installed";
    const fs::path tree = makeHostTree(work.path() / "host");
    // Each preset starts from a freshly made image with a label, so both checkers see every
    // geometry.
    for (const char *preset : {"ss_dd_9", "ds_dd_9", "ds_dd_10", "ds_dd_11", "ds_hd_18"}) {
        SCOPED_TRACE(preset);
        const std::string image = work / (std::string(preset) + ".st");
        ASSERT_EQ(runTool({"new", image, "--format", preset, "--label", "INTEROP"}).status, 0);
        expectHealthy(image, "new");

        // Order matters. The first put creates /TREE, which every later edit addresses. A/B is
        // moved into X/Y, which mkdir -p made, before /TREE/A is removed. The final put copies the
        // whole tree again into /TREE/X, with --force.
        const std::vector<std::vector<std::string>> edits = {
            {"put", image, tree.string()},
            {"mkdir", image, "/TREE/X/Y", "-p"},
            {"ren", image, "/TREE/SMALL.TXT", "renamed.txt"},
            {"mv", image, "/TREE/A/B", "/TREE/X/Y"},
            {"rm", image, "/TREE/MANY/F3.TXT", "/TREE/A"},
            {"put", image, tree.string(), "--to", "/TREE/X", "--force"},
        };
        for (const auto &edit : edits) {
            const CliResult result = runTool(edit);
            ASSERT_EQ(result.status, 0) << edit[0] << ": " << result.err;
            // Health is checked after every edit, so a failure points at the first edit that broke
            // the disk.
            expectHealthy(image, edit[0]);
        }
        EXPECT_EQ(mtoolsTree(image), cliTree(image));
        expectSameExtraction(image, work);
    }
}

TEST_F(Interop, FullDiskAndFullRootStayConsistent)
{
    if (const auto missing = missingTool({"mdir", "mcopy", "fsck.fat"}))
        GTEST_SKIP() << *missing << " is not installed";
    const std::string full = work / "full.st";
    ASSERT_EQ(runTool({"new", full, "--format", "ds_dd_9"}).status, 0);
    // fill.bin and LAST.TXT are sized so that the first put fits and a later one-byte file does
    // not. The fill is noise, so its size stays exact whatever the tool does.
    writeText(work.path() / "fill.bin", noise(728064 - 1024, 3));
    writeText(work.path() / "LAST.TXT", "x");
    writeText(work.path() / "MORE.TXT", "y");
    ASSERT_EQ(runTool({"put", full, work / "fill.bin", work / "LAST.TXT"}).status, 0);
    // Only the exact error text is checked. The refused put must then leave the disk healthy and
    // fully extractable.
    EXPECT_EQ(runTool({"put", full, work / "MORE.TXT"}).err, "Disk is full\n");
    expectHealthy(full, "full disk");
    expectSameExtraction(full, work);

    const std::string root = work / "root.st";
    ASSERT_EQ(runTool({"new", root, "--format", "ss_dd_9"}).status, 0);
    std::vector<std::string> put = {"put", root};
    // The test expects exactly 112 files to fit in the root of an ss_dd_9 disk and the 113th to be
    // refused with a directory-full error.
    for (int i = 0; i < 112; ++i) {
        const fs::path file = work.path() / "many" / ("R" + std::to_string(i) + ".TXT");
        writeText(file, std::to_string(i));
        put.push_back(file.string());
    }
    ASSERT_EQ(runTool(put).status, 0);
    EXPECT_EQ(runTool({"put", root, work / "MORE.TXT"}).err,
              "Directory is full (max entries reached)\n");
    expectHealthy(root, "full root");
    EXPECT_EQ(mtoolsTree(root).size(), 112u);
    expectSameExtraction(root, work);
}

TEST_F(Interop, DisksMadeByPeersReadTheSameAndTakeEdits)
{
    if (const auto missing = missingTool({"mkfs.fat", "mmd", "mcopy", "mdir", "fsck.fat"}))
        GTEST_SKIP() << *missing << " is not installed";
    const fs::path host = work.path() / "host";
    writeText(host / "readme.txt", "read me");
    writeText(host / "big.bin", noise(9000, 5));
    writeText(host / "empty.txt", "");
    // Not 360: for it mkfs.fat writes a FAT whose cluster 2 is taken by nothing, which
    // fsck.fat and the check both report on the fresh disk.
    for (const char *kilobytes : {"720", "1440"}) {
        SCOPED_TRACE(kilobytes);
        const std::string image = work / (std::string("peer") + kilobytes + ".st");
        // Any image left from an earlier run is removed before mkfs.fat creates it from the size
        // in kilobytes. -A selects its Atari variant.
        fs::remove(image);
        ASSERT_EQ(runProcess({*toolPath("mkfs.fat"), "-A", "-C", image, kilobytes}).status, 0);
        const auto peer = [&](std::vector<std::string> argv) {
            // The lambda inserts "-i image" right after the program path, so each mtools command
            // works on this image.
            argv.insert(argv.begin() + 1, {"-i", image});
            const ProcessResult result = runProcess(argv);
            ASSERT_EQ(result.status, 0) << result.output;
        };
        peer({*toolPath("mmd"), "::/GAMES", "::/GAMES/SUB", "::/EMPTY"});
        peer({*toolPath("mcopy"), (host / "readme.txt").string(), "::/README.TXT"});
        peer({*toolPath("mcopy"), (host / "big.bin").string(), "::/GAMES/BIG.BIN"});
        peer({*toolPath("mcopy"), (host / "empty.txt").string(), "::/GAMES/SUB/EMPTY.TXT"});

        // The peer-made disk is compared before any edit, so a mismatch here is a reading fault
        // rather than a writing fault.
        EXPECT_EQ(cliTree(image), mtoolsTree(image));
        expectSameExtraction(image, work);
        EXPECT_EQ(runTool({"check", image}).status, 0);

        for (const std::vector<std::string> &edit : std::vector<std::vector<std::string>>{
                 {"put", image, (host / "big.bin").string(), "--to", "/GAMES/SUB"},
                 {"mkdir", image, "/NEW/DEEPER", "-p"},
                 {"ren", image, "/README.TXT", "INFO.TXT"},
                 {"mv", image, "/GAMES/BIG.BIN", "/NEW/DEEPER"},
                 {"rm", image, "/EMPTY"}}) {
            const CliResult result = runTool(edit);
            ASSERT_EQ(result.status, 0) << edit[0] << ": " << result.err;
            expectHealthy(image, edit[0]);
        }
        // Expected result: put adds a second BIG.BIN beside EMPTY.TXT in GAMES/SUB. The first
        // BIG.BIN moves to NEW/DEEPER, README.TXT becomes INFO.TXT, and the empty EMPTY folder is
        // gone.
        EXPECT_EQ(mtoolsTree(image),
                  (std::vector<std::string>{"GAMES/", "GAMES/SUB/", "GAMES/SUB/BIG.BIN",
                                            "GAMES/SUB/EMPTY.TXT", "INFO.TXT", "NEW/",
                                            "NEW/DEEPER/", "NEW/DEEPER/BIG.BIN"}));
        expectSameExtraction(image, work);
    }
}

TEST_F(Interop, MsaFilesAgreeWithHmsaBothWays)
{
    if (const auto missing = missingTool({"hmsa"}))
        GTEST_SKIP() << *missing << " is not installed";
    const fs::path tree = makeHostTree(work.path() / "host");
    for (const char *preset : {"ss_dd_9", "ds_dd_9", "ds_hd_18"}) {
        SCOPED_TRACE(preset);
        const fs::path folder = work.path() / preset;
        fs::create_directories(folder / "ours");
        fs::create_directories(folder / "theirs");
        const std::string st = (folder / "disk.st").string();
        ASSERT_EQ(runTool({"new", st, "--format", preset}).status, 0);
        ASSERT_EQ(runTool({"put", st, tree.string()}).status, 0);
        // The raw image bytes are the reference that both MSA directions must restore exactly.
        const auto sectors = readBytes(st);

        // Our MSA through hmsa.
        const std::string ours = (folder / "ours" / "x.msa").string();
        ASSERT_EQ(runTool({"convert", st, ours}).status, 0);
        // hmsa's status is not checked. The test expects it to write x.st beside x.msa and
        // compares that file's bytes instead.
        runProcess({*toolPath("hmsa"), ours});
        EXPECT_EQ(readBytes(folder / "ours" / "x.st"), sectors);

        // hmsa's MSA here.
        const fs::path theirs = folder / "theirs" / "y.st";
        // A copy in its own folder keeps hmsa's y.msa apart from the tool's own MSA. That file is
        // then converted back and also listed directly by ls.
        fs::copy_file(st, theirs);
        runProcess({*toolPath("hmsa"), theirs.string()});
        ASSERT_TRUE(fs::exists(folder / "theirs" / "y.msa"));
        const std::string back = (folder / "back.st").string();
        ASSERT_EQ(runTool({"convert", (folder / "theirs" / "y.msa").string(), back}).status, 0);
        EXPECT_EQ(readBytes(back), sectors);
        EXPECT_EQ(cliTree((folder / "theirs" / "y.msa").string()), cliTree(st));
    }
}

TEST_F(Interop, CheckAgreesWithFsckOnDeliberateFaults)
{
    if (const auto missing = missingTool({"fsck.fat"}))
        GTEST_SKIP() << *missing << " is not installed";
    // ds_dd_9: FAT copies at sectors 1 and 6. A.TXT takes clusters 2-4, B.TXT 5-6.
    constexpr std::size_t kFirstFat = 512;
    constexpr std::size_t kSecondFat = 6 * 512;
    const std::string clean = work / "clean.st";
    ASSERT_EQ(runTool({"new", clean, "--format", "ds_dd_9"}).status, 0);
    writeText(work.path() / "A.TXT", noise(3000, 1));
    writeText(work.path() / "B.TXT", noise(1500, 2));
    ASSERT_EQ(runTool({"put", clean, work / "A.TXT", work / "B.TXT"}).status, 0);
    EXPECT_EQ(fsckProblems(clean), std::vector<std::string>{});
    EXPECT_EQ(runTool({"check", clean}).status, 0);

    struct Fault
    {
        const char *name;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> entries; // cluster, value
        bool bothCopies;
        const char *kind;
    };
    // Cross-link points cluster 4, the end of A.TXT, at 5, so A.TXT and B.TXT share 5 and 6. Loop
    // points 4 back to 2, giving the cycle 2, 3, 4, 2. Lost marks the free cluster 100 as end of
    // chain, 0xFFF in FAT12.
    const Fault faults[] = {
        {"cross-link", {{4, 5}}, true, "crossLinked"},
        {"lost cluster", {{100, 0xFFF}}, true, "lostClusters"},
        {"differing FAT copies", {{100, 0xFFF}}, false, "fatCopiesDiffer"},
        {"loop", {{4, 2}}, true, "chainLoop"},
    };
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.name);
        // Each fault starts from a fresh copy of the clean image, so faults never pile up.
        auto bytes = readBytes(clean);
        for (const auto &[cluster, value] : fault.entries) {
            // With bothCopies false, only the second FAT is changed, which is what makes the
            // copies differ.
            if (fault.bothCopies)
                setFatEntry(bytes, kFirstFat, cluster, value);
            setFatEntry(bytes, kSecondFat, cluster, value);
        }
        const std::string damaged = work / "damaged.st";
        writeImage(damaged, bytes);

        // fsck.fat only has to report something. The tool must exit 1, and its JSON must name this
        // fault's kind.
        EXPECT_FALSE(fsckProblems(damaged).empty());
        const CliResult check = runTool({"check", damaged, "--json"});
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.out.find(std::string("\"kind\":\"") + fault.kind + "\""),
                  std::string::npos)
            << check.out;
        // The image must be byte-for-byte what was written, so check never writes to the disk.
        EXPECT_EQ(readBytes(damaged), bytes) << "check changed the image";
    }
}

} // namespace
