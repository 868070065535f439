/*
 * Runs the tool's single-image commands end to end on disks it builds itself, and checks status,
 * stdout and stderr text. The Cli fixture makes blank or sample disks with the tool's new and put
 * commands inside a TempFolder. Several tests then patch raw image bytes at the offsets given by
 * the two constants to build damaged or unusual volumes. Other tests build read-only sources with
 * helper builders and check that edits reach only a new output file: a .dim file, zip archives and
 * AHDI hard-disk files. The last test calls JsonWriter::quoted directly.
 */
#include "cli/command.h"
#include "cli/jsonwriter.h"
#include "clitestsupport.h"
#include "support/harddiskfiles.h"
#include "support/tempfolder.h"
#include "support/testarchives.h"
#include "support/testfiles.h"
#include "version.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Root directory and FAT copies of a ds_dd_9 disk made by the tool.
constexpr std::size_t kRootOffset = 11 * 512;
// Both offsets hold only for the ds_dd_9 layout, which is what newDisk makes by default.
constexpr std::size_t kSecondFatOffset = 6 * 512;

class Cli : public testing::Test
{
protected:
    // Returns the path even on failure. The EXPECT then reports the tool's error text.
    std::string newDisk(const std::string &name = "a.st", const std::string &format = "ds_dd_9")
    {
        const std::string path = dir / name;
        const CliResult result = runTool({"new", path, "--format", format});
        EXPECT_EQ(result.status, 0) << result.err;
        return path;
    }

    // A disk holding README.TXT and GAMES/PACMAN.PRG.
    std::string sampleDisk(const std::string &name = "a.st")
    {
        const std::string path = newDisk(name);
        writeFileText(dir.path() / "host" / "readme.txt", "hello");
        writeFileText(dir.path() / "host" / "games" / "pacman.prg", "waka");
        // host/games is a folder, so put copies it as GAMES with PACMAN.PRG inside. The root then
        // holds README.TXT in slot 0 and GAMES in slot 1, which the byte patches below rely on.
        const CliResult result =
            runTool({"put", path, dir / "host/readme.txt", dir / "host/games"});
        EXPECT_EQ(result.status, 0) << result.err;
        return path;
    }

    // Compares stderr exactly, including the single trailing newline every message gets.
    static void expectError(const CliResult &result, int status, const std::string &message)
    {
        EXPECT_EQ(result.status, status);
        EXPECT_EQ(result.err, message + "\n");
    }

    TempFolder dir;
};

TEST_F(Cli, AnswersHelpVersionAndUsageErrors)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string outStart;
    };
    // An empty outStart checks nothing on stdout. For usage errors with arguments, stderr must
    // also be exactly one line.
    const Case cases[] = {
        {{}, 2, ""},
        {{"--help"}, 0, "usage: floppywright-cli COMMAND"},
        {{"help", "ls"}, 0, "usage: floppywright-cli ls IMAGE"},
        {{"--version"}, 0, "floppywright-cli " + std::string(floppywrightVersion) + "\n"},
        {{"frobnicate"}, 2, ""},
        {{"ls"}, 2, ""},
        {{"ls", "a.st", "--bogus"}, 2, ""},
        {{"ren", "a.st", "A", "B", "C"}, 2, ""},
        {{"put", "a.st", "x", "--to"}, 2, ""},
        {{"info", "a.st", "--json=yes"}, 2, ""},
    };
    for (const Case &c : cases) {
        const CliResult result = runTool(c.args);
        EXPECT_EQ(result.status, c.status) << testing::PrintToString(c.args);
        EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart);
        if (c.status == 2 && !c.args.empty()) {
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        }
    }
}

