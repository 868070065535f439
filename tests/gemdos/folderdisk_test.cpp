/*
 * Checks folderdisk, which turns a host folder or a .zip or .lzh archive into a TreeSource through
 * openTree. It fills a GEMDOS volume from that tree and picks the smallest allowed disk format
 * that holds it. The tests cover names shortened to 8.3 with their renaming reports and what gets
 * skipped: links, pipes, duplicates and archive members that escape the tree. They also cover
 * labels made from the tree's name, dates carried over from archive members, and the wording of
 * failures, which name the folder or archive. A stub TreeSource makes a file vanish or grow
 * between being listed and being read.
 */
#include "gemdos/folderdisk.h"
#include "gemdos/hostfoldertree.h"
#include "host/hosterror.h"
#include "support/tempfolder.h"
#include "support/testarchives.h"
#include "support/testdisk.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Member = ArchiveMemberFile;

std::vector<std::uint8_t> bytes(const std::string &text)
{
    return {text.begin(), text.end()};
}

// "AUTO\A.PRG" for each entry of the volume, depth first in directory order.
std::vector<std::string> pathsOn(const GEMDOSFilesystem &volume)
{
    std::vector<std::string> paths;
    for (const TreeItem &item : walkTree(volume))
        paths.push_back(item.path);
    return paths;
}

// The disk made from an archive written into folder under name.
folderdisk::Made madeFrom(const fs::path &archive, const std::vector<Member> &members)
{
    // The archive is reopened through openTree, as a user's path would be, and the label comes
    // from the tree's name, the archive's file name without its extension ("Demo Disk.zip" gives
    // "DEMO_DISK").
    writeFileBytes(archive, zipArchive(members));
    const auto tree = folderdisk::openTree(archive);
    return folderdisk::make(*tree, DiskImageFormat::st, allDiskFormats,
                            folderdisk::labelFor(tree->name()));
}

// Returns the message of a HostError thrown by work, or "no failure" when it returns; other
// exception types pass through to the test.
std::string failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const host::HostError &error) {
        return error.what();
    }
    return "no failure";
}

// Two files in a folder, the second taken away or grown past 400 KB since it was listed.
class TreeChangingWhileRead : public TreeSource
{
public:
    // The location appears quoted in size failures, and paths passed to read are relative to it,
    // as "sub/b.txt" shows.
    const fs::path &location() const override { return m_location; }
    std::string name() const override { return "tree"; }
    // An empty path means the top, which lists the one folder "sub". Any other folder lists two
    // files, each claiming a size of 1 byte.
    std::vector<Item> items(const fs::path &folder) const override
    {
        if (folder.empty())
            return {{"sub", Kind::folder, 0, {}, {}}};
        return {{"a.txt", Kind::file, 1, {}, {}}, {"b.txt", Kind::file, 1, {}, {}}};
    }
    explicit TreeChangingWhileRead(bool gone) : m_gone(gone) {}

    // a.txt reads as listed. b.txt either throws the error a vanished file gives or returns one
    // byte past the limit, capped at 400 KB.
    Bytes read(const fs::path &file, std::uint64_t limit) const override
    {
        if (file.filename() == "a.txt")
            return bytes("a");
        if (m_gone)
            throw host::HostError(file, "No such file or directory: '" + file.string() + "'");
        // Returning more than the limit is how a grown file shows itself to the reader.
        return Bytes(std::min<std::uint64_t>(limit + 1, 400 * 1024), 'b');
    }

private:
    fs::path m_location = "tree";
    bool m_gone;
};

} // namespace

TEST(FolderDisk, AFileThatChangesWhileItIsReadStopsTheDiskNamingIt)
{
    // A file gone at read time fails the whole disk with the HostError passed on unchanged, naming
    // the path inside the tree.
    EXPECT_EQ(failureOf([] {
                  folderdisk::make(TreeChangingWhileRead(true), DiskImageFormat::st,
                                   allDiskFormats, "T");
              }),
              "No such file or directory: 'sub/b.txt'");
    // With only ss_dd_9 allowed, the 400 KB b.txt cannot fit. The failure names the tree, the
    // format and its size, and the GEMDOS path being written.
    const DiskFormat small[] = {DiskFormat::ss_dd_9};
    EXPECT_EQ(failureOf([&] {
                  folderdisk::make(TreeChangingWhileRead(false), DiskImageFormat::st, small, "T");
              }),
              "'tree' needs more than the disk holds (ss_dd_9, 360 KB): Disk is full while "
              "writing 'SUB\\B.TXT'");
}

