/*
 * Runs the tool's new command with --from, which builds a disk image from a host folder or a zip
 * archive, then inspects the image with ls, info, check and get. The fixture's tree holds AUTO
 * programs whose disk order must follow their case-blind names, and two long names that shorten to
 * the same 8.3 name. The tests cover the automatic choice of the smallest format that fits, a
 * given preset and label, refusal to replace an image without --force, an image built inside its
 * own source tree, a tree too big for any disk, and archives with unsafe members or damaged data.
 */
#include "clitestsupport.h"
#include "support/tempfolder.h"
#include "support/testarchives.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class NewFromFolder : public testing::Test
{
protected:
    // An AUTO folder whose programs sort differently by case and by byte, long names that
    // shorten alike, and a hidden file.
    void SetUp() override
    {
        writeFileText(tree / "auto" / "zz_last.prg", "3");
        // By byte value "Bb_2nd" sorts before "aa_first", but the listing expects it second, so
        // the disk order follows case-blind names.
        writeFileText(tree / "auto" / "Bb_2nd.prg", "2");
        writeFileText(tree / "auto" / "aa_first.prg", "1");
        writeFileText(tree / "Quarterly report 1.txt", "q1");
        writeFileText(tree / "Quarterly report 2.txt", "q2");
        writeFileText(tree / "readme.txt", "r");
        // The listing below has no entry for this dot file.
        writeFileText(tree / ".hidden", "h");
    }

    TempFolder dir;
    // The space in this folder name shows up as the underscore in the MY_DISK label.
    fs::path tree = dir / "My Disk";
};

TEST_F(NewFromFolder, MakesTheSmallestDiskInNameOrderAndPrintsEveryNameThatChanged)
{
    const std::string image = dir / "disk.st";
    const CliResult made = runTool({"new", image, "--from", tree});
    EXPECT_EQ(made.status, 0) << made.err;
    // Only names that changed beyond upper-casing are printed; the second report's short name
    // clashes with the first and takes the ~1 tail.
    EXPECT_EQ(made.out, "Format: ss_dd_9 (360 KB)\n"
                        "Quarterly report 1.txt -> QUARTERL.TXT\n"
                        "Quarterly report 2.txt -> QUARTE~1.TXT\n");
    // Listed in directory order: the order TOS runs AUTO programs in.
    EXPECT_EQ(runTool({"ls", image, "-R"}).out, "AUTO/\n"
                                                "AUTO/AA_FIRST.PRG\n"
                                                "AUTO/BB_2ND.PRG\n"
                                                "AUTO/ZZ_LAST.PRG\n"
                                                "QUARTERL.TXT\n"
                                                "QUARTE~1.TXT\n"
                                                "README.TXT\n");
    EXPECT_NE(runTool({"info", image}).out.find("Label: MY_DISK\n"), std::string::npos);
    EXPECT_EQ(runTool({"check", image}).status, 0);
    // The file is fetched under its shortened name and holds the second report's text, so the
    // names were not swapped.
    EXPECT_EQ(runTool({"get", image, "/QUARTE~1.TXT", dir / "out"}).status, 0);
    EXPECT_EQ(readFileText(dir / "out" / "QUARTE~1.TXT"), "q2");

    // The existing image stays without --force.
    const auto before = readFileBytes(image);
    // Status 1 and identical bytes show the refusal comes before anything is written.
    EXPECT_EQ(runTool({"new", image, "--from", tree}).status, 1);
    EXPECT_EQ(readFileBytes(image), before);
}

