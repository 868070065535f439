/*
 * Tests the hosttransfer functions that move items between a host folder and a GEMDOS disk image.
 * importItem copies host files and folders into the image under capitalised short names.
 * extractEntry and exportDirectory write image entries out to the host, and copyHostItem copies
 * within the host. Each test builds a fresh formatted disk and a temporary host folder, sometimes
 * damages the image by rewriting raw directory slots or FAT values and then remounting, and checks
 * the returned Report, both trees and the volume check. Successive importItem calls that share one
 * ImportLog form a single operation, and an ExportLog does the same for extraction; overwrite
 * questions are callbacks.
 */
#include "gemdos/gemdoserror.h"
#include "gemdos/gemdostree.h"
#include "gemdos/hosttransfer.h"
#include "gemdos/volumecheck.h"
#include "host/hostfilesystem.h"
#include "host/interrupted.h"
#include "support/sampleimages.h"
#include "support/tempfolder.h"
#include "support/testdisk.h"
#include "support/testfiles.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Turns image bytes into a string so that comparisons with host text print readably when they
// fail.
std::string textOf(const Bytes &bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Lists every image item by its full path, with backslash separators as walkTree gives them and a
// trailing slash on folders, so a folder and a file of the same name stay distinct.
std::vector<std::string> imageTree(const GEMDOSFilesystem &volume)
{
    std::vector<std::string> paths;
    for (const TreeItem &item : walkTree(volume))
        paths.push_back(item.path + (item.entry.isDirectory() ? "/" : ""));
    // Sorted so that expectations do not depend on which directory slot an entry landed in.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Takes value() without a check, so the caller must know the name is in the root directory.
GEMDOSEntry rootEntry(const GEMDOSFilesystem &volume, std::string_view name)
{
    return gemdostree::findByName(volume.listRootDirectory(), name).value();
}

// Used wherever no clash can occur: a question records a test failure and answers no, so the
// existing entry is also left in place.
const hosttransfer::OverwriteQuestion kNeverAsked = [](const std::string &name) -> bool {
    ADD_FAILURE() << "unexpected overwrite question for " << name;
    return false;
};

TEST(HostTransfer, ImportsTreesUnderSanitisedNamesWithoutHiddenItems)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    writeFileText(host.path() / "Quarterly report.txt", "numbers");
    writeFileText(host.path() / "my games" / ".hidden", "secret");
    writeFileText(host.path() / "my games" / "sub" / "deep file.dat", "deep");
    writeFileText(host.path() / ".profile", "dropped itself");

    hosttransfer::ImportLog log;
    // Picked by itself, a dot name is imported rather than skipped as hidden; below it becomes
    // FILE.PRO.
    for (const char *item : {"Quarterly report.txt", ".profile"})
        EXPECT_TRUE(
            hosttransfer::importItem(*disk.fs, host.path() / item, 0, kNeverAsked, log).complete);
    // The hidden items a folder holds are listed, for a move to keep the folder.
    const hosttransfer::Report games =
        hosttransfer::importItem(*disk.fs, host.path() / "my games", 0, kNeverAsked, log);
    // A hidden child is left out silently: the folder still counts as complete, with neither
    // problems nor a failure.
    EXPECT_TRUE(games.complete);
    EXPECT_FALSE(games.failure);
    EXPECT_TRUE(games.problems.empty());
    EXPECT_EQ(games.hiddenLeftOut, std::vector<fs::path>{host.path() / "my games" / ".hidden"});
    // No two of these names shorten alike, so the log records no renaming even though every name
    // changed.
    EXPECT_TRUE(log.renamed.empty());

    // Spaces are dropped and the base is cut to eight capitals, so "Quarterly report.txt" becomes
    // QUARTERL.TXT and "deep file.dat" becomes DEEPFILE.DAT; the hidden file is absent.
    EXPECT_EQ(imageTree(*disk.fs),
              (std::vector<std::string>{"FILE.PRO", "MYGAMES/", "MYGAMES\\SUB/",
                                        "MYGAMES\\SUB\\DEEPFILE.DAT", "QUARTERL.TXT"}));
    EXPECT_EQ(textOf(disk.fs->readFile(rootEntry(*disk.fs, "QUARTERL.TXT"))), "numbers");
    // An empty result from checkVolume means the writes left the image consistent.
    EXPECT_TRUE(checkVolume(*disk.image).empty());
}

// What the user is told after a copy: every name that is more than its own in capitals, and
// both sides of a clash, so that the user can tell them apart.
TEST(HostTransfer, ChangedNamesAreThoseNotMerelyCapitalised)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    // Each file holds its own relative path as text; the nested path also creates the folders "my
    // games" and "sub".
    for (const char *file :
         {"game.prg", "bad*name", "my games/sub/deep file.dat", "ab.txt", "AB.TXT", "README"})
        writeFileText(host.path() / file, file);

    hosttransfer::ImportLog log;
    // "ab.txt" and "AB.TXT" are two files here, which relies on a case-sensitive host filesystem;
    // the second one is imported into the name the first one took.
    for (const char *item : {"game.prg", "bad*name", "my games", "ab.txt", "AB.TXT", "README"})
        EXPECT_TRUE(
            hosttransfer::importItem(*disk.fs, host.path() / item, 0, kNeverAsked, log).complete);

    std::vector<std::string> told;
    // game.prg, README and sub are absent because capitals are their only change; ab.txt is listed
    // although AB.TXT is its own name in capitals, because it is one side of a clash.
    for (const hosttransfer::ShortNaming &naming : hosttransfer::changedNames(log))
        told.push_back(fs::relative(naming.hostItem, host.path()).string() + " > " +
                       naming.shortName);
    // The expected order is byte order of the host paths ("AB" before "ab" before "bad"), not the
    // order of import.
    EXPECT_EQ(told, (std::vector<std::string>{"AB.TXT > AB~1.TXT", "ab.txt > AB.TXT",
                                              "bad*name > BADNAME", "my games > MYGAMES",
                                              "my games/sub/deep file.dat > DEEPFILE.DAT"}));
}