TEST_F(Cli, EveryCommandExplainsItself)
{
    // A command added without help text fails here.
    for (const Command &command : allCommands()) {
        const CliResult result = runTool({std::string(command.name), "--help"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out.rfind("usage: floppywright-cli " + std::string(command.name), 0), 0u)
            << result.out;
    }
}

TEST_F(Cli, NewMakesEveryPresetInBothContainersAndKeepsExistingFiles)
{
    // The byte count is tracks × sides × sectors × 512. For example, ds_dd_10 is 80 × 2 × 10 × 512
    // = 819200.
    const std::pair<std::string, std::string> presets[] = {
        {"ss_dd_9", "368640"},  {"ds_dd_9", "737280"},   {"ds_dd_10", "819200"},
        {"ds_dd_11", "901120"}, {"ds_hd_18", "1474560"},
    };
    for (const auto &[preset, bytes] : presets) {
        // The uppercase .MSA checks that the extension is matched regardless of case.
        for (const std::string extension : {".st", ".MSA"}) {
            const std::string path = newDisk(preset + extension, preset);
            const CliResult info = runTool({"info", path, "--json"});
            EXPECT_NE(info.out.find("\"totalBytes\":" + bytes), std::string::npos) << info.out;
            EXPECT_EQ(runTool({"check", path}).status, 0);
        }
    }
    // The ds_dd_9.st made in the loop above is reused as the file in the way.
    const std::string path = dir / "ds_dd_9.st";
    const auto before = readFileBytes(path);
    expectError(runTool({"new", path, "--format", "ds_hd_18"}), 1,
                "File already exists: ds_dd_9.st");
    EXPECT_EQ(readFileBytes(path), before);
    // With --force the file is replaced by the 1474560-byte ds_hd_18 image.
    EXPECT_EQ(runTool({"new", path, "--format", "ds_hd_18", "--force"}).status, 0);
    EXPECT_EQ(readFileBytes(path).size(), 1474560u);
}

TEST_F(Cli, NewTakesCustomGeometriesWithinTheLimitsOnly)
{
    struct Case
    {
        std::vector<std::string> options;
        int status;
    };
    // 82 tracks, 2 sides and 10 sectors pass. 69 or 91 tracks, 3 sides and 28 sectors are out of
    // range. A partial geometry, a preset mixed with geometry, an unknown preset, or nothing at
    // all is a usage error.
    const Case cases[] = {
        {{"--tracks", "82", "--sides", "2", "--sectors", "10"}, 0},
        {{"--tracks", "69", "--sides", "2", "--sectors", "9"}, 2},
        {{"--tracks", "91", "--sides", "2", "--sectors", "9"}, 2},
        {{"--tracks", "80", "--sides", "3", "--sectors", "9"}, 2},
        {{"--tracks", "80", "--sides", "1", "--sectors", "28"}, 2},
        {{"--tracks", "80", "--sides", "1", "--sectors", "9x"}, 2},
        {{"--tracks", "80", "--sides", "1"}, 2},
        {{"--format", "ds_dd_9", "--tracks", "80"}, 2},
        {{"--format", "hd"}, 2},
        {{}, 2},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"new", dir / "c.st"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliResult result = runTool(args);
        EXPECT_EQ(result.status, c.status) << testing::PrintToString(c.options) << result.err;
        // A refused geometry leaves no file behind.
        EXPECT_EQ(fs::exists(dir / "c.st"), c.status == 0);
        if (c.status == 0) {
            EXPECT_NE(runTool({"info", dir / "c.st"}).out.find("Tracks: 82\n"), std::string::npos);
            fs::remove(dir / "c.st");
        }
    }
    // new refuses .img and .dim names with status 2, whatever the preset.
    EXPECT_EQ(runTool({"new", dir / "c.img", "--format", "ds_dd_9"}).status, 2);
    EXPECT_EQ(runTool({"new", dir / "c.dim", "--format", "ds_dd_9"}).status, 2);
}

TEST_F(Cli, InfoShowsTheVolume)
{
    const std::string path = dir / "l.st";
    ASSERT_EQ(runTool({"new", path, "--format", "ds_dd_9", "--label", "My Disk"}).status, 0);
    // Bytes 2 to 7 hold the formatter's name, 8 to 10 the serial number, low byte first.
    auto bytes = readFileBytes(path);
    const std::string oem = "Loader";
    std::copy(oem.begin(), oem.end(), bytes.begin() + 2);
    // The bytes 0x12, 0x34, 0xA6, read low byte first, print as A63412.
    bytes[8] = 0x12;
    bytes[9] = 0x34;
    bytes[10] = 0xA6;
    writeFileBytes(path, bytes);

    const CliResult info = runTool({"info", path});
    EXPECT_EQ(info.status, 0);
    // The label given as My Disk comes back uppercased.
    for (const char *line :
         {"Format: ST (raw)\n", "Free bytes: 728064\n", "Label: MY DISK\n",
          "Cluster bytes: 1024\n", "OEM: Loader\n", "Serial number: A63412\n", "Executable: no\n"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << info.out;
    // The JSON holds the same facts on one line, in a fixed key order.
    EXPECT_EQ(runTool({"info", path, "--json"}).out,
              R"x({"format":"ST (raw)","tracks":80,"sides":2,"sectorsPerTrack":9,)x"
              R"x("bytesPerSector":512,"totalBytes":737280,"freeBytes":728064,)x"
              R"x("clusterBytes":1024,"label":"MY DISK","oem":"Loader","serial":"A63412",)x"
              R"x("executable":false})x"
              "\n");
}

TEST_F(Cli, PutListsAndGetsTreesBack)
{
    const std::string path = newDisk();
    writeFileText(dir.path() / "host" / "My Letter.txt", "dear");
    // No listing below shows .hidden, so dot files on the host are not copied.
    writeFileText(dir.path() / "host" / "tree" / ".hidden", "no");
    writeFileText(dir.path() / "host" / "tree" / "inner" / "data.bin", "inner");
    fs::create_directories(dir.path() / "host" / "tree" / "empty");
    ASSERT_EQ(runTool({"mkdir", path, "/DEST"}).status, 0);
    // --to \dest, with a backslash and lowercase letters, must find /DEST.
    const CliResult put =
        runTool({"put", path, dir / "host/My Letter.txt", dir / "host/tree", "--to", "\\dest"});
    ASSERT_EQ(put.status, 0) << put.err;

    const CliResult tree = runTool({"ls", path, "/Dest", "-R"});
    EXPECT_EQ(tree.status, 0);
    std::vector<std::string> lines;
    std::stringstream text(tree.out);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    // Sorted, so the test does not depend on the order ls -R prints in.
    std::sort(lines.begin(), lines.end());
    // My Letter.txt becomes MYLETTER.TXT: the space is dropped and the name uppercased.
    EXPECT_EQ(lines, (std::vector<std::string>{"MYLETTER.TXT", "TREE/", "TREE/EMPTY/",
                                               "TREE/INNER/", "TREE/INNER/DATA.BIN"}));
    EXPECT_EQ(runTool({"ls", path}).out, "DEST/\n");

    // Long form: attribute flags, size or <DIR>, date and time, two spaces, then the name. The
    // file shows the A flag; the folder shows no flags.
    const std::regex longLine(R"x(---A +4 B \d\d\.\d\d\.\d\d \d\d:\d\d  MYLETTER\.TXT\n)x"
                              R"x(---- +<DIR> \d\d\.\d\d\.\d\d \d\d:\d\d  TREE/\n)x");
    EXPECT_TRUE(std::regex_match(runTool({"ls", path, "dest", "-l"}).out, longLine))
        << runTool({"ls", path, "dest", "-l"}).out;
    // attributes 32 matches the A flag in the long listing.
    const std::regex json(
        R"x(\[\{"name":"MYLETTER.TXT","path":"MYLETTER.TXT","isDir":false,"size":4,)x"
        R"x("attributes":32,"date":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d"\},.*"path":"TREE/INNER/DATA.BIN".*\]\n)x");
    EXPECT_TRUE(std::regex_match(runTool({"ls", path, "dest", "-R", "--json"}).out, json));

    const std::string longTree = runTool({"ls", path, "dest", "-lR"}).out;
    // -lR lists five entries, one per line.
    EXPECT_EQ(std::count(longTree.begin(), longTree.end(), '\n'), 5) << longTree;
    // -lx bundles an unknown flag, so it is a usage error.
    EXPECT_EQ(runTool({"ls", path, "dest", "-lx"}).status, 2);

    // get copies the named folder itself, so everything lands under out/DEST.
    const CliResult get = runTool({"get", path, "/dest", dir / "out"});
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(
        treeOf(dir.path() / "out"),
        (std::vector<std::string>{"DEST/", "DEST/MYLETTER.TXT", "DEST/TREE/", "DEST/TREE/EMPTY/",
                                  "DEST/TREE/INNER/", "DEST/TREE/INNER/DATA.BIN"}));
    EXPECT_EQ(readFileText(dir.path() / "out/DEST/TREE/INNER/DATA.BIN"), "inner");
    EXPECT_EQ(runTool({"check", path}).status, 0);
}

TEST_F(Cli, PutReplacesAnEntryOnlyWhenForced)
{
    const std::string path = sampleDisk();
    const auto before = readFileBytes(path);
    // A host file named games collides with the disk's GAMES folder.
    writeFileText(dir.path() / "new" / "games", "now a file");
    expectError(runTool({"put", path, dir / "new/games"}), 1, "File already exists: GAMES");
    EXPECT_EQ(readFileBytes(path), before);

    EXPECT_EQ(runTool({"put", path, dir / "new/games", "--force"}).status, 0);
    // GAMES is shown without a slash: it is now a file.
    EXPECT_EQ(runTool({"ls", path}).out, "README.TXT\nGAMES\n");
    // The folder's tree went with it: nothing is left allocated.
    EXPECT_EQ(runTool({"check", path}).status, 0);
}

TEST_F(Cli, PutNeverReplacesWhatItWroteItselfAndNamesTheShortenedItems)
{
    const std::string path = sampleDisk();
    const std::string first = dir / "host/Quarterly report 2023.txt";
    const std::string second = dir / "host/Quarterly report 2024.txt";
    writeFileText(first, "2023");
    writeFileText(second, "2024");
    // Forcing replaces only what was there before this command.
    ASSERT_EQ(runTool({"put", path, first}).status, 0);
    // first is already on the disk, so --force replaces it in place as QUARTERL.TXT. second
    // shortens to the same name, but must not replace what this run just wrote, so it gets the ~1
    // form.
    const CliResult put = runTool({"put", path, first, second, "--force", "--json"});
    ASSERT_EQ(put.status, 0) << put.err;
    // The shortened names go to stderr even when JSON is asked for. The same pairs also go to
    // stdout as JSON.
    EXPECT_EQ(put.err,
              "Stored " + first + " as QUARTERL.TXT\nStored " + second + " as QUARTE~1.TXT\n");
    EXPECT_EQ(put.out, "{\"renamed\":[{\"host\":" + JsonWriter::quoted(first) +
                           ",\"name\":\"QUARTERL.TXT\"},{\"host\":" + JsonWriter::quoted(second) +
                           ",\"name\":\"QUARTE~1.TXT\"}]}\n");
    EXPECT_EQ(runTool({"ls", path}).out, "README.TXT\nGAMES/\nQUARTERL.TXT\nQUARTE~1.TXT\n");
    const CliResult got = runTool({"get", path, "/QUARTERL.TXT", "/QUARTE~1.TXT", dir / "back"});
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(readFileText(dir.path() / "back/QUARTERL.TXT"), "2023");
    EXPECT_EQ(readFileText(dir.path() / "back/QUARTE~1.TXT"), "2024");
    EXPECT_EQ(runTool({"check", path}).status, 0);
}

TEST_F(Cli, FailedCommandsSaveNothing)
{
    const std::string path = sampleDisk();
    const auto before = readFileBytes(path);
    writeFileText(dir.path() / "small.txt", "fits");
    // 800000 bytes is more than the whole 737280-byte disk. The put fails, even though small.txt
    // would have fitted, and nothing is saved.
    writeFileText(dir.path() / "huge.bin", std::string(800000, 'x'));

    expectError(runTool({"put", path, dir / "small.txt", dir / "huge.bin"}), 1,
                "Disk is full: '" + (dir / "huge.bin").string() + "'");
    // rm of an existing name and a missing name removes neither.
    expectError(runTool({"rm", path, "/README.TXT", "/NOPE"}), 1, "File not found: /NOPE");
    expectError(runTool({"put", path, dir / "missing.txt"}), 1,
                "File not found: '" + (dir / "missing.txt").string() + "'");
    expectError(runTool({"mkdir", path, "/X/Y"}), 1, "File not found: /X");
    expectError(runTool({"put", path, dir / "small.txt", "--to", "/README.TXT"}), 1,
                "/README.TXT is not a directory");
    // None of the five failing commands changed the file.
    EXPECT_EQ(readFileBytes(path), before);
    // A missing image gives status 1, not a usage error.
    EXPECT_EQ(runTool({"ls", dir / "nothing.st"}).status, 1);
}

TEST_F(Cli, EditsFoldersAndNames)
{
    const std::string path = sampleDisk();
    EXPECT_EQ(runTool({"mkdir", path, "/a/b", "-p"}).status, 0);
    // The uppercase repeat succeeds because --parents accepts folders that already exist.
    EXPECT_EQ(runTool({"mkdir", path, "/A/B", "--parents"}).status, 0);
    expectError(runTool({"mkdir", path, "/a"}), 1, "File already exists: A");
    expectError(runTool({"ren", path, "/README.TXT", "games"}), 1, "File already exists: GAMES");
    // The lowercase name still finds README.TXT. The space is dropped from the new name, giving
    // README.DOC.
    EXPECT_EQ(runTool({"ren", path, "/readme.txt", "read me.doc"}).status, 0);
    // mv takes several sources, with the destination last.
    EXPECT_EQ(runTool({"mv", path, "/README.DOC", "/games", "/a/b"}).status, 0);
    EXPECT_EQ(runTool({"ls", path, "/", "-R"}).out,
              "A/\nA/B/\nA/B/README.DOC\nA/B/GAMES/\nA/B/GAMES/PACMAN.PRG\n");
    expectError(runTool({"mv", path, "/A", "/A/B"}), 1, "Cannot move a folder into itself: A");
    // The root cannot be removed.
    expectError(runTool({"rm", path, "/"}), 1, "Invalid filename: /");
    EXPECT_EQ(runTool({"rm", path, "/A"}).status, 0);
    EXPECT_EQ(runTool({"ls", path}).out, "");
    // Free bytes are back to a blank disk's 728064, so nothing stayed allocated.
    EXPECT_NE(runTool({"info", path, "--json"}).out.find("\"freeBytes\":728064"),
              std::string::npos);
    EXPECT_EQ(runTool({"check", path}).status, 0);
}

TEST_F(Cli, ReadOnlySourcesAreChangedOnlyIntoANewFile)
{
    const std::string st = sampleDisk();
    // A 32-byte header in front of a plain disk's sectors gives a .dim file. The tool reads it but
    // will not write it.
    std::vector<std::uint8_t> dim(32, 0);
    dim[0] = dim[1] = 0x42;
    dim[6] = 1;
    dim[8] = 9;
    dim[12] = 79;
    const auto sectors = readFileBytes(st);
    dim.insert(dim.end(), sectors.begin(), sectors.end());
    const std::string source = dir / "a.dim";
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char *>(dim.data()), std::streamsize(dim.size()));

    expectError(runTool({"rm", source, "/README.TXT"}), 1, "Disk image is read-only");
    // An output to .dim is refused as a usage error, while an .msa output works.
    EXPECT_EQ(runTool({"rm", source, "/README.TXT", "-o", dir / "b.dim"}).status, 2);
    EXPECT_EQ(runTool({"rm", source, "/README.TXT", "-o", dir / "b.msa"}).status, 0);
    // The source keeps every byte and still lists README.TXT.
    EXPECT_EQ(readFileBytes(source), dim);
    EXPECT_EQ(runTool({"ls", dir / "b.msa"}).out, "GAMES/\n");
    EXPECT_EQ(runTool({"ls", source}).out, "README.TXT\nGAMES/\n");
    EXPECT_FALSE(fs::exists(dir / "b.dim"));

    // A hard-disk image whose first partition is the same volume.
    std::vector<std::uint8_t> ahd(512, 0);
    std::copy_n("GEM", 3, ahd.begin() + 455);
    ahd[461] = 1;         // first sector 1, big-endian
    ahd[464] = 1440 >> 8; // 1440 sectors, big-endian
    ahd[465] = 1440 & 0xFF;
    // With first sector 1, the volume's sectors appended right after this 512-byte sector form the
    // partition.
    ahd.insert(ahd.end(), sectors.begin(), sectors.end());
    const std::string hardDisk = dir / "disk.AHD";
    std::ofstream(hardDisk, std::ios::binary)
        .write(reinterpret_cast<const char *>(ahd.data()), std::streamsize(ahd.size()));
    // The AHD file is read-only in the same way as the .dim file.
    expectError(runTool({"mkdir", hardDisk, "/NEW"}), 1, "Disk image is read-only");
    EXPECT_EQ(readFileBytes(hardDisk), ahd);
    EXPECT_EQ(runTool({"mkdir", hardDisk, "/NEW", "-o", dir / "c.st"}).status, 0);
    EXPECT_EQ(runTool({"ls", dir / "c.st"}).out, "README.TXT\nGAMES/\nNEW/\n");
}

