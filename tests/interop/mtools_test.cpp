// mtools lists and copies out exactly what the core and the command-line tool read on the
// disks made and edited here, and disks that mkfs.fat and mtools make read and edit here.
// Skipped when the tools are not installed.
#include "../cli/clitestsupport.h"
#include "cliscenarios.h"
#include "fsckfat.h"
#include "gemdos/dateconverter.h"
#include "mtools.h"
#include "support/harddiskfiles.h"
#include "support/sampleimages.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"
#include "support/timezone.h"
#include "volumescenarios.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// mdir shows the stored wall-clock time as it is.
std::string stampText(const GEMDOSEntry &entry)
{
    using namespace std::chrono;
    // localTime gives the stored FAT date and time as wall-clock seconds with no zone shift; they
    // are split into calendar day and time of day, and the seconds are dropped.
    const local_seconds wallClock = DateConverter::localTime(entry.fatDate, entry.fatTime);
    const local_days day = floor<days>(wallClock);
    const year_month_day date(day);
    const hh_mm_ss clock(wallClock - day);
    char text[32];
    // Builds "YYYY-MM-DD HH:MM", the form MtoolsEntry.stamp holds, so a stored 2024-06-01 12:34
    // reads "2024-06-01 12:34".
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                  int(clock.minutes().count()));
    return text;
}

// The volume's tree as mdir would list it.
std::map<std::string, MtoolsEntry> ourListing(const GEMDOSFilesystem &fs)
{
    std::map<std::string, MtoolsEntry> entries;
    // Keys come from slashPath so the map compares directly with MtoolsListing.entries; folders
    // get size 0, as parseMdir leaves them.
    for (const TreeItem &item : walkTree(fs))
        entries[slashPath(item)] = {item.entry.isDirectory(),
                                    item.entry.isDirectory() ? 0 : item.entry.fileSize,
                                    stampText(item.entry)};
    return entries;
}