TEST(HostTransfer, ImportClashIsReplacedWithItsTreeOnlyAfterAYes)
{
    // One combination of what the image holds under README.TXT, what the host offers and the
    // answer to the question.
    struct Case
    {
        bool oldIsFolder;
        bool newIsFolder;
        bool answer;
    };
    // A folder that is new on the host is only tried with a yes, since a no leaves the image as it
    // was whatever kind the new item is.
    const Case cases[] = {{false, false, false}, {false, false, true}, {true, false, false},
                          {true, false, true},   {false, true, true},  {true, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.oldIsFolder << c.newIsFolder << c.answer);
        TempFolder host;
        TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
        // Taken on the empty disk, so that the end check shows the old entry and all of its
        // clusters were freed.
        const std::int64_t emptyFree = disk.fs->freeSpace();
        if (c.oldIsFolder) {
            // The old item is a folder named like a file, with a nested folder holding a 5000-byte
            // file, so replacing it must free a whole tree.
            const auto old = disk.fs->createDirectory("README.TXT", 0);
            const auto inner = disk.fs->createDirectory("INNER", old.startCluster);
            disk.fs->writeFile("OLD.BIN", patternBytes(5000, 1), inner.startCluster);
        } else {
            disk.fs->writeFile("README.TXT", patternBytes(5000, 1), 0);
        }
        const auto before = imageTree(*disk.fs);
        // The lower-case host name shortens to README.TXT and so meets the old entry.
        const fs::path incoming = host.path() / "readme.txt";
        if (c.newIsFolder)
            writeFileText(incoming / "NEW.TXT", "new");
        else
            writeFileText(incoming, "new");

        std::vector<std::string> asked;
        hosttransfer::ImportLog log;
        const hosttransfer::Report report = hosttransfer::importItem(
            *disk.fs, incoming, 0,
            [&](const std::string &name) {
                asked.push_back(name);
                return c.answer;
            },
            log);

        // The question is asked once, with the image name rather than the host name.
        EXPECT_EQ(asked, std::vector<std::string>{"README.TXT"});
        EXPECT_EQ(report.complete, c.answer);
        EXPECT_TRUE(report.problems.empty());
        EXPECT_FALSE(report.failure);
        if (!c.answer) {
            // A declined replacement changes nothing in the image.
            EXPECT_EQ(imageTree(*disk.fs), before);
            continue;
        }
        const auto expected = c.newIsFolder
                                  ? std::vector<std::string>{"README.TXT/", "README.TXT\\NEW.TXT"}
                                  : std::vector<std::string>{"README.TXT"};
        EXPECT_EQ(imageTree(*disk.fs), expected);
        // With 1024-byte clusters, a new folder costs one cluster for itself plus one for NEW.TXT,
        // and a new file costs one; the old 5000-byte file's five clusters come back in every
        // case.
        const std::int64_t used = c.newIsFolder ? 2 * 1024 : 1024;
        EXPECT_EQ(disk.fs->freeSpace(), emptyFree - used);
        EXPECT_TRUE(checkVolume(*disk.image).empty());
    }
}

TEST(HostTransfer, AFolderThatDoesNotFitLeavesTheEntryItWasToReplace)
{
    // Runs once with a file and once with a folder as the entry that the import is meant to
    // replace.
    for (const bool oldIsFolder : {false, true}) {
        SCOPED_TRACE(oldIsFolder);
        TempFolder host;
        TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
        if (oldIsFolder)
            disk.fs->writeFile("OLD.BIN", patternBytes(5000, 1),
                               disk.fs->createDirectory("README.TXT", 0).startCluster);
        else
            disk.fs->writeFile("README.TXT", patternBytes(5000, 1), 0);
        // Five clusters stay free: the new folder needs twelve, even with the old entry gone.
        disk.fs->writeFile("FILL.BIN",
                           patternBytes(std::size_t(disk.fs->freeSpace() - 5 * 1024), 2), 0);
        // The tree and free space are taken after the fill, so the checks below show that the
        // failed import was fully undone.
        const auto before = imageTree(*disk.fs);
        const std::int64_t free = disk.fs->freeSpace();
        writeFileText(host.path() / "readme.txt" / "A.TXT", "a");
        // With A.TXT at one cluster, BIG.BIN at ten and the folder's own cluster, the new folder
        // needs twelve; the old entry gives back five as a file or six as a folder, so it can
        // never fit.
        writeFileBytes(host.path() / "readme.txt" / "BIG.BIN", patternBytes(10 * 1024, 3));

        hosttransfer::ImportLog log;
        const hosttransfer::Report report = hosttransfer::importItem(
            *disk.fs, host.path() / "readme.txt", 0, [](const std::string &) { return true; },
            log);

        EXPECT_FALSE(report.complete);
        // The failure names the image path of the file being written when space ran out, not the
        // host path.
        EXPECT_EQ(report.failureText(), "Disk is full while writing 'README.TXT\\BIG.BIN'");
        // The half-built new folder is removed and the old README.TXT is kept, even though the
        // question was answered yes.
        EXPECT_EQ(imageTree(*disk.fs), before);
        EXPECT_EQ(disk.fs->freeSpace(), free);
        const GEMDOSEntry old = rootEntry(*disk.fs, "README.TXT");
        // Reads the old data back through whichever shape the old entry had, to show that its
        // clusters were not reused.
        const Bytes oldData = oldIsFolder
                                  ? disk.fs->readFile(disk.fs->listDirectory(old.startCluster)[0])
                                  : disk.fs->readFile(old);
        EXPECT_EQ(oldData, patternBytes(5000, 1));
        EXPECT_TRUE(checkVolume(*disk.image).empty());
    }
}

TEST(HostTransfer, UnreadableHostItemCostsNoEntry)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    disk.fs->writeFile("README.TXT", patternBytes(100, 1), 0);
    // A dangling link whose name shortens to README.TXT: the host item cannot be read.
    fs::create_symlink("nowhere", host.path() / "readme.txt");
    hosttransfer::ImportLog log;
    const hosttransfer::Report report = hosttransfer::importItem(
        *disk.fs, host.path() / "readme.txt", 0, [](const std::string &) { return true; }, log);
    // Named as a problem; the copy of whatever else was asked for goes on.
    EXPECT_FALSE(report.complete);
    // A host item that cannot be read is a problem, not a failure, so a caller can go on with the
    // other items.
    EXPECT_FALSE(report.failure);
    EXPECT_EQ(report.problems,
              std::vector<std::string>{"No such file or directory: '" +
                                       (host.path() / "readme.txt").string() + "'"});
    // The old entry with the same name survives, even though every question would be answered yes.
    EXPECT_EQ(textOf(disk.fs->readFile(rootEntry(*disk.fs, "README.TXT"))),
              textOf(patternBytes(100, 1)));
}

TEST(HostTransfer, ImportSkipsLinksToFoldersAndSpecialFiles)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const fs::path top = host.path() / "top";
    writeFileText(top / "real.txt", "real");
    // A link to its own parent would make the walk endless if it were followed.
    fs::create_directory_symlink("..", top / "up");
    // A link to a file is followed and copied as a file with the link's name.
    fs::create_symlink("real.txt", top / "alias.txt");
    // A named pipe is a special file, which the import skips.
    ASSERT_EQ(::mkfifo((top / "pipe").c_str(), 0600), 0);

    hosttransfer::ImportLog log;
    hosttransfer::Report report = hosttransfer::importItem(*disk.fs, top, 0, kNeverAsked, log);
    EXPECT_FALSE(report.complete);
    EXPECT_FALSE(report.failure);
    // Only the followed file link and the real file arrive; the folder link and the pipe are left
    // out.
    EXPECT_EQ(imageTree(*disk.fs),
              (std::vector<std::string>{"TOP/", "TOP\\ALIAS.TXT", "TOP\\REAL.TXT"}));
    // One problem each for the pipe and for the folder link.
    ASSERT_EQ(report.problems.size(), 2u);

    // A link picked by itself is followed; the same link met inside is not.
    report = hosttransfer::importItem(*disk.fs, top / "up", 0, kNeverAsked, log);
    EXPECT_FALSE(report.complete);
    EXPECT_FALSE(report.failure);
    // The earlier TOP stays; UP\TOP is in another folder, so it raises no clash even though the
    // log is shared.
    EXPECT_EQ(imageTree(*disk.fs),
              (std::vector<std::string>{"TOP/", "TOP\\ALIAS.TXT", "TOP\\REAL.TXT", "UP/",
                                        "UP\\TOP/", "UP\\TOP\\ALIAS.TXT", "UP\\TOP\\REAL.TXT"}));
    ASSERT_EQ(report.problems.size(), 2u);
    // Children are visited in name order (alias.txt, pipe, real.txt, up), so the folder link is
    // the second problem; its path is the one reached through the followed link.
    EXPECT_EQ(report.problems[1], "Skipped link to a folder: " + (top / "up/top/up").string());
}