TEST(FolderDisk, LabelsAreMadeValidFromTheFolderName)
{
    // Only the last part of the path counts. Letters are upper-cased, spaces and dots become
    // underscores, and "-" is kept. "!", brackets and non-ASCII letters are dropped, and the
    // result is cut to 11 characters, as "MY_DISK_V1_" shows.
    const std::pair<std::string, std::string> cases[] = {
        {"games", "GAMES"},
        {"My Disk v1.2", "MY_DISK_V1_"},
        {"a/b/Demo-Disk!/", "DEMO-DISK"},
        {"Ünï (copy)", "N_COPY"},
    };
    for (const auto &[folder, label] : cases)
        EXPECT_EQ(folderdisk::labelFor(HostFolderTree(folder).name()), label) << folder;
}

TEST(FolderDisk, NamesInsideFoldersMapWithTheirPathAndLinksToFoldersAreLeftOut)
{
    TempFolder host;
    writeFileText(host / "tree" / "sub folder" / "long name one.txt", "1");
    writeFileText(host / "tree" / "sub folder" / "long name two.txt", "2");
    const fs::path sub = host / "tree" / "sub folder";
    // Four links: one to the parent folder, one to a missing file, one to itself, and one to a
    // real file.
    fs::create_directory_symlink("..", sub / "loop");
    fs::create_symlink("gone.txt", sub / "dangling");
    fs::create_symlink("itself", sub / "itself");
    fs::create_symlink("long name one.txt", sub / "link.txt");
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);

    const HostFolderTree tree(host / "tree");
    const folderdisk::Filled filled = folderdisk::fill(*disk.fs, tree);
    // Only names that changed are reported, each with its full GEMDOS path. The second long name
    // would shorten onto "LONGNAME.TXT", so it gets "~1" and its name is cut to six characters to
    // make room.
    EXPECT_EQ(filled.renamed, (std::vector<folderdisk::Renaming>{
                                  {"sub folder", "SUBFOLDE"},
                                  {"sub folder/long name one.txt", "SUBFOLDE\\LONGNAME.TXT"},
                                  {"sub folder/long name two.txt", "SUBFOLDE\\LONGNA~1.TXT"}}));
    // A link to a file is followed; one that leads nowhere is listed, not a failure.
    EXPECT_EQ(
        disk.fs->readFile(*disk.fs->find("LINK.TXT", disk.fs->find("SUBFOLDE", 0)->startCluster)),
        bytes("1"));
    // The link to itself counts as leading nowhere, not as a loop, and the folder link is reported
    // rather than followed.
    EXPECT_EQ(filled.skipped,
              (std::vector<std::string>{
                  "Skipped link that leads nowhere: " + (sub / "dangling").string(),
                  "Skipped link that leads nowhere: " + (sub / "itself").string(),
                  "Skipped link to a folder: " + (sub / "loop").string()}));
    // Three files of one cluster each and the folder's cluster.
    EXPECT_EQ(folderdisk::neededBytes(tree, 1024), 4u * 1024);
}