// The wall-clock time here at that moment, as mdir shows it.
std::string wallClockText(std::time_t moment)
{
    std::tm parts{};
    // Converts the moment using the process's current local zone, and the result is cut to minutes
    // like mdir's stamps.
    localtime_r(&moment, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

void setModificationTime(const fs::path &file, std::time_t moment)
{
    // Access and modification times both become `moment`; flags 0 follows symlinks.
    const timespec times[2] = {{moment, 0}, {moment, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// The fixture skips when mtools is missing. m_extractions numbers the output folders, so each
// extraction lands in a new, empty folder and earlier outputs never mix in.
class Mtools : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mtoolsInstalled())
            GTEST_SKIP() << "mtools is not installed";
    }

    // mtools copies out the same files, byte for byte, that the volume holds.
    void expectSameContents(const GEMDOSFilesystem &fs, const fs::path &image)
    {
        const fs::path out = work / ("out" + std::to_string(++m_extractions));
        extractWithMtools(image, out);
        std::size_t files = 0;
        for (const TreeItem &item : walkTree(fs)) {
            if (item.entry.isDirectory())
                continue;
            ++files;
            // Each file the core reads must be at the same path in mtools' copy with the same
            // bytes; counting the copied files afterwards catches any extra file mtools wrote.
            EXPECT_EQ(readFileBytes(out / slashPath(item)), fs.readFile(item.entry))
                << slashPath(item);
        }
        std::size_t copiedFiles = 0;
        for (const auto &item : fs::recursive_directory_iterator(out))
            copiedFiles += item.is_regular_file();
        EXPECT_EQ(copiedFiles, files);
    }

    // mtools lists and reads exactly what the volume holds.
    void expectSameReading(const TestDisk &disk, const std::string &label = "")
    {
        const fs::path file = work / "disk.st";
        // work/disk.st is overwritten on each call.
        saveRaw(*disk.image, file);
        const MtoolsListing listing = mtoolsListing(file);
        EXPECT_EQ(listing.entries, ourListing(*disk.fs));
        // The label defaults to empty; only callers that expect a label pass one.
        EXPECT_EQ(listing.label, label);
        // mdir's free bytes must equal the core's free space exactly.
        EXPECT_EQ(listing.bytesFree, disk.fs->freeSpace());
        expectSameContents(*disk.fs, file);
    }

    // Both tools extract the whole disk; the trees and every file's bytes agree.
    // peerImage names the same volume for mtools ("hd.ahd@@512" for a partition).
    void expectSameExtraction(const fs::path &image, const fs::path &peerImage = {})
    {
        const fs::path byPeer = work / ("by-mtools" + std::to_string(++m_extractions));
        // The counter is bumped once, so both folders of one call share a number.
        const fs::path byCli = work / ("by-cli" + std::to_string(m_extractions));
        // mtools reads peerImage when one is given, such as a partition addressed by byte offset,
        // while the tool always reads `image`.
        extractWithMtools(peerImage.empty() ? image : peerImage, byPeer);
        const CliResult get = runTool({"get", image, "/", byCli});
        ASSERT_EQ(get.status, 0) << get.err;
        // ASSERT stops before the byte comparison when the trees differ; paths ending in "/" are
        // folders and are skipped there.
        ASSERT_EQ(treeOf(byCli), treeOf(byPeer));
        for (const std::string &path : treeOf(byCli)) {
            if (!path.ends_with("/")) {
                EXPECT_EQ(readFileBytes(byCli / path), readFileBytes(byPeer / path)) << path;
            }
        }
    }

    TempFolder work;

private:
    int m_extractions = 0;
};

TEST_F(Mtools, VolumesMadeHereReadTheSameAtEveryStage)
{
    for (const VolumeTarget &target : volumeTargets()) {
        SCOPED_TRACE(target.name);
        // At every stage mdir must show the label INTEROP along with the same entries and
        // contents.
        forEachStage(target, "Interop",
                     [this](const TestDisk &disk) { expectSameReading(disk, "INTEROP"); });
    }
}

TEST_F(Mtools, WritesThatFailForWantOfSpaceLeaveAVolumeThatReadsTheSame)
{
    // This volume carries no label, so an empty one is expected.
    expectSameReading(volumeAfterFailedWrites());
}

TEST_F(Mtools, RandomlyEditedVolumesReadTheSame)
{
    for (const DiskFormat format : {DiskFormat::ss_dd_9, DiskFormat::ds_hd_18}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(rawValue(format) + " seed " + std::to_string(seed));
            expectSameReading(randomlyEditedVolume(format, seed));
        }
    }
}

TEST_F(Mtools, PeerVolumesReadTheSameHereAndAfterEditsHere)
{
    if (!dosfstoolsInstalled())
        GTEST_SKIP() << "dosfstools is not installed";
    for (const int kilobytes : peerVolumeSizes()) {
        SCOPED_TRACE(kilobytes);
        const PeerVolume peer = makePeerVolume(kilobytes, work.path());
        TestDisk disk = loadRaw(peer.file);
        // The untouched peer volume is compared first: listing, free space, and each file against
        // the contents the peer wrote, by slash path.
        const MtoolsListing listing = mtoolsListing(peer.file);
        EXPECT_EQ(ourListing(*disk.fs), listing.entries);
        EXPECT_EQ(disk.fs->freeSpace(), listing.bytesFree);
        for (const TreeItem &item : walkTree(*disk.fs)) {
            if (!item.entry.isDirectory()) {
                EXPECT_EQ(disk.fs->readFile(item.entry), peer.files.at(slashPath(item)))
                    << slashPath(item);
            }
        }
        // The same in-memory volume is then edited here and compared again through a saved image.
        editPeerVolume(*disk.fs);
        expectSameReading(disk);
    }
}

TEST_F(Mtools, DisksMadeAndEditedWithTheToolReadTheSame)
{
    const fs::path tree = makeHostTree(work / "host");
    for (const char *preset : editedPresets()) {
        SCOPED_TRACE(preset);
        const fs::path image = work / (std::string(preset) + ".st");
        // No check runs between steps here; only the final disk is compared.
        makeAndEditWithCli(image, preset, tree, [](const std::string &) {});
        EXPECT_EQ(mtoolsPaths(image), cliTree(image));
        expectSameExtraction(image);
    }
}

TEST_F(Mtools, FullDiskAndFullRootReadTheSame)
{
    expectSameExtraction(fullDiskWithCli(work.path()));
    const fs::path root = fullRootWithCli(work.path());
    // mdir must list all kFullRootFiles (112) names in the full root.
    EXPECT_EQ(mtoolsPaths(root).size(), kFullRootFiles);
    expectSameExtraction(root);
}

TEST_F(Mtools, PeerDisksReadTheSameWithTheToolAndTakeItsEdits)
{
    if (!dosfstoolsInstalled())
        GTEST_SKIP() << "dosfstools is not installed";
    for (const char *kilobytes : peerDiskSizes()) {
        SCOPED_TRACE(kilobytes);
        const fs::path image = makePeerDiskForCli(kilobytes, work.path());
        EXPECT_EQ(cliTree(image), mtoolsPaths(image));
        expectSameExtraction(image);
        // Our check must accept the peer-made disk before the tool edits it.
        EXPECT_EQ(runTool({"check", image}).status, 0);

        editPeerDiskWithCli(image, work.path(), [](const std::string &) {});
        // After the tool's edits mtools must see exactly the tree the scenario expects.
        EXPECT_EQ(mtoolsPaths(image), editedPeerDiskTree());
        expectSameExtraction(image);
    }
}

TEST_F(Mtools, TimeStampsHoldTheLocalWallClockTimeBothWays)
{
    const char *zone = "UTC-2"; // two hours ahead of UTC
    const TimeZone here(zone);
    TestDisk disk = formattedDisk(DiskFormat::ds_dd_9);
    // Times taken just before and after the write bracket it, so a minute that rolls over in
    // between still passes.
    const std::string before = wallClockText(std::time(nullptr));
    disk.fs->writeFile("NOW.TXT", patternBytes(10), 0);
    const std::string after = wallClockText(std::time(nullptr));
    const fs::path image = work / "disk.st";
    saveRaw(*disk.image, image);
    const std::string shown = mtoolsListing(image).entries.at("NOW.TXT").stamp;
    EXPECT_TRUE(shown == before || shown == after) << shown << ", wall clock " << before;

    // mcopy keeps the host file's time, stored in its own zone's wall-clock time.
    const fs::path host = work / "old.txt";
    writeFileText(host, "old");
    const std::time_t moment = 1717238096; // 2024-06-01 10:34:56 UTC
    setModificationTime(host, moment);
    // mcopy -m keeps the host file's time. It runs here with TZ set to the test's zone rather than
    // runMtools' UTC, so 10:34:56 UTC is stored as 12:34:56 wall-clock. 56 is even, so FAT's
    // 2-second resolution keeps it exact.
    const ProgramRun copied =
        runProgram({"mcopy", "-m", "-i", image, host, "::OLD.TXT"},
                   {"MTOOLS_SKIP_CHECK=1", "MTOOLS_NO_VFAT=1", std::string("TZ=") + zone});
    ASSERT_EQ(copied.status, 0) << copied.output;
    const TestDisk copiedDisk = loadRaw(image);
    const auto entry = walkTree(*copiedDisk.fs);
    const auto old = std::find_if(entry.begin(), entry.end(),
                                  [](const TreeItem &item) { return item.path == "OLD.TXT"; });
    ASSERT_NE(old, entry.end());
    // Read back through the zone, the stored stamp must give exactly `moment`, and it must display
    // as 12:34 local.
    EXPECT_EQ(DateConverter::date(old->entry.fatDate, old->entry.fatTime).time_since_epoch(),
              std::chrono::seconds(moment));
    EXPECT_EQ(DateConverter::displayString(old->entry.fatDate, old->entry.fatTime),
              "01.06.24 12:34");
}

TEST_F(Mtools, TrailingBytesBehindAPeerVolumeStayThroughEdits)
{
    if (!dosfstoolsInstalled())
        GTEST_SKIP() << "dosfstools is not installed";
    const fs::path image = makePeerVolume(720, work.path()).file;
    // Transfer tools pad files to their block size.
    auto bytes = readFileBytes(image);
    // 100 bytes of 0x1A appended behind the volume, past its last sector.
    const std::vector<std::uint8_t> padding(100, 0x1A);
    bytes.insert(bytes.end(), padding.begin(), padding.end());
    writeFileBytes(image, bytes);

    writeFileText(work / "new.txt", "new");
    const CliResult put = runTool({"put", image, work / "new.txt"});
    ASSERT_EQ(put.status, 0) << put.err;
    const auto saved = readFileBytes(image);
    // The tool must write the volume back without dropping or growing the tail, and the last 100
    // bytes must still be the padding.
    ASSERT_EQ(saved.size(), bytes.size());
    EXPECT_TRUE(std::equal(padding.begin(), padding.end(), saved.end() - 100));
    const auto paths = mtoolsPaths(image);
    EXPECT_NE(std::find(paths.begin(), paths.end(), "NEW.TXT"), paths.end());
    expectSameExtraction(image);
}

// Old entries behind the end mark, as disks of other tools hold them: after a write takes the
// mark's slot, a peer still lists only what was there plus the new file.
TEST_F(Mtools, OldEntriesBehindTheEndMarkStayHiddenAfterAWrite)
{
    if (!dosfstoolsInstalled())
        GTEST_SKIP() << "dosfstools is not installed";
    const fs::path image = work / "stale.st";
    // mkfs.fat makes a 720 KB FAT12 image with an Atari boot sector (-A).
    ASSERT_EQ(runProgram({*findProgram("mkfs.fat"), "-A", "-F", "12", "-C", image, "720"}).status,
              0);
    for (const char *name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) {
        writeFileBytes(work / name, patternBytes(1500, 4));
        ASSERT_EQ(runMtools({"mcopy", "-i", image, work / name, "::"}).status, 0);
    }
    // Deleting C.TXT and D.TXT sets the first byte of their root entries to 0xE5.
    ASSERT_EQ(runMtools({"mdel", "-i", image, "::C.TXT", "::D.TXT"}).status, 0);
    // C's slot becomes the end mark; D's entry, pointing at freed clusters, comes back behind it.
    Bytes bytes = readFileBytes(image);
    // Boot sector fields: bytes per sector at offset 11, reserved sectors at 14, FAT count at 16
    // and sectors per FAT at 22. The root directory follows the reserved sectors and all FATs;
    // with 1 reserved sector and two 3-sector FATs of 512 bytes it would start at byte 3584.
    const std::size_t sectorSize = readUInt16LE(bytes, 11);
    const std::size_t root =
        (readUInt16LE(bytes, 14) + bytes[16] * readUInt16LE(bytes, 22)) * sectorSize;
    // Entries are 32 bytes. C's entry, the third, must be deleted before it becomes the 0x00 end
    // mark, and D's entry behind it gets its first letter back.
    ASSERT_EQ(bytes[root + 2 * 32], 0xE5);
    bytes[root + 2 * 32] = 0x00;
    bytes[root + 3 * 32] = 'D';
    writeFileBytes(image, bytes);
    // mtools stops at the end mark, so D.TXT's restored entry is hidden.
    ASSERT_EQ(mtoolsPaths(image), (std::vector<std::string>{"A.TXT", "B.TXT"}));

    writeFileText(work / "NEW.TXT", "new");
    writeFileText(work / "NEXT.TXT", "next");
    ASSERT_EQ(runTool({"put", image, work / "NEW.TXT", work / "NEXT.TXT"}).status, 0);
    // With two files written, a listing of exactly these four names shows D.TXT's stale entry did
    // not come back into view.
    EXPECT_EQ(mtoolsPaths(image),
              (std::vector<std::string>{"A.TXT", "B.TXT", "NEW.TXT", "NEXT.TXT"}));
    EXPECT_EQ(runTool({"check", image}).status, 0);
}

} // namespace