TEST_F(Cli, ArchivesOpenTheDiskImageNamedByMember)
{
    const std::string a = sampleDisk("a.st");
    const std::string b = newDisk("b.msa");
    const std::string zip = dir / "disks.zip";
    // notes.txt is no disk image, and the error's list of choices leaves it out.
    writeFileBytes(zip, zipArchive({{"A.ST", readFileBytes(a)},
                                    {"notes.txt", {'n'}},
                                    {"sub/B.MSA", readFileBytes(b)}}));
    const auto before = readFileBytes(zip);

    expectError(runTool({"ls", zip}), 1,
                "Invalid disk image format: The archive holds several disk images; choose one "
                "of A.ST, sub/B.MSA ('" +
                    zip + "')");
    // --member matches regardless of case, and the name includes the folder part.
    EXPECT_EQ(runTool({"ls", zip, "--member", "a.st"}).out, "README.TXT\nGAMES/\n");
    EXPECT_EQ(runTool({"info", zip, "--member", "sub/b.msa"}).status, 0);
    expectError(runTool({"ls", zip, "--member", "C.ST"}), 1,
                "Invalid disk image format: The archive holds no disk image named 'C.ST'; it "
                "holds A.ST, sub/B.MSA ('" +
                    zip + "')");
    // --member on a plain image is a usage error.
    EXPECT_EQ(runTool({"ls", a, "--member", "A.ST"}).status, 2);

    // Read-only: changes go to a new file, here a gzip'd one, which is then edited in place.
    expectError(runTool({"rm", zip, "--member", "A.ST", "/README.TXT"}), 1,
                "Disk image is read-only");
    const std::string packed = dir / "out.st.gz";
    EXPECT_EQ(runTool({"rm", zip, "--member", "A.ST", "/README.TXT", "-o", packed}).status, 0);
    EXPECT_EQ(runTool({"mkdir", packed, "/NEW"}).status, 0);
    EXPECT_EQ(runTool({"ls", packed}).out, "NEW/\nGAMES/\n"); // in the slot README.TXT left
    EXPECT_EQ(readFileBytes(packed).at(0), 0x1F);             // still gzip'd
    EXPECT_EQ(readFileBytes(zip), before);
}