TEST(FolderDisk, TheSmallestDiskThatHoldsTheTreeEvenWhenItFillsItExactly)
{
    // ss_dd_9 has 353 free clusters of 1 KB. A folder of files of one byte takes a cluster for
    // each and one for every 32 slots; the pipes beside them take none, being left out.
    const struct
    {
        int smallFiles;
        std::uint64_t bigFile;
        DiskFormat format;
    } cases[] = {
        {30, (353 - 30 - 1) * 1024, DiskFormat::ss_dd_9},
        {30, (353 - 30 - 1) * 1024 + 1, DiskFormat::ds_dd_9},
        {31, (353 - 31 - 2) * 1024, DiskFormat::ss_dd_9},
        {31, (353 - 31 - 2) * 1024 + 1, DiskFormat::ds_dd_9},
    };
    // Worked through: 30 files take 30 clusters, and their folder fits its slots in one more. That
    // leaves 353 - 31 = 322 clusters for the big file, an exact fit. The numbers imply two slots
    // beyond the files, so 31 files need a second folder cluster; one byte more in either case
    // moves the tree to ds_dd_9.
    for (const auto &[smallFiles, bigFile, format] : cases) {
        TempFolder host;
        const fs::path tree = host / "tree";
        for (int i = 0; i < smallFiles; ++i)
            writeFileText(tree / "folder" / ("f" + std::to_string(i)), "1");
        ASSERT_EQ(::mkfifo((tree / "folder" / "pipe1").c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo((tree / "folder" / "pipe2").c_str(), 0600), 0);
        writeFileBytes(tree / "big", std::vector<std::uint8_t>(bigFile, 'b'));

        const folderdisk::Made made =
            folderdisk::make(HostFolderTree(tree), DiskImageFormat::st, allDiskFormats, "T");
        EXPECT_EQ(made.format, format) << smallFiles << " files, " << bigFile;
        if (format == DiskFormat::ss_dd_9) {
            // At the exact fit the chosen disk has no free bytes left, proving the smallest format
            // is used even when it is full.
            EXPECT_EQ(GEMDOSFilesystem(made.image).usage().freeBytes, 0);
        }
        // Both pipes are reported as skipped, while the one-byte files and the big file are not.
        EXPECT_EQ(made.filled.skipped.size(), 2u);
    }
}

TEST(FolderDisk, ARootWithMoreItemsThanTheDiskHoldsSaysSoNamingTheFolder)
{
    // The roots of double-density disks hold 112 entries, the label taking one of them.
    const struct
    {
        int items;
        std::string label;
        std::vector<DiskFormat> presets;
        std::string outcome;
    } cases[] = {
        {111, "T", {allDiskFormats.begin(), allDiskFormats.end()}, "ss_dd_9"},
        {112, "T", {allDiskFormats.begin(), allDiskFormats.end()}, "ds_hd_18"},
        {112, "", {allDiskFormats.begin(), allDiskFormats.end()}, "ss_dd_9"},
        {224,
         "T",
         {allDiskFormats.begin(), allDiskFormats.end()},
         " has 224 items at its top, more than the root of the largest disk holds (ds_hd_18, "
         "1.44 MB)"},
        {112,
         "T",
         {DiskFormat::ds_dd_10},
         " has 112 items at its top, more than the root of the disk holds (ds_dd_10, 800 KB)"},
    };
    // A fresh folder per case, filled with empty files so only root entries matter. 111 files plus
    // the label fill the 112 entries, and a 112th moves the tree to ds_hd_18 unless there is no
    // label.
    for (const auto &[items, label, presets, outcome] : cases) {
        TempFolder host;
        const fs::path tree = host / "tree";
        fs::create_directory(tree);
        for (int i = 0; i < items; ++i)
            writeFileText(tree / ("f" + std::to_string(i)), "");
        std::string made;
        try {
            made =
                preset(folderdisk::make(HostFolderTree(tree), DiskImageFormat::st, presets, label)
                           .format)
                    .id;
        } catch (const host::HostError &error) {
            made = error.what();
        }
        // An outcome starting with a space is a failure message, and the quoted tree path, known
        // only at run time, is put in front of it.
        const std::string expected =
            outcome.starts_with(' ') ? "'" + tree.string() + "'" + outcome : outcome;
        EXPECT_EQ(made, expected) << items << " items";
    }
}

TEST(FolderDisk, AnArchiveBecomesTheTreeInNameOrderWithItsDates)
{
    TempFolder host;
    const std::int64_t newYear2020 = 1577880000; // 2020-01-01 12:00 UTC
    // Members are listed out of order and "auto" has no entry of its own, so the folder comes from
    // the member paths and the disk shows everything sorted by name regardless of case.
    const folderdisk::Made made =
        madeFrom(host / "Demo Disk.zip",
                 {{"auto/zz_last.prg", bytes("3")},
                  {"auto/Bb_2nd.prg", bytes("2")},
                  {"auto/aa_first.prg", bytes("1"), Member::Kind::file, newYear2020},
                  {"docs/", {}, Member::Kind::folder, newYear2020},
                  {"Quarterly report 1.txt", bytes("q1")},
                  {"Quarterly report 2.txt", bytes("q2")}});

    EXPECT_EQ(made.format, DiskFormat::ss_dd_9);
    GEMDOSFilesystem volume(made.image);
    EXPECT_EQ(volume.volumeLabel(), "DEMO_DISK");
    EXPECT_EQ(pathsOn(volume), (std::vector<std::string>{"AUTO", "AUTO\\AA_FIRST.PRG",
                                                         "AUTO\\BB_2ND.PRG", "AUTO\\ZZ_LAST.PRG",
                                                         "DOCS", "QUARTERL.TXT", "QUARTE~1.TXT"}));
    // The label is not listed, and only the two report names that changed are reported.
    EXPECT_EQ(made.filled.renamed,
              (std::vector<folderdisk::Renaming>{{"Quarterly report 1.txt", "QUARTERL.TXT"},
                                                 {"Quarterly report 2.txt", "QUARTE~1.TXT"}}));
    const auto stamp =
        DateConverter::fatTimestamp(std::chrono::sys_seconds(std::chrono::seconds(newYear2020)));
    // Walk positions 1 and 4 are AUTO\AA_FIRST.PRG and DOCS, the two members given a time. The
    // file and the folder both carry it as a FAT date and time.
    for (const int dated : {1, 4}) {
        const GEMDOSEntry entry = walkTree(volume)[dated].entry;
        EXPECT_EQ((DateConverter::Packed{entry.fatDate, entry.fatTime}), stamp) << dated;
    }
    // Position 6 is QUARTE~1.TXT, so the second report's contents follow its new name.
    EXPECT_EQ(volume.readFile(walkTree(volume)[6].entry), bytes("q2"));
}

TEST(FolderDisk, ANameAlreadyValidIsKeptBeforeAnotherIsShortenedOntoIt)
{
    // A program opens DATA.DAT by that name; "data+.dat" comes first in name order.
    TempFolder host;
    // "data+.dat" also sanitises to DATA.DAT, and "Data.DAT" and "data.dat" both match it apart
    // from case.
    const folderdisk::Made made = madeFrom(host / "game.zip", {{"data+.dat", bytes("junk")},
                                                               {"Data.DAT", bytes("data")},
                                                               {"data.dat", bytes("copy")},
                                                               {"run.prg", bytes("p")},
                                                               {"run.prg.bak", bytes("b")}});
    GEMDOSFilesystem volume(made.image);
    // The first name already valid apart from case keeps DATA.DAT. The name that needed changing
    // and the later duplicate get "~1" and "~2" in name order.
    EXPECT_EQ(pathsOn(volume), (std::vector<std::string>{"DATA~1.DAT", "DATA.DAT", "DATA~2.DAT",
                                                         "RUN.PRG", "RUNPRG.BAK"}));
    EXPECT_EQ(volume.readFile(*volume.find("DATA.DAT", 0)), bytes("data"));
    // A change of case alone is not reported as a renaming, so "Data.DAT" is missing here.
    EXPECT_EQ(made.filled.renamed,
              (std::vector<folderdisk::Renaming>{{"data+.dat", "DATA~1.DAT"},
                                                 {"data.dat", "DATA~2.DAT"},
                                                 {"run.prg.bak", "RUNPRG.BAK"}}));
}

TEST(FolderDisk, ArchiveMembersNeverReachOutsideTheTree)
{
    TempFolder host;
    const fs::path archive = host / "odd.zip";
    // Members that climb out with "..", links, a duplicate name, a member beneath a file, and
    // metadata members. The member with a leading "/" has the slash dropped and is kept.
    const folderdisk::Made made =
        madeFrom(archive, {{"../escape.txt", bytes("e")},
                           {"a/../../up.txt", bytes("u")},
                           {"/abs/kept.txt", bytes("k")},
                           {"link", bytes("/etc/passwd"), Member::Kind::link},
                           {"/etc/link", bytes("/etc/passwd"), Member::Kind::link},
                           {"twice.txt", bytes("1")},
                           {"twice.txt", bytes("2")},
                           {"file.txt", bytes("f")},
                           {"file.txt/inside.txt", bytes("i")},
                           {"__MACOSX/._kept.txt", bytes("m")},
                           {".DS_Store", bytes("d")}});

    GEMDOSFilesystem volume(made.image);
    // The metadata members are missing both here and from the skipped list, so they are dropped
    // without a report.
    EXPECT_EQ(pathsOn(volume),
              (std::vector<std::string>{"ABS", "ABS\\KEPT.TXT", "FILE.TXT", "TWICE.TXT"}));
    // Position 3 is TWICE.TXT, and it holds the first copy's contents.
    EXPECT_EQ(volume.readFile(walkTree(volume)[3].entry), bytes("1"));
    const std::string at = archive.string() + "/";
    // The absolute link is reported without its leading "/", relative to the archive path.
    EXPECT_EQ(
        made.filled.skipped,
        (std::vector<std::string>{
            "Skipped member outside the archive's tree: " + at + "../escape.txt",
            "Skipped link: " + at + "etc/link",
            "Skipped member outside the archive's tree: " + at + "a/../../up.txt",
            "Skipped member inside a file: " + at + "file.txt/inside.txt",
            "Skipped link: " + at + "link", "Skipped member listed twice: " + at + "twice.txt"}));
}

TEST(FolderDisk, HundredsOfArchiveMembersAndAnLzhArchive)
{
    TempFolder host;
    std::vector<Member> many;
    for (int i = 0; i < 300; ++i)
        many.push_back({"lots/file number " + std::to_string(i) + ".txt", bytes("x")});
    // 300 long names that all start alike and shorten onto the same stem stress the "~n" numbering
    // past single digits.
    const folderdisk::Made made = madeFrom(host / "many.zip", many);
    std::vector<std::string> paths = pathsOn(GEMDOSFilesystem(made.image));
    // 300 files plus the LOTS folder. After sorting, unique leaving the end in place proves no two
    // paths are the same.
    EXPECT_EQ(paths.size(), 301u);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end());

    // The LZH member uses a backslash as its separator, which still yields a GAMES folder.
    writeFileBytes(host / "old.lzh", lzhArchive({{"GAMES\\PONG.PRG", bytes("p")}}));
    const auto tree = folderdisk::openTree(host / "old.lzh");
    EXPECT_EQ(tree->name(), "old");
    const folderdisk::Made lzh =
        folderdisk::make(*tree, DiskImageFormat::st, allDiskFormats, "OLD");
    EXPECT_EQ(pathsOn(GEMDOSFilesystem(lzh.image)),
              (std::vector<std::string>{"GAMES", "GAMES\\PONG.PRG"}));
}