namespace {

struct HardDiskCase
{
    const char *what;
    int sectorSize;
    int sectorsPerCluster;
    // Both cases use 2 KB clusters: 4 sectors of 512 bytes, or 1 sector of 2048.
    bool dosTable; // else an Atari root sector with one BGM partition
};

const HardDiskCase kHardDiskCases[] = {
    {"512-byte sectors, DOS table", 512, 4, true},
    {"2048-byte sectors, Atari table", 2048, 1, false},
};

// A 16 MiB FAT16 volume made by mkfs.fat and filled by mtools from the host tree.
fs::path makeFAT16Volume(const HardDiskCase &c, const fs::path &work, const fs::path &tree)
{
    const fs::path volume = work / "volume.img";
    // Removed first so each case starts mkfs.fat on a new file.
    fs::remove(volume);
    const ProgramRun made =
        runProgram({*findProgram("mkfs.fat"), "-F", "16", "-S", std::to_string(c.sectorSize), "-s",
                    std::to_string(c.sectorsPerCluster), "-n", "PEERDISK", "-C", volume, "16384"});
    EXPECT_EQ(made.status, 0) << made.output;
    // Copies host/GAMES, with its subfolder, into the root of the new volume.
    const ProgramRun copied = runMtools({"mcopy", "-s", "-i", volume, tree / "GAMES", "::"});
    EXPECT_EQ(copied.status, 0) << copied.output;
    return volume;
}

// The volume as the one partition of a hard-disk image, from sector 1.
fs::path wrapInHardDisk(const HardDiskCase &c, const fs::path &volume, const fs::path &file)
{
    const Bytes bytes = readFileBytes(volume);
    // The partition size is counted in 512-byte units whatever the volume's logical sector size,
    // and the partition starts at sector 1.
    const auto sectors = std::uint32_t(bytes.size() / 512);
    Bytes disk;
    if (c.dosTable)
        putDOSEntry(disk, 0, 0x06, 1, sectors);
    else
        putAHDIEntry(disk, 0, 0, {"BGM", 1, sectors});
    // The volume starts at byte 512, which is why mtools is given "@@512".
    putAt(disk, 1, bytes);
    writeFileBytes(file, disk);
    return file;
}

} // namespace

