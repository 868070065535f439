/*
 * Shared steps for interoperability tests. They provide a host folder tree to copy in, disks made
 * and edited through the command-line tool via runTool, and disks filled to the limit. They also
 * make FAT disks with mkfs.fat and mtools for the tool to edit. After each command succeeds, the
 * edit sequences call the caller's StepCheck with its name, so the caller can inspect the image
 * between steps. cliTree gives the tool's recursive listing as sorted lines for comparison.
 */
#include "cliscenarios.h"

#include "../cli/clitestsupport.h"
#include "mtools.h"
#include "support/externalprogram.h"
#include "support/sampleimages.h"
#include "support/testfiles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

void writeNoise(const fs::path &file, std::size_t size, unsigned seed)
{
    writeFileBytes(file, patternBytes(size, seed));
}

void runEdits(const std::vector<std::vector<std::string>> &edits, const StepCheck &check)
{
    for (const auto &edit : edits) {
        const CliResult result = runTool(edit);
        // ASSERT in this void helper returns from runEdits at the first failing command, so later
        // edits and checks are skipped.
        ASSERT_EQ(result.status, 0) << edit[0] << ": " << result.err;
        // The check receives the command name, e.g. put or mv.
        check(edit[0]);
    }
}

} // namespace

fs::path makeHostTree(const fs::path &root)
{
    const fs::path tree = root / "tree";
    // The tree mixes an empty file, a multi-sector file, a four-level path, an empty folder and
    // forty files from 0 to 39 × 37 = 1443 bytes.
    writeFileText(tree / "EMPTY.TXT", "");
    writeFileText(tree / "SMALL.TXT", "small");
    writeNoise(tree / "BIG.BIN", 5000, 1);
    writeNoise(tree / "A" / "B" / "C" / "DEEP.DAT", 1025, 2);
    fs::create_directories(tree / "HOLLOW");
    for (int i = 0; i < 40; ++i)
        writeNoise(tree / "MANY" / ("F" + std::to_string(i) + ".TXT"), std::size_t(i) * 37,
                   unsigned(i));
    return tree;
}