TEST(FolderDisk, ArchivesThatCannotBecomeADiskAreRefusedNamingTheFile)
{
    TempFolder host;
    const fs::path archive = host / "in.zip";
    const auto failure = [&](const std::vector<std::uint8_t> &file) {
        writeFileBytes(archive, file);
        return failureOf([&] { folderdisk::openTree(archive); });
    };
    const auto fromMembers = [&](const std::vector<Member> &members) {
        return failureOf([&] { madeFrom(archive, members); });
    };
    const std::string named = "'" + archive.string() + "'";

    std::vector<std::uint8_t> truncated =
        zipArchive({{"a.txt", std::vector<std::uint8_t>(5000, 'a')}});
    truncated.resize(truncated.size() / 2);
    // rfind with position 0 is a starts-with test: the message must begin with the quoted archive
    // path.
    EXPECT_EQ(failure(bytes("not a zip at all")).rfind(named + ": The ZIP archive", 0), 0u);
    EXPECT_EQ(failure(truncated).rfind(named + ": ", 0), 0u);

    // Zeros pack small but unpack past what the largest disk holds.
    EXPECT_EQ(fromMembers({{"bomb.bin", std::vector<std::uint8_t>(1500 * 1024, 0)}}),
              named + ": The archive unpacks to more than 1440 KB");
    // 15 × 96 KB is 1440 KB, within the unpack limit, yet 17 KB short of room on ds_hd_18 once the
    // disk's own structures take their share.
    std::vector<Member> tooBig;
    for (int i = 0; i < 15; ++i)
        tooBig.push_back({"part" + std::to_string(i), std::vector<std::uint8_t>(96 * 1024, 0)});
    EXPECT_EQ(fromMembers(tooBig),
              named + " needs 17 KB more than the largest disk holds (ds_hd_18, 1.44 MB)");

    writeFileText(host / "notes.txt", "n");
    // A plain file that is neither a .zip nor a .lzh is refused by openTree, and the message names
    // its path.
    EXPECT_EQ(failureOf([&] { folderdisk::openTree(host / "notes.txt"); }),
              "Not a folder, .zip or .lzh file: '" + (host / "notes.txt").string() + "'");
}