// FAT16 partitions of mkfs.fat, with large logical sectors too, read here as mtools reads them
// by offset; what the tool writes to them mtools and fsck.fat accept.
TEST_F(Mtools, PeerFAT16PartitionsReadTheSameAndTakeOurEdits)
{
    if (!dosfstoolsInstalled())
        GTEST_SKIP() << "dosfstools is not installed";
    const fs::path host = work / "host";
    // BIG.DAT, at 300000 bytes, spans many clusters; SMALL.TXT sits one folder deeper.
    writeFileBytes(host / "GAMES" / "BIG.DAT", patternBytes(300000, 4));
    writeFileBytes(host / "GAMES" / "SUB" / "SMALL.TXT", patternBytes(10, 5));
    // A separate tree that the tool will put onto the partition later.
    const fs::path tree = makeHostTree(work / "tree");
    for (const HardDiskCase &c : kHardDiskCases) {
        SCOPED_TRACE(c.what);
        const fs::path volume = makeFAT16Volume(c, work.path(), host);
        const fs::path hardDisk = wrapInHardDisk(c, volume, work / "hd.ahd");
        const fs::path byOffset = hardDisk.string() + "@@512";
        EXPECT_EQ(cliTree(hardDisk), mtoolsPaths(byOffset));
        expectSameExtraction(hardDisk, byOffset);
        const CliResult info = runTool({"info", hardDisk, "--json"});
        // The tool's free bytes for the hard-disk image must equal what mdir reports for the bare
        // volume.
        EXPECT_NE(info.out.find(
                      "\"freeBytes\":" + std::to_string(mtoolsListing(volume).bytesFree) + ","),
                  std::string::npos)
            << info.out;
        EXPECT_NE(info.out.find("\"label\":\"PEERDISK\""), std::string::npos) << info.out;
        EXPECT_EQ(runTool({"check", hardDisk}).status, 0);

        const fs::path partition = work / "partition.st";
        fs::remove(partition);
        // -o writes the result to partition.st, which the later steps read as a bare volume, with
        // no offset.
        const CliResult put = runTool({"put", hardDisk, tree, "--to", "/GAMES", "-o", partition});
        ASSERT_EQ(put.status, 0) << put.err;
        const std::vector<std::vector<std::string>> edits = {
            {"mkdir", partition, "/NEW"},
            {"mv", partition, "/GAMES/BIG.DAT", "/NEW"},
            {"ren", partition, "/NEW/BIG.DAT", "HUGE.DAT"},
            {"rm", partition, "/GAMES/SUB"},
        };
        // Each edit must succeed and leave a volume that fsck.fat finds clean before the next one
        // runs.
        for (const auto &edit : edits) {
            const CliResult result = runTool(edit);
            ASSERT_EQ(result.status, 0) << edit.front() << ": " << result.err;
            EXPECT_EQ(fsckProblems(partition), std::vector<std::string>{}) << edit.front();
        }
        EXPECT_EQ(mtoolsPaths(partition), cliTree(partition));
        expectSameExtraction(partition);
        // Back inside a hard-disk image, mtools reads it there by offset.
        const fs::path edited = wrapInHardDisk(c, partition, work / "edited.ahd");
        expectSameExtraction(partition, edited.string() + "@@512");
    }
}