TEST_F(Cli, AHardDiskFileIsReadOnlyWhereItsPartitionLies)
{
    // 1 GiB on the host (sparse), with the volume near its end: far more than a whole read
    // may take.
    const auto sectors = readFileBytes(sampleDisk());
    // 2000000 sectors × 512 is 1024000000 bytes, so the volume ends just over 1024737280, inside
    // the 1 GiB file.
    constexpr std::uint32_t start = 2000000;
    std::vector<std::uint8_t> root(512, 0);
    std::copy_n("BGM", 3, root.begin() + 455);
    // Both fields are big-endian: i = 0..3 shifts by 24, 16, 8 and 0. The second field is the
    // sector count, 737280 / 512 = 1440.
    for (int i = 0; i < 4; ++i) {
        root[458 + i] = std::uint8_t(start >> (24 - 8 * i));
        root[462 + i] = std::uint8_t((sectors.size() / 512) >> (24 - 8 * i));
    }
    const std::string hardDisk = dir / "big.ahd";
    {
        std::ofstream file(hardDisk, std::ios::binary);
        file.write(reinterpret_cast<const char *>(root.data()), std::streamsize(root.size()));
        // Seeking past the end leaves a hole; resize_file then grows the file to 1 GiB.
        file.seekp(std::streamoff(start) * 512);
        file.write(reinterpret_cast<const char *>(sectors.data()),
                   std::streamsize(sectors.size()));
    }
    fs::resize_file(hardDisk, std::uintmax_t(1) << 30);
    const CliResult info = runTool({"info", hardDisk});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("Format: AHD Hard Disk Partition\n"), std::string::npos) << info.out;
    EXPECT_EQ(runTool({"ls", hardDisk}).out, "README.TXT\nGAMES/\n");
}