TEST(HostTransfer, AFailurePartWayKeepsWhatWasWrittenAndTheProblemsBeforeIt)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const fs::path top = host.path() / "top";
    // 800 KiB is more than this disk format has free, so writing HUGE.DAT must run out of space.
    writeFileText(top / "b" / "huge.dat", std::string(800 * 1024, 'x'));
    for (const char *link : {"l1", "l2", "l3", "l4"})
        fs::create_directory_symlink("..", top / link);
    // Children go in name order: the folder that does not fit comes before the links.
    hosttransfer::ImportLog log;
    // The failure ends the walk before the links that sort after "b" are reached, which is why the
    // problem list stays empty.
    const hosttransfer::Report full = hosttransfer::importItem(*disk.fs, top, 0, kNeverAsked, log);
    EXPECT_FALSE(full.complete);
    EXPECT_TRUE(full.problems.empty());
    EXPECT_EQ(full.failureText(), "Disk is full while writing 'TOP\\B\\HUGE.DAT'");
    // rethrowFailure rethrows the stored error with its own type, so a caller can handle it as it
    // would have handled the original.
    EXPECT_THROW(full.rethrowFailure(), GEMDOSError);
    // Folders finished before the failure are kept; only the partly written file is gone, and the
    // volume still checks clean.
    EXPECT_EQ(imageTree(*disk.fs), (std::vector<std::string>{"TOP/", "TOP\\B/"}));
    EXPECT_TRUE(checkVolume(*disk.image).empty());

    // A question that throws stops the copy the same way.
    // It is another operation: TOP is not its own.
    hosttransfer::ImportLog later;
    // TOP already exists and this log did not write it, so the question is asked; it throws
    // instead of answering.
    const hosttransfer::Report refused = hosttransfer::importItem(
        *disk.fs, top, 0,
        [](const std::string &name) -> bool { throw GEMDOSError::fileAlreadyExists(name); },
        later);
    // An exception from the question is stored as the report's failure, just as a write error is.
    EXPECT_FALSE(refused.complete);
    EXPECT_TRUE(refused.problems.empty());
    // Not a write into the image: no entry to name.
    EXPECT_EQ(refused.failureText(), "File already exists: TOP");
    // Nothing was written or removed by the refused operation.
    EXPECT_EQ(imageTree(*disk.fs), (std::vector<std::string>{"TOP/", "TOP\\B/"}));
}

