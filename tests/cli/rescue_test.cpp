/*
 * Tests how the tool's check and get commands handle damaged images: a FAT chain that runs into a
 * free cluster, and an image file cut short. The helpers make a ds_dd_9 disk with the tool itself
 * and then patch its bytes directly, so the layout the comments rely on (one boot sector, two
 * five-sector FATs, a root at sector 11, 1024-byte clusters) must match what new produces. The
 * tests expect get to copy every readable item and name each damaged one, to save a readable start
 * only under --salvage as a .partial file, and never to overwrite what is already there.
 */
#include "clitestsupport.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Sets a FAT12 entry in both FAT copies of a ds_dd_9 disk made by the tool.
void setFatEntry(const fs::path &image, std::uint16_t cluster, std::uint16_t value)
{
    std::vector<std::uint8_t> bytes = readFileBytes(image);
    // The first FAT starts at sector 1 and the second five sectors later; both are patched so that
    // the two copies agree.
    for (const std::size_t fat : {std::size_t(512), std::size_t(6 * 512)}) {
        // FAT12 packs two 12-bit entries into three bytes, so entry n starts at byte n*3/2:
        // cluster 5 gives offset 7 and takes the odd branch.
        const std::size_t p = fat + cluster * 3u / 2u;
        // An even entry fills byte p and the low nibble of p+1, an odd one the high nibble of p
        // and all of p+1; the nibble shared with the neighbouring entry is kept.
        if (cluster % 2 == 0) {
            bytes[p] = std::uint8_t(value & 0xFF);
            bytes[p + 1] = std::uint8_t((bytes[p + 1] & 0xF0) | (value >> 8));
        } else {
            bytes[p] = std::uint8_t((bytes[p] & 0x0F) | (value & 0x0F) << 4);
            bytes[p + 1] = std::uint8_t(value >> 4);
        }
    }
    writeFileBytes(image, bytes);
}

// A ds_dd_9 disk holding DOCS (A.TXT, B.DAT, C.TXT) and TOP.TXT, where the second of
// B.DAT's three clusters reads as free.
std::string imageWithADamagedFile(const TempFolder &dir)
{
    const std::string image = dir / "a.st";
    EXPECT_EQ(runTool({"new", image, "--format", "ds_dd_9"}).status, 0);
    writeFileText(dir / "host" / "docs" / "a.txt", "first");
    writeFileText(dir / "host" / "docs" / "b.dat", std::string(3000, 'b'));
    writeFileText(dir / "host" / "docs" / "c.txt", "last");
    writeFileText(dir / "host" / "top.txt", "top");
    EXPECT_EQ(runTool({"put", image, dir / "host" / "docs", dir / "host" / "top.txt"}).status, 0);
    // DOCS takes cluster 2, A.TXT 3, B.DAT 4 to 6.
    setFatEntry(image, 5, 0);
    return image;
}

const std::string kDamage =
    "Corrupt filesystem: B.DAT: the chain runs into cluster 5, marked free";

TEST(Rescue, GetCopiesEverythingReadableAndNamesEachDamagedFile)
{
    TempFolder dir;
    const std::string image = imageWithADamagedFile(dir);
    // Items are counted as named at the top of the request: from "/" they are DOCS and TOP.TXT,
    // and DOCS is not whole.
    const auto summary = [&](const std::string &folder, int copied) {
        return std::to_string(copied) + " of 2 items were copied whole to '" +
               (dir / folder).string() + "'\n";
    };

    // Status 1 marks the partial success; the rest of the tree is still copied.
    const CliResult plain = runTool({"get", image, "/", dir / "out"});
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.err, "DOCS\\B.DAT was not copied: " + kDamage + "\n" + summary("out", 1));
    EXPECT_EQ(treeOf(dir / "out"),
              (std::vector<std::string>{"DOCS/", "DOCS/A.TXT", "DOCS/C.TXT", "TOP.TXT"}));
    EXPECT_EQ(readFileText(dir / "out" / "DOCS" / "C.TXT"), "last");

    const CliResult salvaged =
        runTool({"get", image, "/docs", "/top.txt", dir / "saved", "--salvage"});
    EXPECT_EQ(salvaged.status, 1);
    EXPECT_EQ(salvaged.err, "DOCS\\B.DAT is damaged: its first 2048 of 3000 bytes were saved as "
                            "B.DAT.partial: " +
                                kDamage + "\n" + summary("saved", 1));
    EXPECT_EQ(readFileText(dir / "saved" / "DOCS" / "B.DAT.partial"), std::string(2048, 'b'));
    EXPECT_EQ(readFileText(dir / "saved" / "DOCS" / "A.TXT"), "first");
}