TEST_F(Cli, HardDiskPartitionsAreListedAndChosenByNumber)
{
    // A floppy-sized GEM partition, a RAW one, a FAT16 BGM partition of 2048-byte sectors and
    // a GEM partition that holds no volume.
    const auto floppy = readFileBytes(sampleDisk());
    Bytes file;
    putAHDIEntry(file, 0, 0, {"GEM", 1, 1440});
    putAHDIEntry(file, 0, 1, {"RAW", 1441, 8});
    // 5000 × 4 = 20000 units of 512 bytes, which is the 5000 sectors of 2048 bytes: 10240000
    // bytes, as info reports.
    putAHDIEntry(file, 0, 2, {"BGM", 1449, 5000 * 4});
    putAt(file, 1, floppy);
    putAHDIEntry(file, 0, 3, {"GEM", 21449, 16});
    putAt(file, 1449, blankFAT16Volume({5000, 2048, 1, 256}, "SECOND"));
    // The file now extends through partition 4's sixteen sectors. Its boot sector gives 0 bytes
    // per sector, as the last check below expects.
    putAt(file, 21449 + 15, Bytes(512, 0));
    const std::string hardDisk = dir / "hd.ahd";
    writeFileBytes(hardDisk, file);

    // Partitions are numbered from 1, and 3 is the BGM one.
    const CliResult info = runTool({"info", hardDisk, "--partition", "3"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("Bytes per sector: 2048\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Partition 1: GEM, 737280 bytes from sector 1\n"
                            "Partition 2: RAW, 4096 bytes from sector 1441, not GEMDOS\n"
                            "Partition 3: BGM, 10240000 bytes from sector 1449, label SECOND "
                            "(shown)\n"
                            "Partition 4: GEM, 8192 bytes from sector 21449\n"),
              std::string::npos)
        << info.out;
    // Without --partition the first partition is used.
    const CliResult json = runTool({"info", hardDisk, "--json"});
    EXPECT_NE(json.out.find(R"("partition":1,"partitions":[{"number":1,"id":"GEM",)"
                            R"("firstSector":1,"bytes":737280,"gemdos":true,"label":""},)"),
              std::string::npos)
        << json.out;

    EXPECT_EQ(runTool({"ls", hardDisk}).out, "README.TXT\nGAMES/\n");
    // The edit goes into a new .st file, and the .ahd keeps every byte.
    EXPECT_EQ(runTool({"put", hardDisk, "--partition", "3", dir / "host/readme.txt", "-o",
                       dir / "second.st"})
                  .status,
              0);
    EXPECT_EQ(runTool({"ls", dir / "second.st"}).out, "README.TXT\n");
    EXPECT_EQ(runTool({"check", dir / "second.st"}).status, 0);
    EXPECT_EQ(readFileBytes(hardDisk), file);

    expectError(runTool({"ls", hardDisk, "--partition", "2"}), 1,
                "Invalid disk image format: Partition 2 of the AHD file is not a GEMDOS "
                "partition (ID: 'RAW') ('" +
                    hardDisk + "')");
    expectError(runTool({"ls", hardDisk, "--partition", "4"}), 1,
                "Corrupt filesystem: the boot sector gives 0 bytes per sector");
    // A non-numeric partition number and 0 are both usage errors.
    EXPECT_EQ(runTool({"ls", hardDisk, "--partition", "two"}).status, 2);
    EXPECT_EQ(runTool({"ls", hardDisk, "--partition", "0"}).status, 2);
}

// A raw hard disk is edited in place: the chosen partition changes, nothing else does.
TEST_F(Cli, RawHardDisksAreEditedInPlace)
{
    const std::string floppy = dir / "floppy.img";
    writeFileBytes(floppy, readFileBytes(sampleDisk()));
    Bytes file;
    putAHDIEntry(file, 0, 0, {"GEM", 64, 64});
    putAHDIEntry(file, 0, 1, {"BGM", 128, 8192});
    // Partition 1 is filled with 0x5A and the sector after partition 2 with 0xA5. The checks after
    // the edit can then tell that bytes outside partition 2 stayed put.
    putAt(file, 64, Bytes(64 * 512, 0x5A));
    putAt(file, 128, blankFAT16Volume({8192, 512, 1, 256}, "SECOND"));
    putAt(file, 8320, Bytes(512, 0xA5));
    // Both the .img name and the .HD name are edited in place as raw hard disks.
    for (const char *name : {"hd.img", "HD.HD"}) {
        SCOPED_TRACE(name);
        const std::string hardDisk = dir / name;
        writeFileBytes(hardDisk, file);
        const CliResult put =
            runTool({"put", hardDisk, "--partition", "2", dir / "host/readme.txt"});
        EXPECT_EQ(put.status, 0) << put.err;
        EXPECT_EQ(runTool({"ls", hardDisk, "--partition", "2"}).out, "README.TXT\n");
        const CliResult check = runTool({"check", hardDisk, "--partition", "2"});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        const Bytes after = readFileBytes(hardDisk);
        ASSERT_EQ(after.size(), file.size());
        EXPECT_TRUE(std::equal(file.begin(), file.begin() + 128 * 512, after.begin()));
        EXPECT_TRUE(std::equal(file.begin() + 8320 * 512, file.end(), after.begin() + 8320 * 512));
    }

    // A floppy under an .img name has no partition table, so it is refused.
    expectError(runTool({"ls", floppy}), 1,
                "Invalid disk image format: Not a partitioned hard-disk image: no Atari (AHDI) "
                "or DOS partition table found. ('" +
                    floppy + "')");
    // new will not make a .hd file.
    EXPECT_EQ(runTool({"new", dir / "new.hd", "--format", "ds_dd_9"}).status, 2);
}

TEST_F(Cli, OutputOptionLeavesTheInputAlone)
{
    const std::string path = sampleDisk();
    const auto before = readFileBytes(path);
    EXPECT_EQ(runTool({"mkdir", path, "/NEW", "-o", dir / "copy.msa"}).status, 0);
    EXPECT_EQ(readFileBytes(path), before);
    EXPECT_EQ(runTool({"ls", dir / "copy.msa"}).out, "README.TXT\nGAMES/\nNEW/\n");
    EXPECT_EQ(runTool({"check", dir / "copy.msa"}).status, 0);
}

TEST_F(Cli, GetRefusesNamesThatWouldLeaveTheFolderAndGoesOn)
{
    const std::string path = sampleDisk();
    auto bytes = readFileBytes(path);
    // A third root entry named "..", a copy of README.TXT's without its clusters.
    std::copy_n(bytes.begin() + kRootOffset, 32, bytes.begin() + kRootOffset + 64);
    std::copy_n("..         ", 11, bytes.begin() + kRootOffset + 64);
    // Zeroing bytes 26 to 31 clears the start cluster and size, so the entry owns no data.
    std::fill_n(bytes.begin() + kRootOffset + 64 + 26, 6, 0);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));

    fs::create_directory(dir.path() / "out");
    const CliResult get = runTool({"get", path, "/", dir / "out"});
    EXPECT_EQ(get.status, 1);
    // The .. entry fails by itself and the other two items are still copied, so the summary reads
    // 2 of 3.
    EXPECT_EQ(get.err, "Invalid filename: ..\n2 of 3 items were copied whole to '" +
                           (dir / "out").string() + "'\n");
    EXPECT_EQ(treeOf(dir.path() / "out"),
              (std::vector<std::string>{"GAMES/", "GAMES/PACMAN.PRG", "README.TXT"}));
    // Nothing escaped into out's parent folder.
    EXPECT_FALSE(fs::exists(dir.path() / "README.TXT"));
}