TEST(HostTransfer, NamesThatShortenAlikeInOneOperationNeverReplaceEachOther)
{
    struct Case
    {
        // Labels the case in the trace output.
        const char *what;
        // Host items, relative to the host folder; a name ending in "/" is a folder.
        std::vector<std::string> hostItems;
        // The items given to the operation, in order.
        std::vector<std::string> imported;
        // Listed in any order; sorted below to match imageTree.
        std::vector<std::string> expectedTree;
        // Which names the operation must tell, in any order: every item of a clash.
        std::vector<std::string> expectedRenamed;
    };
    // Two top-level files shorten alike; three children of one folder shorten alike; and a folder
    // and a later file shorten alike.
    const Case cases[] = {
        {"two items",
         {"Quarterly report 2023.txt", "Quarterly report 2024.txt"},
         {"Quarterly report 2023.txt", "Quarterly report 2024.txt"},
         {"QUARTERL.TXT", "QUARTE~1.TXT"},
         {"Quarterly report 2023.txt", "Quarterly report 2024.txt"}},
        {"three children of one folder",
         {"docs/Invoice 2023 May.doc", "docs/Invoice 2023 June.doc", "docs/Invoice 2023 July.doc"},
         {"docs"},
         {"DOCS/", "DOCS\\INVOICE2.DOC", "DOCS\\INVOIC~1.DOC", "DOCS\\INVOIC~2.DOC"},
         {"docs/Invoice 2023 July.doc", "docs/Invoice 2023 June.doc",
          "docs/Invoice 2023 May.doc"}},
        {"a file after a folder",
         {"My Games/", "mygames"},
         {"My Games", "mygames"},
         {"MYGAMES/", "MYGAME~1"},
         {"My Games", "mygames"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder host;
        TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
        for (const std::string &item : c.hostItems) {
            // A trailing slash marks an empty folder to create; any other item is a file holding
            // its own name as text.
            if (item.ends_with('/'))
                fs::create_directories(host.path() / item);
            else
                writeFileText(host.path() / item, item);
        }
        hosttransfer::ImportLog log;
        for (const std::string &item : c.imported) {
            const auto report =
                hosttransfer::importItem(*disk.fs, host.path() / item, 0, kNeverAsked, log);
            // Streams the failure text so that a failed case shows why.
            EXPECT_TRUE(report.complete) << report.failureText();
        }
        // Sorted here because imageTree sorts with backslash separators, which the cases do not
        // write in sorted order.
        std::vector<std::string> expectedTree = c.expectedTree;
        std::sort(expectedTree.begin(), expectedTree.end());
        EXPECT_EQ(imageTree(*disk.fs), expectedTree);

        std::vector<std::string> renamed;
        // Every item of a clash is logged, including the one that kept the plain short name.
        for (const hosttransfer::ShortNaming &naming : log.renamed) {
            renamed.push_back(fs::relative(naming.hostItem, host.path()).string());
            // Each host file's content is under the name the log gives it.
            if (!fs::is_regular_file(naming.hostItem))
                continue;
            // Only the second case has nested items, all inside DOCS; every other host item lies
            // at the root, cluster 0.
            const auto parent = naming.hostItem.parent_path() == host.path()
                                    ? std::uint16_t(0)
                                    : rootEntry(*disk.fs, "DOCS").startCluster;
            // Finding the entry by the logged short name and comparing its text proves the log
            // pairs each host file with the entry that holds it.
            const auto entry =
                gemdostree::findByName(disk.fs->list(parent), naming.shortName).value();
            EXPECT_EQ(textOf(disk.fs->readFile(entry)), readFileText(naming.hostItem));
        }
        // Sorted because the log's order is not part of the rule under test.
        std::sort(renamed.begin(), renamed.end());
        EXPECT_EQ(renamed, c.expectedRenamed);
        EXPECT_TRUE(checkVolume(*disk.image).empty());
    }
}

TEST(HostTransfer, AnEntryThatWasThereBeforeIsStillOnlyReplacedAfterAYes)
{
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        TempFolder host;
        TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
        // Old entries already hold both the plain short name and its first numbered form.
        disk.fs->writeFile("QUARTERL.TXT", patternBytes(100, 1), 0);
        disk.fs->writeFile("QUARTE~1.TXT", patternBytes(100, 2), 0);
        writeFileText(host.path() / "Quarterly 1.txt", "one");
        writeFileText(host.path() / "Quarterly 2.txt", "two");

        std::vector<std::string> asked;
        const auto ask = [&](const std::string &name) {
            asked.push_back(name);
            return answer;
        };
        hosttransfer::ImportLog log;
        // Reports are ignored; the questions asked and the resulting tree carry the checks.
        for (const char *item : {"Quarterly 1.txt", "Quarterly 2.txt"})
            hosttransfer::importItem(*disk.fs, host.path() / item, 0, ask, log);

        if (answer) {
            // The second item meets the first one's entry, not the old one: no question.
            EXPECT_EQ(asked, std::vector<std::string>{"QUARTERL.TXT"});
            EXPECT_EQ(imageTree(*disk.fs),
                      (std::vector<std::string>{"QUARTERL.TXT", "QUARTE~1.TXT", "QUARTE~2.TXT"}));
            EXPECT_EQ(textOf(disk.fs->readFile(rootEntry(*disk.fs, "QUARTERL.TXT"))), "one");
            EXPECT_EQ(textOf(disk.fs->readFile(rootEntry(*disk.fs, "QUARTE~2.TXT"))), "two");
            EXPECT_EQ(textOf(disk.fs->readFile(rootEntry(*disk.fs, "QUARTE~1.TXT"))),
                      textOf(patternBytes(100, 2)));
        } else {
            // Each item meets the old QUARTERL.TXT and is declined; a declined item takes no
            // numbered name and logs no renaming.
            EXPECT_EQ(asked, (std::vector<std::string>{"QUARTERL.TXT", "QUARTERL.TXT"}));
            EXPECT_EQ(textOf(disk.fs->readFile(rootEntry(*disk.fs, "QUARTERL.TXT"))),
                      textOf(patternBytes(100, 1)));
            EXPECT_TRUE(log.renamed.empty());
        }
    }
}

TEST(HostTransfer, ExtractsTreesAndReplacesHostItemsOnlyAfterAYes)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const auto games = disk.fs->createDirectory("GAMES", 0);
    const auto sub = disk.fs->createDirectory("SUB", games.startCluster);
    disk.fs->writeFile("A.PRG", patternBytes(3000, 1), games.startCluster);
    disk.fs->writeFile("B.TXT", Bytes{'b'}, sub.startCluster);
    const GEMDOSEntry folder = rootEntry(*disk.fs, "GAMES");

    // A host folder already named GAMES holds a file that the image folder does not have.
    writeFileText(host.path() / "GAMES" / "LEFTOVER", "old");
    EXPECT_FALSE(
        hosttransfer::extractEntry(*disk.fs, folder, host.path(), [](const std::string &) {
            return false;
        }).complete);
    // After a no, the host folder and its leftover file stay untouched.
    EXPECT_EQ(treeOf(host.path()), (std::vector<std::string>{"GAMES/", "GAMES/LEFTOVER"}));

    EXPECT_TRUE(hosttransfer::extractEntry(*disk.fs, folder, host.path(), [](const std::string &) {
                    return true;
                }).complete);
    // After a yes, the host folder is replaced as a whole: LEFTOVER is gone, not merged with the
    // new contents.
    EXPECT_EQ(treeOf(host.path()), (std::vector<std::string>{"GAMES/", "GAMES/A.PRG", "GAMES/SUB/",
                                                             "GAMES/SUB/B.TXT"}));
    EXPECT_EQ(readFileText(host.path() / "GAMES" / "SUB" / "B.TXT"), "b");
    EXPECT_EQ(readFileText(host.path() / "GAMES" / "A.PRG"), textOf(patternBytes(3000, 1)));
}