TEST(Rescue, GetNeverReplacesWhatItWroteAndSaysWhereItStopped)
{
    TempFolder dir;
    const std::string image = imageWithADamagedFile(dir);
    const std::string out = dir / "out";

    // The root holds TOP.TXT as well: named twice, it is written once.
    const CliResult twice = runTool({"get", image, "/top.txt", "/", out, "--force"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(twice.err, "DOCS\\B.DAT was not copied: " + kDamage +
                             "\nTOP.TXT was not copied: another entry of this copy has the same "
                             "name\n1 of 3 items were copied whole to '" +
                             out + "'\n");

    // An earlier readable part is kept; the damage is still named.
    writeFileText(dir / "part" / "B.DAT.partial", "earlier");
    // An earlier B.DAT.partial is not replaced, and the summary names B.DAT as the point where the
    // run stopped.
    const CliResult partial = runTool({"get", image, "/docs/b.dat", dir / "part", "--salvage"});
    EXPECT_EQ(partial.status, 1);
    EXPECT_EQ(partial.err, "B.DAT was not copied: " + kDamage +
                               "\nFile already exists: B.DAT.partial\n0 of 1 items were copied "
                               "whole to '" +
                               (dir / "part").string() + "'; 'B.DAT' was where it stopped\n");
    EXPECT_EQ(readFileText(dir / "part" / "B.DAT.partial"), "earlier");

    writeFileText(dir / "out" / "TOP.TXT", "mine");
    // Without --force the DOCS folder already in out stops the run at once, so TOP.TXT is never
    // reached and the host's version survives.
    const CliResult kept = runTool({"get", image, "/docs", "/top.txt", out});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "File already exists: DOCS\n0 of 2 items were copied whole to '" + out +
                            "'; 'DOCS' was where it stopped\n");
    EXPECT_EQ(readFileText(dir / "out" / "TOP.TXT"), "mine");
}

// An image file cut short opens with its missing end filled in, but what a file or folder
// held there is lost: named, never passed off as contents.
TEST(Rescue, WhatLayBeyondTheEndOfACutImageFileIsNamedAndNeverCopiedAsContents)
{
    TempFolder dir;
    const std::string image = dir / "a.st";
    ASSERT_EQ(runTool({"new", image, "--format", "ds_dd_9"}).status, 0);
    writeFileText(dir / "host" / "top.txt", "top");
    const std::string big(20000, 'x');
    writeFileText(dir / "host" / "big.dat", big);
    writeFileText(dir / "host" / "late" / "note.txt", "note");
    ASSERT_EQ(runTool({"put", image, dir / "host" / "top.txt", dir / "host" / "big.dat",
                       dir / "host" / "late"})
                  .status,
              0);
    // TOP.TXT takes cluster 2, BIG.DAT 3 to 22, LATE 23; the file now ends with cluster 12.
    std::vector<std::uint8_t> bytes = readFileBytes(image);
    // The data area begins at sector 18 (the root's 7 sectors start at sector 11) and each cluster
    // is 2 sectors, so keeping 18 + 11 * 2 sectors ends the file right after cluster 12.
    bytes.resize((18 + (13 - 2) * 2) * 512);
    writeFileBytes(image, bytes);
    const std::string lost = "lies beyond the end of the image file from byte ";
    const std::string cut = " on: the file is cut short, and what it held there is lost";

    const CliResult check = runTool({"check", image});
    EXPECT_EQ(check.status, 1);
    // BIG.DAT keeps clusters 3 to 12, ten clusters of 1024 bytes, so its loss starts at byte
    // 10240; LATE's only cluster is gone entirely, from byte 0.
    EXPECT_NE(check.out.find("/BIG.DAT: " + lost + "10240" + cut), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("/LATE: " + lost + "0" + cut), std::string::npos) << check.out;

    const CliResult get = runTool({"get", image, "/", dir / "out"});
    EXPECT_EQ(get.status, 1);
    // BIG.DAT is refused outright, while LATE is created empty and counted as not whole.
    EXPECT_EQ(get.err, "BIG.DAT was not copied: Corrupt filesystem: BIG.DAT " + lost + "10240" +
                           cut + "\nLATE is copied only in part: it " + lost + "0" + cut +
                           "\n1 of 3 items were copied whole to '" + (dir / "out").string() +
                           "'\n");
    EXPECT_EQ(treeOf(dir / "out"), (std::vector<std::string>{"LATE/", "TOP.TXT"}));

    // A folder the image lost part of never replaces what the host holds.
    writeFileText(dir / "out" / "LATE" / "NOTE.TXT", "kept");
    // Even --force does not let a folder the image partly lost overwrite the host's folder.
    const CliResult again = runTool({"get", image, "/late", dir / "out", "--force"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("LATE was not copied over the existing item: it " + lost + "0"),
              std::string::npos)
        << again.err;
    EXPECT_EQ(readFileText(dir / "out" / "LATE" / "NOTE.TXT"), "kept");

    EXPECT_EQ(runTool({"get", image, "/big.dat", dir / "part", "--salvage"}).status, 1);
    // Salvage writes exactly the 10240 bytes that still lie inside the image file.
    EXPECT_EQ(readFileText(dir / "part" / "BIG.DAT.partial"), big.substr(0, 10240));
}

} // namespace