TEST_F(Cli, GetReplacesHostItemsOnlyWhenForced)
{
    const std::string path = sampleDisk();
    writeFileText(dir.path() / "out" / "README.TXT", "mine");
    // The copy stops at README.TXT, so GAMES after it is not copied either, giving 0 of 2.
    expectError(runTool({"get", path, "/readme.txt", "/GAMES", dir / "out"}), 1,
                "File already exists: README.TXT\n0 of 2 items were copied whole to '" +
                    (dir / "out").string() + "'; 'README.TXT' was where it stopped");
    EXPECT_EQ(readFileText(dir.path() / "out" / "README.TXT"), "mine");
    expectError(runTool({"get", path, "/nothing", dir / "out"}), 1, "File not found: /nothing");
    // --force replaces the host file.
    EXPECT_EQ(runTool({"get", path, "/readme.txt", dir / "out", "--force"}).status, 0);
    EXPECT_EQ(readFileText(dir.path() / "out" / "README.TXT"), "hello");
}

TEST_F(Cli, ConvertKeepsEverySector)
{
    const std::string st = sampleDisk();
    EXPECT_EQ(runTool({"convert", st, dir / "b.msa"}).status, 0);
    EXPECT_EQ(runTool({"convert", dir / "b.msa", dir / "c.st"}).status, 0);
    EXPECT_EQ(readFileBytes(dir / "c.st"), readFileBytes(st));
    expectError(runTool({"convert", st, dir / "b.msa"}), 1, "File already exists: b.msa");
    EXPECT_EQ(runTool({"convert", st, dir / "b.msa", "--force"}).status, 0);
    // .ahd is not an output container, so this is status 2.
    EXPECT_EQ(runTool({"convert", st, dir / "b.ahd"}).status, 2);
}