TEST_F(NewFromFolder, MadeAgainInsideItsOwnFolderTheDiskLeavesItsEarlierSelfOut)
{
    // The image lies inside the very tree it is built from, so its own file must not be copied
    // onto the disk.
    const std::string image = tree / "auto" / "disk.st";
    const CliResult first = runTool({"new", image, "--from", tree});
    EXPECT_EQ(first.status, 0) << first.err;
    const std::string listing = runTool({"ls", image, "-R"}).out;
    EXPECT_EQ(listing.find("DISK.ST"), std::string::npos) << listing;

    // On the second run DISK.ST already exists in the tree; the same output and listing show it
    // was left out again.
    const CliResult again = runTool({"new", image, "--from", tree, "--force"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, first.out);
    EXPECT_EQ(runTool({"ls", image, "-R"}).out, listing);
}

TEST_F(NewFromFolder, TakesTheGivenPresetAndLabel)
{
    const std::string image = dir / "disk.msa";
    const CliResult made =
        runTool({"new", image, "--from", tree, "--format", "ds_dd_10", "--label", "games"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out.substr(0, made.out.find('\n')), "Format: ds_dd_10 (800 KB)");
    const std::string info = runTool({"info", image}).out;
    EXPECT_NE(info.find("Label: GAMES\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Sectors per track: 10\n"), std::string::npos) << info;
    // --tracks cannot be combined with --from; this gives status 2, not the 1 of a build that
    // fails.
    EXPECT_EQ(runTool({"new", dir / "x.st", "--from", tree, "--tracks", "80"}).status, 2);
}

TEST_F(NewFromFolder, ATreeThatFitsNoDiskSaysByHowMuchAndWritesNothing)
{
    // 1500 KB in files of 100 KB, and the rest in whole clusters (512 bytes on the largest
    // disk, 1024 on ds_dd_9): 1503.5 KB against 1423.5 KB free, 1507 against 711.
    for (int i = 0; i < 15; ++i)
        writeFileText(tree / ("part" + std::to_string(i)), std::string(100 * 1024, 'x'));
    const std::string image = dir / "disk.st";
    const CliResult tooBig = runTool({"new", image, "--from", tree});
    EXPECT_EQ(tooBig.status, 1);
    EXPECT_EQ(tooBig.err, "'" + tree.string() +
                              "' needs 80 KB more than the largest disk holds (ds_hd_18, "
                              "1.44 MB)\n");
    // No image file appears when the tree fits no disk.
    EXPECT_FALSE(fs::exists(image));

    const CliResult chosen = runTool({"new", image, "--from", tree, "--format", "ds_dd_9"});
    EXPECT_EQ(chosen.err,
              "'" + tree.string() + "' needs 796 KB more than the disk holds (ds_dd_9, 720 KB)\n");
    EXPECT_FALSE(fs::exists(image));
    // A missing source folder also fails and leaves no image behind.
    EXPECT_EQ(runTool({"new", image, "--from", dir / "missing"}).status, 1);
    EXPECT_FALSE(fs::exists(image));
}

TEST_F(NewFromFolder, AnArchiveMakesTheDiskLikeAFolderAndListsWhatItLeftOut)
{
    const auto bytes = [](const std::string &text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    const fs::path archive = dir / "Best Of.zip";
    writeFileBytes(archive,
                   zipArchive({{"auto/b.prg", bytes("2")},
                               {"auto/A.PRG", bytes("1")},
                               {"Long file name.doc", bytes("d")},
                               {"../outside.txt", bytes("o")},
                               {"link\x1b[2J", bytes("/etc"), ArchiveMemberFile::Kind::link}}));
    const std::string image = dir / "best.msa";
    const CliResult made = runTool({"new", image, "--from", archive});
    // Skipped members make the run end with status 1, although the disk is still written with
    // everything else.
    EXPECT_EQ(made.status, 1);
    EXPECT_EQ(made.out, "Format: ss_dd_9 (360 KB)\n"
                        "Long file name.doc -> LONGFILE.DOC\n");
    // A member's name cannot send the terminal control sequences.
    EXPECT_EQ(made.err, "Skipped member outside the archive's tree: " + archive.string() +
                            "/../outside.txt\n"
                            "Skipped link: " +
                            archive.string() + "/link\\x1B[2J\n");
    // A.PRG comes before B.PRG on the disk although the archive lists it second.
    EXPECT_EQ(runTool({"ls", image, "-R"}).out, "AUTO/\n"
                                                "AUTO/A.PRG\n"
                                                "AUTO/B.PRG\n"
                                                "LONGFILE.DOC\n");
    // The label comes from the archive's name without its extension, its space turned into an
    // underscore.
    EXPECT_NE(runTool({"info", image}).out.find("Label: BEST_OF\n"), std::string::npos);

    // A damaged archive writes nothing and names the file.
    std::string text;
    // Builds at least 4096 bytes of text, then overwrites 40 bytes from offset 60 of the archive
    // with 0xFF.
    for (int i = 0; text.size() < 4096; ++i)
        text += std::to_string(i * i) + " ";
    std::vector<std::uint8_t> damaged = zipArchive({{"text.txt", bytes(text)}});
    std::fill_n(damaged.begin() + 60, 40, 0xFF);
    writeFileBytes(archive, damaged);
    const std::string other = dir / "other.st";
    const CliResult refused = runTool({"new", other, "--from", archive});
    EXPECT_EQ(refused.status, 1);
    // rfind from position 0 checks that the message starts with the quoted archive path.
    EXPECT_EQ(refused.err.rfind("'" + archive.string() + "': ", 0), 0u) << refused.err;
    EXPECT_FALSE(fs::exists(other));
}

} // namespace