TEST(HostTransfer, ExtractNeverWritesThroughALink)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    disk.fs->writeFile("A.TXT", Bytes{'n', 'e', 'w'}, 0);
    writeFileText(host.path() / "outside.txt", "keep");
    fs::create_directory(host.path() / "dest");
    // The target name in dest is a link that points outside dest.
    fs::create_symlink("../outside.txt", host.path() / "dest" / "A.TXT");

    EXPECT_TRUE(hosttransfer::extractEntry(*disk.fs, rootEntry(*disk.fs, "A.TXT"),
                                           host.path() / "dest",
                                           [](const std::string &) { return true; })
                    .complete);
    // The file behind the link keeps its text; the link itself is replaced by a regular file.
    EXPECT_EQ(readFileText(host.path() / "outside.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink(host.path() / "dest" / "A.TXT"));
    EXPECT_EQ(readFileText(host.path() / "dest" / "A.TXT"), "new");
}

TEST(HostTransfer, UnsafeNamesFromTheImageAreRefusedAndTheRestGoesOn)
{
    struct Case
    {
        // The eight name bytes and three extension bytes as they stand in the directory slot.
        std::string rawName; // 11 bytes as stored
        // 0x20 marks an ordinary file and 0x10 a folder, as in FAT attribute bytes.
        std::uint8_t attributes;
        // Control bytes in the reported name are written as \xNN escapes.
        std::string reported;
    };
    const Case cases[] = {
        {"..         ", 0x20, "Invalid filename: .."},
        {".          ", 0x10, "Invalid filename: ."},
        {"A/B        ", 0x20, "Invalid filename: A/B"},
        {"..\\WIN     ", 0x20, "Invalid filename: ..\\WIN"},
        {std::string("A\0B        ", 11), 0x20, "Invalid filename: A\\x00B"},
        {"A\nB        ", 0x20, "Invalid filename: A\\x0AB"},
        {"           ", 0x10, "Invalid filename: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reported);
        TempFolder host;
        TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
        // A good entry comes first, so the test shows extraction goes on past it and that the bad
        // entry's refusal is its own.
        const GEMDOSEntry good = disk.fs->writeFile("GOOD.TXT", Bytes{'g'}, 0);
        // The bad entry takes the slot after GOOD.TXT, empty, sharing none of its clusters.
        Bytes sector = disk.image->readSector(good.directorySector);
        const auto slot = std::size_t(good.directoryOffset + 32);
        // Copies the good entry's 32 bytes into the next slot, then overwrites its name and
        // attribute byte.
        std::copy_n(sector.begin() + std::ptrdiff_t(good.directoryOffset), 32,
                    sector.begin() + std::ptrdiff_t(slot));
        std::copy(c.rawName.begin(), c.rawName.end(), sector.begin() + std::ptrdiff_t(slot));
        sector[slot + 11] = c.attributes;
        // Zeroes bytes 26 to 31, the start cluster and the size in a FAT entry, so the bad entry
        // owns no clusters.
        std::fill_n(sector.begin() + std::ptrdiff_t(slot + 26), 6, 0);
        disk.image->writeSector(good.directorySector, sector);
        // Remounting makes the filesystem read the directory again, now with the forged slot.
        disk.remount();

        std::vector<std::string> reports;
        const fs::path destination = host.path() / "dest";
        fs::create_directory(destination);
        std::vector<bool> results;
        // Both entries come back from the listing, the good one first, so each is extracted
        // separately.
        for (const GEMDOSEntry &entry : disk.fs->listRootDirectory()) {
            const hosttransfer::Report report = hosttransfer::extractEntry(
                *disk.fs, entry, destination, [](const std::string &) { return true; });
            results.push_back(report.complete);
            reports.insert(reports.end(), report.problems.begin(), report.problems.end());
        }
        // The good entry completes and the bad one does not, in slot order.
        EXPECT_EQ(results, (std::vector<bool>{true, false}));
        EXPECT_EQ(reports, std::vector<std::string>{c.reported});
        // Nothing is written under any form of the bad name.
        EXPECT_EQ(treeOf(host.path()), (std::vector<std::string>{"dest/", "dest/GOOD.TXT"}));
    }
}

TEST(HostTransfer, FolderPointingBackToItsParentIsCopiedOnce)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const auto dir = disk.fs->createDirectory("DIR", 0);
    const auto file = disk.fs->writeFile("F.TXT", Bytes{'f'}, dir.startCluster);
    // Puts a folder entry named LOOP in the slot after F.TXT, pointing at DIR's own start cluster,
    // so the tree contains a cycle.
    putEntry(*disk.image, file.directorySector, file.directoryOffset + 32, "LOOP", 0x10,
             dir.startCluster, 0);
    disk.remount();

    const hosttransfer::Report report =
        hosttransfer::extractEntry(*disk.fs, rootEntry(*disk.fs, "DIR"), host.path(), kNeverAsked);
    EXPECT_FALSE(report.complete);
    EXPECT_EQ(report.problems,
              std::vector<std::string>{
                  "Corrupt filesystem: LOOP uses the clusters of a folder already copied"});
    // DIR and its file are written once; the walk stops when it meets LOOP rather than copying the
    // cycle again.
    EXPECT_EQ(treeOf(host.path()), (std::vector<std::string>{"DIR/", "DIR/F.TXT"}));

    // The silent export starts inside the folder and stops at the same place.
    fs::create_directory(host.path() / "export");
    // exportDirectory copies DIR's contents straight into the destination, without a DIR folder,
    // and takes no question callback.
    const hosttransfer::Report exported = hosttransfer::exportDirectory(
        *disk.fs, rootEntry(*disk.fs, "DIR"), host.path() / "export");
    EXPECT_FALSE(exported.complete);
    EXPECT_EQ(exported.problems, report.problems);
    // The export stops at LOOP in the same way, with the same problem text.
    EXPECT_EQ(treeOf(host.path() / "export"), std::vector<std::string>{"F.TXT"});
}

TEST(HostTransfer, ExportDirectoryReplacesWithoutAsking)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const auto dir = disk.fs->createDirectory("DIR", 0);
    disk.fs->writeFile("F.TXT", Bytes{'n', 'e', 'w'}, dir.startCluster);
    writeFileText(host.path() / "F.TXT", "old content");

    EXPECT_TRUE(
        hosttransfer::exportDirectory(*disk.fs, rootEntry(*disk.fs, "DIR"), host.path()).complete);
    // The host file is replaced by the image file without any question.
    EXPECT_EQ(readFileText(host.path() / "F.TXT"), "new");
}

TEST(HostTransfer, SafeHostNames)
{
    // Empty, dot and dot-dot names are rejected while "..." is accepted; both separators, NUL and
    // control bytes such as ESC and DEL are rejected, and bytes above 0x7F are allowed.
    const std::pair<std::string, bool> cases[] = {
        {"GAME.PRG", true}, {"...", true},      {"", false},      {".", false},
        {"..", false},      {"A/B", false},     {"A\\B", false},  {std::string("A\0", 2), false},
        {"A\nB", false},    {"\x1B[2J", false}, {"A\x7F", false}, {"\xC3\x84.TXT", true},
    };
    for (const auto &[name, safe] : cases)
        EXPECT_EQ(hosttransfer::isSafeHostName(name), safe) << name;
}

TEST(HostTransfer, HostCopyRefusesAFolderIntoItself)
{
    TempFolder host;
    const fs::path folder = host.path() / "folder";
    writeFileText(folder / "sub" / "x.txt", "x");
    const auto yes = [](const std::string &) { return true; };

    const hosttransfer::Report intoItself =
        hosttransfer::copyHostItem(folder, folder / "sub", yes);
    EXPECT_FALSE(intoItself.complete);
    // The refusal is a HostError failure, not a problem, and its text names the folder by its last
    // component only.
    EXPECT_THROW(intoItself.rethrowFailure(), host::HostError);
    EXPECT_EQ(intoItself.failureText(), "Cannot copy the folder folder into itself");
    // Copying a folder into its own parent meets the folder itself; with no question wanted, it is
    // neither complete nor a failure.
    const hosttransfer::Report samePlace =
        hosttransfer::copyHostItem(folder, host.path(), kNeverAsked);
    EXPECT_FALSE(samePlace.complete);
    EXPECT_FALSE(samePlace.failure);
    // folder/sub/sub over folder/sub would remove the item being copied.
    writeFileText(folder / "sub" / "sub" / "y.txt", "y");
    // The target folder/sub would be the source's own parent, which a replacement would remove, so
    // the copy is refused even with a yes.
    EXPECT_THROW(hosttransfer::copyHostItem(folder / "sub" / "sub", folder, yes).rethrowFailure(),
                 host::HostError);
    // The source survives the refusal.
    EXPECT_TRUE(fs::exists(folder / "sub" / "sub" / "y.txt"));
    fs::remove_all(folder / "sub" / "sub");

    const fs::path other = host.path() / "other";
    writeFileText(other / "folder" / "stale.txt", "stale");
    // An existing item of the same name in the destination raises one question, with the bare
    // name.
    EXPECT_FALSE(hosttransfer::copyHostItem(folder, other, [](const std::string &name) {
                     EXPECT_EQ(name, "folder");
                     return false;
                 }).complete);
    // A no keeps the old item.
    EXPECT_TRUE(fs::exists(other / "folder" / "stale.txt"));
    // A yes replaces the old folder as a whole: stale.txt does not appear in the tree that
    // follows.
    EXPECT_TRUE(hosttransfer::copyHostItem(folder, other, yes).complete);
    EXPECT_EQ(treeOf(other),
              (std::vector<std::string>{"folder/", "folder/sub/", "folder/sub/x.txt"}));
}