TEST_F(Cli, ImageErrorsNameTheFile)
{
    const std::string st = sampleDisk();
    // 100 bytes of 0x41 lack the MSA signature, 1000 zero bytes fit no geometry, and a folder with
    // an image's name cannot be opened.
    writeFileBytes(dir / "bad.msa", std::vector<std::uint8_t>(100, 0x41));
    writeFileBytes(dir / "odd.st", std::vector<std::uint8_t>(1000, 0));
    fs::create_directories(dir / "folder.st");
    const fs::path missing = dir / "game.st";
    const fs::path bad = dir / "bad.msa";
    const fs::path odd = dir / "odd.st";
    const fs::path folder = dir / "folder.st";
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"info", missing}, "Cannot open '" + missing.string() + "': No such file or directory"},
        {{"ls", folder}, "Cannot open '" + folder.string() + "': Is a directory"},
        {{"check", bad},
         "Invalid disk image format: MSA magic number mismatch ('" + bad.string() + "')"},
        {{"convert", odd, dir / "x.msa"},
         "Cannot determine disk geometry for 1000 bytes ('" + odd.string() + "')"},
        {{"mkdir", st, "/NEW", "-o", dir / "none" / "out.st"},
         "Cannot save '" + (dir / "none" / "out.st").string() + "': No such file or directory"},
    };
    // Each message names the file in quotes. The last one is a save into a folder that does not
    // exist.
    for (const Case &c : cases)
        expectError(runTool(c.arguments), 1, c.message);
}

TEST_F(Cli, CheckReportsProblemsOneALine)
{
    const std::string path = sampleDisk();
    EXPECT_EQ(runTool({"check", path}).out, "");
    EXPECT_EQ(runTool({"check", path, "--json"}).out, "{\"clean\":true,\"problems\":[]}\n");

    auto bytes = readFileBytes(path);
    // Flipping one byte of the second FAT copy gives exactly one problem line.
    bytes[kSecondFatOffset + 3] ^= 0xFF;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    const CliResult check = runTool({"check", path});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out.rfind("FAT copy 2 differs from copy 1", 0), 0u) << check.out;
    EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), 1);
    // In JSON the problem's kind is fatCopiesDiffer, with an empty path.
    EXPECT_EQ(
        runTool({"check", path, "--json"})
            .out.rfind(
                "{\"clean\":false,\"problems\":[{\"kind\":\"fatCopiesDiffer\",\"path\":\"\",", 0),
        0u);
}

TEST_F(Cli, PutDoesNotFollowLinksToFolders)
{
    const std::string path = newDisk();
    writeFileText(dir.path() / "host" / "tree" / "file.txt", "f");
    // up leads back to host, tree's parent, so following it would recurse.
    fs::create_directory_symlink("..", dir.path() / "host" / "tree" / "up");
    const CliResult put = runTool({"put", path, dir / "host/tree"});
    // The rest is copied, but not everything that was asked for.
    EXPECT_EQ(put.status, 1);
    EXPECT_EQ(put.err, "Skipped link to a folder: " + (dir / "host/tree/up").string() + "\n");
    EXPECT_EQ(runTool({"ls", path, "-R"}).out, "TREE/\nTREE/FILE.TXT\n");
}