std::vector<std::string> cliTree(const fs::path &image)
{
    const CliResult result = runTool({"ls", image, "-R"});
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> lines;
    std::stringstream stream(result.out);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    // Sorted so the comparison does not depend on listing order.
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::span<const char *const> editedPresets()
{
    static const char *const presets[] = {"ss_dd_9", "ds_dd_9", "ds_dd_10", "ds_dd_11",
                                          "ds_hd_18"};
    return presets;
}

void makeAndEditWithCli(const fs::path &image, const std::string &preset, const fs::path &hostTree,
                        const StepCheck &check)
{
    ASSERT_EQ(runTool({"new", image, "--format", preset, "--label", "INTEROP"}).status, 0);
    check("new");
    const std::string disk = image.string();
    // The later steps expect the host tree at /TREE; moving A/B away leaves A empty before rm
    // removes it, and the last put copies the tree again into /TREE/X with --force.
    runEdits(
        {
            {"put", disk, hostTree.string()},
            {"mkdir", disk, "/TREE/X/Y", "-p"},
            {"ren", disk, "/TREE/SMALL.TXT", "renamed.txt"},
            {"mv", disk, "/TREE/A/B", "/TREE/X/Y"},
            {"rm", disk, "/TREE/MANY/F3.TXT", "/TREE/A"},
            {"put", disk, hostTree.string(), "--to", "/TREE/X", "--force"},
        },
        check);
}

fs::path fullDiskWithCli(const fs::path &work)
{
    const fs::path full = work / "full.st";
    EXPECT_EQ(runTool({"new", full, "--format", "ds_dd_9"}).status, 0);
    // fill.bin and LAST.TXT go in with one put and must fit; MORE.TXT after them must be refused
    // with the disk-full text.
    writeNoise(work / "fill.bin", 728064 - 1024, 3);
    writeFileText(work / "LAST.TXT", "x");
    writeFileText(work / "MORE.TXT", "y");
    EXPECT_EQ(runTool({"put", full, work / "fill.bin", work / "LAST.TXT"}).status, 0);
    EXPECT_EQ(runTool({"put", full, work / "MORE.TXT"}).err,
              "Disk is full: '" + (work / "MORE.TXT").string() + "'\n");
    return full;
}

fs::path fullRootWithCli(const fs::path &work)
{
    const fs::path root = work / "root.st";
    EXPECT_EQ(runTool({"new", root, "--format", "ss_dd_9"}).status, 0);
    std::vector<std::string> put = {"put", root};
    // kFullRootFiles small files go into the root of a single-sided disk in one put, after which
    // one more must be refused because the root directory is full.
    for (std::size_t i = 0; i < kFullRootFiles; ++i) {
        const fs::path file = work / "many" / ("R" + std::to_string(i) + ".TXT");
        writeFileText(file, std::to_string(i));
        put.push_back(file);
    }
    EXPECT_EQ(runTool(put).status, 0);
    writeFileText(work / "MORE.TXT", "y");
    EXPECT_EQ(runTool({"put", root, work / "MORE.TXT"}).err,
              "Directory is full (max entries reached): '" + (work / "MORE.TXT").string() + "'\n");
    return root;
}

std::span<const char *const> peerDiskSizes()
{
    // Sizes in kilobytes, passed straight to mkfs.fat.
    static const char *const sizes[] = {"720", "1440"};
    return sizes;
}

fs::path makePeerDiskForCli(const std::string &kilobytes, const fs::path &work)
{
    const fs::path host = work / "host";
    writeFileText(host / "readme.txt", "read me");
    writeNoise(host / "big.bin", 9000, 5);
    writeFileText(host / "empty.txt", "");
    const fs::path image = work / ("peer" + kilobytes + ".st");
    // Any image from an earlier run is removed so mkfs.fat -C creates it anew.
    fs::remove(image);
    // -A selects mkfs.fat's Atari variant.
    const ProgramRun made = runProgram({*findProgram("mkfs.fat"), "-A", "-C", image, kilobytes});
    EXPECT_EQ(made.status, 0) << made.output;
    // mtools addresses the image given by -i with ::/ paths; mmd makes the folders, and mcopy
    // copies each host file under an upper-case name.
    const std::vector<std::vector<std::string>> fills = {
        {"mmd", "-i", image, "::/GAMES", "::/GAMES/SUB", "::/EMPTY"},
        {"mcopy", "-i", image, host / "readme.txt", "::/README.TXT"},
        {"mcopy", "-i", image, host / "big.bin", "::/GAMES/BIG.BIN"},
        {"mcopy", "-i", image, host / "empty.txt", "::/GAMES/SUB/EMPTY.TXT"},
    };
    for (const auto &fill : fills) {
        const ProgramRun result = runMtools(fill);
        EXPECT_EQ(result.status, 0) << fill[0] << "\n" << result.output;
    }
    return image;
}

void editPeerDiskWithCli(const fs::path &image, const fs::path &work, const StepCheck &check)
{
    const std::string disk = image.string();
    // Puts big.bin into GAMES/SUB next to EMPTY.TXT, makes NEW/DEEPER, renames README.TXT, moves
    // GAMES/BIG.BIN and removes the empty EMPTY folder; editedPeerDiskTree lists the result.
    runEdits(
        {
            {"put", disk, work / "host" / "big.bin", "--to", "/GAMES/SUB"},
            {"mkdir", disk, "/NEW/DEEPER", "-p"},
            {"ren", disk, "/README.TXT", "INFO.TXT"},
            {"mv", disk, "/GAMES/BIG.BIN", "/NEW/DEEPER"},
            {"rm", disk, "/EMPTY"},
        },
        check);
}

std::vector<std::string> editedPeerDiskTree()
{
    return {"GAMES/",   "GAMES/SUB/", "GAMES/SUB/BIG.BIN", "GAMES/SUB/EMPTY.TXT",
            "INFO.TXT", "NEW/",       "NEW/DEEPER/",       "NEW/DEEPER/BIG.BIN"};
}