// DOCS holds A.TXT "first" and, in the next slot, a twin A.TXT holding "sec"; D.DAT, whose
// chain runs into a free cluster, is there twice as well.
TestDisk diskWithTwins()
{
    // A fresh disk allocates each file's clusters in order, which the FAT change below relies on.
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const auto docs = disk.fs->createDirectory("DOCS", 0);
    disk.fs->writeFile("A.TXT", Bytes{'f', 'i', 'r', 's', 't'}, docs.startCluster);
    // Written under another name first so that it gets its own clusters, then renamed in place to
    // A.TXT with a size of 3.
    const auto twin = disk.fs->writeFile("B.TXT", Bytes{'s', 'e', 'c'}, docs.startCluster);
    const auto damaged = disk.fs->writeFile("D.DAT", patternBytes(3000, 2), docs.startCluster);
    putEntry(*disk.image, twin.directorySector, twin.directoryOffset, "A.TXT", 0x20,
             twin.startCluster, 3);
    // A second D.DAT slot right after the first one, sharing its start cluster and size.
    putEntry(*disk.image, damaged.directorySector, damaged.directoryOffset + 32, "D.DAT", 0x20,
             damaged.startCluster, 3000);
    // Marks the cluster after D.DAT's first one as free, so the chain breaks after two of its
    // three 1024-byte clusters and only 2048 bytes can be read.
    putFATEntry(*disk.image, disk.fs->bootSector(), std::uint16_t(damaged.startCluster + 1), 0);
    disk.remount();
    return disk;
}

TEST(HostTransfer, EntriesOfOneCopyNeverReplaceWhatAnotherOneWrote)
{
    // Every question is answered yes, so any entry that is not written was held back by the twin
    // rule, not by a declined question.
    const hosttransfer::OverwriteQuestion yes = [](const std::string &) { return true; };
    const std::string twin = " was not copied: another entry of this copy has the same name";
    // Both salvage modes must keep the twin rule, including when a partial file is saved.
    for (const auto salvage :
         {hosttransfer::Salvage::nothing, hosttransfer::Salvage::readablePart}) {
        TempFolder host;
        TestDisk disk = diskWithTwins();
        const GEMDOSEntry docs = rootEntry(*disk.fs, "DOCS");
        hosttransfer::ExportLog log;
        const auto first =
            hosttransfer::extractEntry(*disk.fs, docs, host.path(), yes, salvage, &log);
        EXPECT_FALSE(first.complete);
        // The middle problem, which is not checked here, belongs to the damaged first D.DAT.
        ASSERT_EQ(first.problems.size(), 3u);
        EXPECT_EQ(first.problems[0], "DOCS\\A.TXT" + twin);
        EXPECT_EQ(first.problems[2], "DOCS\\D.DAT" + twin);
        // The first A.TXT wins; the twin's content never replaces it.
        EXPECT_EQ(readFileText(host.path() / "DOCS" / "A.TXT"), "first");
        if (salvage == hosttransfer::Salvage::readablePart) {
            // The salvaged part holds D.DAT's two readable clusters.
            EXPECT_EQ(readFileText(host.path() / "DOCS" / "D.DAT.partial"),
                      textOf(patternBytes(2048, 2)));
        }

        // The same folder named again in the same copy, as in "get IMAGE / /DOCS DEST".
        const auto again =
            hosttransfer::extractEntry(*disk.fs, docs, host.path(), yes, salvage, &log);
        EXPECT_FALSE(again.complete);
        // The folder itself is now the twin: DOCS was written by this copy, so it is refused
        // whole, even after a yes.
        EXPECT_EQ(again.problems, std::vector<std::string>{"DOCS" + twin});
        EXPECT_EQ(readFileText(host.path() / "DOCS" / "A.TXT"), "first");
    }
}

} // namespace

TEST(HostTransfer, ReplacingOnTheHostKeepsTheOldItemUntilTheNewOneIsComplete)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const auto games = disk.fs->createDirectory("GAMES", 0);
    disk.fs->writeFile("A.PRG", patternBytes(3000, 1), games.startCluster);
    // A file whose size claims more clusters than its chain holds: reading it fails.
    const auto damaged = disk.fs->writeFile("BAD.DAT", Bytes{'x'}, games.startCluster);
    // Rewrites the slot with a size of 100000 bytes while the chain still holds one cluster.
    putEntry(*disk.image, damaged.directorySector, damaged.directoryOffset, "BAD.DAT", 0x20,
             damaged.startCluster, 100000);
    disk.remount();
    writeFileText(host.path() / "GAMES" / "SAVED.SAV", "my only copy");
    writeFileText(host.path() / "BAD.DAT", "old host file");
    const auto yes = [](const std::string &) { return true; };

    // The folder copy meets BAD.DAT inside it.
    const auto folderReport =
        hosttransfer::extractEntry(*disk.fs, rootEntry(*disk.fs, "GAMES"), host.path(), yes);
    // The damaged file on its own is extracted next to the host's own BAD.DAT.
    const auto fileReport = hosttransfer::extractEntry(
        *disk.fs,
        gemdostree::findByName(disk.fs->listDirectory(games.startCluster), "BAD.DAT").value(),
        host.path(), yes);

    // Both calls end as problems, not failures.
    for (const auto *report : {&folderReport, &fileReport}) {
        EXPECT_FALSE(report->complete);
        EXPECT_FALSE(report->failure);
    }
    // The final problem explains why the host folder was not replaced.
    EXPECT_EQ(folderReport.problems.back(),
              "GAMES was not copied over the existing item: not all of it can be read");
    // Neither the host folder nor the host file was replaced; A.PRG, which could be read, is not
    // on the host either, because the folder was kept whole.
    EXPECT_EQ(treeOf(host.path()),
              (std::vector<std::string>{"BAD.DAT", "GAMES/", "GAMES/SAVED.SAV"}));
    EXPECT_EQ(readFileText(host.path() / "GAMES" / "SAVED.SAV"), "my only copy");
    EXPECT_EQ(readFileText(host.path() / "BAD.DAT"), "old host file");
}

TEST(HostTransfer, AStopPartWayKeepsTheHostItemItWasToReplace)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const auto games = disk.fs->createDirectory("GAMES", 0);
    disk.fs->writeFile("A.PRG", patternBytes(3000, 1), games.startCluster);
    disk.fs->writeFile("B.PRG", patternBytes(3000, 2), games.startCluster);
    writeFileText(host.path() / "GAMES" / "SAVED.SAV", "my only copy");
    // The stop arrives while the new folder is being built beside the old one.
    const auto yesThenStop = [](const std::string &) {
        host::requestStop(SIGINT);
        return true;
    };

    const auto report = hosttransfer::extractEntry(*disk.fs, rootEntry(*disk.fs, "GAMES"),
                                                   host.path(), yesThenStop);
    // Clears the process-wide stop request so that later tests run normally.
    host::clearStopRequest();

    EXPECT_FALSE(report.complete);
    // The stop is stored as the failure and rethrown as Interrupted.
    EXPECT_THROW(report.rethrowFailure(), host::Interrupted);
    // The new folder built beside the old one is gone and the old one stays as it was.
    EXPECT_EQ(treeOf(host.path()), (std::vector<std::string>{"GAMES/", "GAMES/SAVED.SAV"}));
    EXPECT_EQ(readFileText(host.path() / "GAMES" / "SAVED.SAV"), "my only copy");
}