TEST_F(Cli, EditsNamesOthersStoredAndRefusesDotNames)
{
    const std::string path = sampleDisk();
    // "A/B.TXT" as another tool might store it, in the root slot after GAMES.
    auto bytes = readFileBytes(path);
    // The ASSERT checks that the slot's first byte is 0, meaning it is free.
    const std::size_t slot = kRootOffset + 2 * 32;
    ASSERT_EQ(bytes[slot], 0);
    std::copy_n(bytes.begin() + std::ptrdiff_t(kRootOffset), 32,
                bytes.begin() + std::ptrdiff_t(slot));
    // 8 + 3 characters in the directory's space-padded form, with a slash inside the name.
    const std::string unsafe = "A/B     TXT";
    std::copy(unsafe.begin(), unsafe.end(), bytes.begin() + std::ptrdiff_t(slot));
    // Empty, so that it shares no cluster with README.TXT.
    std::fill_n(bytes.begin() + std::ptrdiff_t(slot + 26), 6, 0);
    writeFileBytes(path, bytes);

    // The odd name can still be addressed, renamed and removed.
    EXPECT_EQ(runTool({"ren", path, "A/B.TXT", "SAFE.TXT"}).status, 0);
    EXPECT_EQ(runTool({"ls", path}).out, "README.TXT\nGAMES/\nSAFE.TXT\n");
    // Put back after the rename so that rm can be tried on it too.
    std::copy(unsafe.begin(), unsafe.end(), bytes.begin() + std::ptrdiff_t(slot));
    writeFileBytes(path, bytes);
    EXPECT_EQ(runTool({"rm", path, "A/B.TXT"}).status, 0);
    EXPECT_EQ(runTool({"ls", path}).out, "README.TXT\nGAMES/\n");

    const auto before = readFileBytes(path);
    // Each is refused with status 1 and leaves every byte as it was.
    for (const char *name : {".", "..", "GAMES/.."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(runTool({"mkdir", path, name}).status, 1);
        EXPECT_EQ(readFileBytes(path), before);
    }
    expectError(runTool({"mkdir", path, ".."}), 1, "Invalid filename: ..");
}

TEST_F(Cli, MoveKeepsTheDataWhereItIs)
{
    const std::string path = sampleDisk();
    ASSERT_EQ(runTool({"mkdir", path, "OTHER"}).status, 0);
    // Captured before the move so that whole lines can be compared afterwards.
    const CliResult before = runTool({"ls", path, "-R", "-l"});
    ASSERT_EQ(runTool({"mv", path, "GAMES", "README.TXT", "OTHER"}).status, 0);
    const CliResult after = runTool({"ls", path, "OTHER", "-R", "-l"});
    // Same dates, sizes and attributes, now below OTHER.
    for (const char *name : {"README.TXT", "GAMES/PACMAN.PRG"}) {
        // Takes the text between the previous newline and the name: the attribute, size, date and
        // time columns.
        const auto line = [&](const std::string &text) {
            const auto at = text.find(name);
            // For a name on the first line, rfind gives npos. npos + 1 wraps to 0 and at - npos -
            // 1 wraps to at, so the whole start of the line is taken.
            return text.substr(text.rfind('\n', at) + 1, at - text.rfind('\n', at) - 1);
        };
        EXPECT_EQ(line(after.out), line(before.out)) << name;
    }
    const fs::path out = dir.path() / "out";
    ASSERT_EQ(runTool({"get", path, "OTHER/GAMES/PACMAN.PRG", out}).status, 0);
    EXPECT_EQ(readFileText(out / "PACMAN.PRG"), "waka");
}

TEST_F(Cli, RecursiveListingGoesOnPastAFolderSharingClusters)
{
    const std::string path = sampleDisk();
    ASSERT_EQ(runTool({"mkdir", path, "ZZZ"}).status, 0);
    // TWIN points at GAMES's cluster: listed, named on stderr, not entered twice.
    auto bytes = readFileBytes(path);
    // GAMES is root slot 1. TWIN goes into slot 3, after ZZZ in slot 2.
    const std::size_t games = kRootOffset + 32;
    const std::size_t twin = kRootOffset + 3 * 32;
    std::copy_n(bytes.begin() + std::ptrdiff_t(games), 32, bytes.begin() + std::ptrdiff_t(twin));
    // Only the 8 name bytes change, so TWIN keeps GAMES's attributes and start cluster.
    std::copy_n("TWIN    ", 8, bytes.begin() + std::ptrdiff_t(twin));
    writeFileBytes(path, bytes);
    const CliResult listed = runTool({"ls", path, "-R"});
    // The listing completes but exits 1. TWIN is shown, but its contents are not listed a second
    // time.
    EXPECT_EQ(listed.status, 1);
    EXPECT_EQ(listed.out, "README.TXT\nGAMES/\nGAMES/PACMAN.PRG\nZZZ/\nTWIN/\n");
    EXPECT_EQ(listed.err, "Corrupt filesystem: TWIN uses the clusters of a folder already "
                          "listed\n");
}

TEST(JsonWriter, QuotesAnyBytes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("n\0l\n\t\x1f", 6), "\"n\\u0000l\\n\\t\\u001f\""},
        {"\xC3\x9C"
         "ber",
         "\"\xC3\x9C"
         "ber\""},
        {"bad\xFF", "\"bad\\ufffd\""},
        {"cut\xC3", "\"cut\\ufffd\""},
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
    };
    for (const auto &[text, quoted] : cases)
        EXPECT_EQ(JsonWriter::quoted(text), quoted);
}

} // namespace