TEST(HostTransfer, ExtractionNeverWritesThroughLinksAtTheTargetNames)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const auto games = disk.fs->createDirectory("GAMES", 0);
    disk.fs->writeFile("A.PRG", Bytes{'a'}, games.startCluster);
    disk.fs->writeFile("B.TXT", Bytes{'b'}, 0);
    writeFileText(host.path() / "outside" / "A.PRG", "outside");
    writeFileText(host.path() / "outside" / "target.txt", "outside");
    fs::create_directories(host.path() / "dest");
    // dest/GAMES is a link to a folder outside dest, and dest/B.TXT is a link to a file outside
    // it.
    fs::create_directory_symlink(host.path() / "outside", host.path() / "dest" / "GAMES");
    fs::create_symlink(host.path() / "outside" / "target.txt", host.path() / "dest" / "B.TXT");

    for (const GEMDOSEntry &entry : disk.fs->listRootDirectory())
        EXPECT_TRUE(hosttransfer::extractEntry(*disk.fs, entry, host.path() / "dest",
                                               [](const std::string &) { return true; })
                        .complete);

    // Both links are replaced by real items inside dest.
    EXPECT_EQ(treeOf(host.path() / "dest"),
              (std::vector<std::string>{"B.TXT", "GAMES/", "GAMES/A.PRG"}));
    EXPECT_EQ(readFileText(host.path() / "dest" / "B.TXT"), "b");
    // Files behind the links keep their text: neither the folder nor the file was written through.
    EXPECT_EQ(readFileText(host.path() / "outside" / "A.PRG"), "outside");
    EXPECT_EQ(readFileText(host.path() / "outside" / "target.txt"), "outside");
}

TEST(HostTransfer, ImportMeasuresAFileAgainstTheFreeSpaceBeforeReadingIt)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    {
        // The stream is closed at the end of this block, leaving an empty file to resize.
        std::ofstream sparse(host.path() / "huge.bin");
    }
    // Grows the file to 100 GiB without writing data, which makes it sparse on most hosts, so the
    // test only passes if the size is checked before any reading.
    fs::resize_file(host.path() / "huge.bin", std::uintmax_t(100) << 30);
    // The free byte count is used as a file size just below.
    const auto free = std::size_t(disk.fs->freeSpace());

    // Each copy is an operation of its own, so the last one may replace the one before.
    hosttransfer::ImportLog first, second, third;
    const auto huge =
        hosttransfer::importItem(*disk.fs, host.path() / "huge.bin", 0, kNeverAsked, first);
    // Rejected by its size alone, before anything is written.
    EXPECT_EQ(huge.failureText(), "Disk is full while writing 'HUGE.BIN'");
    EXPECT_TRUE(imageTree(*disk.fs).empty());

    // A file that fills the disk fits; so does one replacing it, counting the space it frees.
    writeFileBytes(host.path() / "full.bin", patternBytes(free, 3));
    EXPECT_TRUE(
        hosttransfer::importItem(*disk.fs, host.path() / "full.bin", 0, kNeverAsked, second)
            .complete);
    // Smaller than free space only once the old FULL.BIN is counted as freed; the shared name
    // clashes, so the question is asked and answered yes.
    writeFileBytes(host.path() / "full.bin", patternBytes(free - 10, 4));
    EXPECT_TRUE(hosttransfer::importItem(
                    *disk.fs, host.path() / "full.bin", 0, [](auto &) { return true; }, third)
                    .complete);
    // The replacement's content is read back to show that the new file, not the old one, holds the
    // name.
    EXPECT_EQ(disk.fs->readFile(rootEntry(*disk.fs, "FULL.BIN")), patternBytes(free - 10, 4));
}

// DOCS holds A.TXT, B.DAT whose chain runs into a free cluster after two of its three, an
// unreadable folder BROKEN and C.TXT.
TestDisk diskWithDamageInTheMiddle()
{
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const auto docs = disk.fs->createDirectory("DOCS", 0);
    disk.fs->writeFile("A.TXT", patternBytes(3000, 1), docs.startCluster);
    const auto damaged = disk.fs->writeFile("B.DAT", patternBytes(3000, 2), docs.startCluster);
    const auto last = disk.fs->writeFile("C.TXT", Bytes{'c'}, docs.startCluster);
    // A folder entry in the slot after C.TXT whose start cluster of 2000 cannot be read as a
    // folder.
    putEntry(*disk.image, last.directorySector, last.directoryOffset + 32, "BROKEN", 0x10, 2000,
             0);
    // Frees the cluster after B.DAT's first one, so its chain breaks and only its first two
    // clusters, 2048 bytes, remain readable.
    putFATEntry(*disk.image, disk.fs->bootSector(), std::uint16_t(damaged.startCluster + 1), 0);
    disk.remount();
    return disk;
}

TEST(HostTransfer, ExtractGoesOnPastDamagedEntriesAndNeverWritesOneHalf)
{
    // Only prefixes are compared because each message ends with cluster details.
    const std::string chainBroken = "Corrupt filesystem: B.DAT: the chain runs into cluster ";
    const std::string folderBroken = "DOCS\\BROKEN was not copied: Corrupt filesystem: ";
    struct Case
    {
        hosttransfer::Salvage salvage;
        std::vector<std::string> tree;
        std::string damageReport;
    };
    // Without salvage B.DAT is left out; with readablePart its readable start is saved under a
    // .partial name and the problem says so.
    const Case cases[] = {
        {hosttransfer::Salvage::nothing,
         {"DOCS/", "DOCS/A.TXT", "DOCS/C.TXT"},
         "DOCS\\B.DAT was not copied: " + chainBroken},
        {hosttransfer::Salvage::readablePart,
         {"DOCS/", "DOCS/A.TXT", "DOCS/B.DAT.partial", "DOCS/C.TXT"},
         "DOCS\\B.DAT is damaged: its first 2048 of 3000 bytes were saved as B.DAT.partial: " +
             chainBroken},
    };
    for (const Case &c : cases) {
        TempFolder host;
        TestDisk disk = diskWithDamageInTheMiddle();
        const hosttransfer::Report report = hosttransfer::extractEntry(
            *disk.fs, rootEntry(*disk.fs, "DOCS"), host.path(), kNeverAsked, c.salvage);
        // Damage is a problem, not a failure, so A.TXT and C.TXT on either side of it are still
        // written.
        EXPECT_FALSE(report.complete);
        EXPECT_FALSE(report.failure);
        // One problem for B.DAT and one for BROKEN, in that order.
        ASSERT_EQ(report.problems.size(), 2u);
        EXPECT_EQ(report.problems[0].substr(0, c.damageReport.size()), c.damageReport);
        EXPECT_EQ(report.problems[1].substr(0, folderBroken.size()), folderBroken);
        // A damaged entry never leaves a file under its own name.
        EXPECT_EQ(treeOf(host.path()), c.tree);
        EXPECT_EQ(readFileText(host.path() / "DOCS" / "A.TXT"), textOf(patternBytes(3000, 1)));
        EXPECT_EQ(readFileText(host.path() / "DOCS" / "C.TXT"), "c");
        if (c.salvage == hosttransfer::Salvage::readablePart) {
            const Bytes start = patternBytes(2048, 2);
            EXPECT_EQ(readFileText(host.path() / "DOCS" / "B.DAT.partial"), textOf(start));
        }
    }
}

TEST(HostTransfer, ADamagedItemNeverReplacesAHostItemAndIsAlwaysNamed)
{
    const std::string chainBroken = "Corrupt filesystem: B.DAT: the chain runs into cluster ";
    struct Case
    {
        // Decides both the host item made first and which entry is extracted: DOCS for the folder
        // case, B.DAT alone for the other.
        std::string existing; // made on the host first, holding "old"
        bool answer;
        // Each problem must start with the matching text, in order.
        std::vector<std::string> reportStarts;
    };
    const Case cases[] = {
        // Nothing damaged is salvaged into a tree that will not replace the old one.
        {"DOCS/OLD.TXT",
         true,
         {"DOCS\\B.DAT was not copied: " + chainBroken, "DOCS\\BROKEN was not copied: ",
          "DOCS was not copied over the existing item: not all of it can be read"}},
        // A declined readable part still leaves the damage told.
        {"B.DAT.partial", false, {"B.DAT was not copied: " + chainBroken}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.existing);
        TempFolder host;
        TestDisk disk = diskWithDamageInTheMiddle();
        const GEMDOSEntry docs = rootEntry(*disk.fs, "DOCS");
        const GEMDOSEntry damaged =
            gemdostree::findByName(disk.fs->listDirectory(docs.startCluster), "B.DAT").value();
        writeFileText(host.path() / c.existing, "old");
        // readablePart salvage is asked for in both cases.
        const hosttransfer::Report report = hosttransfer::extractEntry(
            *disk.fs, c.existing == "DOCS/OLD.TXT" ? docs : damaged, host.path(),
            [&](const std::string &) { return c.answer; }, hosttransfer::Salvage::readablePart);
        EXPECT_FALSE(report.complete);
        EXPECT_FALSE(report.failure);
        ASSERT_EQ(report.problems.size(), c.reportStarts.size());
        for (std::size_t i = 0; i < c.reportStarts.size(); ++i)
            EXPECT_EQ(report.problems[i].rfind(c.reportStarts[i], 0), 0u) << report.problems[i];
        // Only the item made first remains: DOCS/ with OLD.TXT, or the lone B.DAT.partial holding
        // "old".
        EXPECT_EQ(treeOf(host.path()).size(), c.existing == "DOCS/OLD.TXT" ? 2u : 1u);
        EXPECT_EQ(readFileText(host.path() / c.existing), "old");
    }
}

TEST(HostTransfer, CrossLinkedFilesAreWrittenButNamed)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const auto docs = disk.fs->createDirectory("DOCS", 0);
    const auto first = disk.fs->writeFile("A.TXT", patternBytes(1500, 1), docs.startCluster);
    // A.TXT's 1500 bytes take two clusters, B.TXT's 1024 bytes one.
    const auto second = disk.fs->writeFile("B.TXT", patternBytes(1024, 2), docs.startCluster);
    disk.fs->writeFile("C.TXT", Bytes{'c'}, docs.startCluster);
    // B.TXT now starts in A.TXT's second cluster.
    putEntry(*disk.image, second.directorySector, second.directoryOffset, "B.TXT", 0x20,
             std::uint16_t(first.startCluster + 1), 1024);
    disk.remount();

    // No question is expected: the host folder starts empty.
    const hosttransfer::Report report = hosttransfer::extractEntry(
        *disk.fs, rootEntry(*disk.fs, "DOCS"), host.path(), kNeverAsked);
    EXPECT_FALSE(report.complete);
    const std::string shared = " was copied, but its clusters are shared with another entry: its "
                               "contents may be that entry's";
    // Both entries that share a cluster are named, and C.TXT, which shares nothing, is not.
    EXPECT_EQ(report.problems,
              (std::vector<std::string>{"DOCS\\A.TXT" + shared, "DOCS\\B.TXT" + shared}));
    EXPECT_EQ(treeOf(host.path()),
              (std::vector<std::string>{"DOCS/", "DOCS/A.TXT", "DOCS/B.TXT", "DOCS/C.TXT"}));
    // A.TXT still reads correctly, since B.TXT only points into its chain without changing it.
    EXPECT_EQ(readFileText(host.path() / "DOCS" / "A.TXT"), textOf(patternBytes(1500, 1)));
}

TEST(HostTransfer, AFileTheHostCannotTakeWholeLeavesNothingUnderItsName)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const auto docs = disk.fs->createDirectory("DOCS", 0);
    disk.fs->writeFile("A.TXT", Bytes{'a'}, docs.startCluster);
    disk.fs->writeFile("BIG.DAT", patternBytes(5000, 1), docs.startCluster);
    disk.fs->writeFile("C.TXT", Bytes{'c'}, docs.startCluster);

    // The host refuses writes past 4096 bytes in a file, as a full disk would half way.
    struct rlimit before;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    limited.rlim_cur = 4096;
    // Lowers the file size limit below BIG.DAT's 5000 bytes.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const hosttransfer::Report report = hosttransfer::extractEntry(
        *disk.fs, rootEntry(*disk.fs, "DOCS"), host.path(), kNeverAsked);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(report.complete);
    // Only BIG.DAT fails, and its problem names the host path that could not be written.
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find((host.path() / "DOCS" / "BIG.DAT").string()),
              std::string::npos)
        << report.problems[0];
    // Nothing, not even a partial file, is left under BIG.DAT's name; the files around it are
    // written.
    EXPECT_EQ(treeOf(host.path()),
              (std::vector<std::string>{"DOCS/", "DOCS/A.TXT", "DOCS/C.TXT"}));
}

TEST(HostTransfer, ASalvagedFileWhoseFirstClusterIsLostLeavesNothing)
{
    TempFolder host;
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    const auto file = disk.fs->writeFile("LOST.DAT", patternBytes(100, 3), 0);
    // Points LOST.DAT at cluster 4000, which cannot be read, so not even its first cluster can be
    // salvaged.
    putEntry(*disk.image, file.directorySector, file.directoryOffset, "LOST.DAT", 0x20, 4000, 100);
    disk.remount();
    const hosttransfer::Report report =
        hosttransfer::extractEntry(*disk.fs, rootEntry(*disk.fs, "LOST.DAT"), host.path(),
                                   kNeverAsked, hosttransfer::Salvage::readablePart);
    EXPECT_FALSE(report.complete);
    ASSERT_EQ(report.problems.size(), 1u);
    // The message says none of it can be read, in place of the saved-part message.
    EXPECT_EQ(report.problems[0].rfind("LOST.DAT was not copied, none of it can be read: ", 0), 0u)
        << report.problems[0];
    // Salvage writes no empty .partial file when nothing can be read.
    EXPECT_TRUE(treeOf(host.path()).empty());
}
