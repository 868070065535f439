// mtools lists and copies out exactly what the core and the command-line tool read on the
// disks made and edited here, and disks that mkfs.fat and mtools make read and edit here.
// Skipped when the tools are not installed.
#include "../cli/clitestsupport.h"
#include "cliscenarios.h"
#include "fsckfat.h"
#include "gemdos/dateconverter.h"
#include "mtools.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"
#include "volumescenarios.h"

#include <ctime>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string stampText(const GEMDOSEntry &entry)
{
    const std::int64_t seconds =
        DateConverter::date(entry.fatDate, entry.fatTime).time_since_epoch().count();
    const std::time_t time = seconds;
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

// The volume's tree as mdir would list it.
std::map<std::string, MtoolsEntry> ourListing(const GEMDOSFilesystem &fs)
{
    std::map<std::string, MtoolsEntry> entries;
    for (const TreeItem &item : walkTree(fs))
        entries[slashPath(item)] = {item.entry.isDirectory(),
                                    item.entry.isDirectory() ? 0 : item.entry.fileSize,
                                    stampText(item.entry)};
    return entries;
}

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
        saveRaw(*disk.image, file);
        const MtoolsListing listing = mtoolsListing(file);
        EXPECT_EQ(listing.entries, ourListing(*disk.fs));
        EXPECT_EQ(listing.label, label);
        EXPECT_EQ(listing.bytesFree, disk.fs->freeSpace());
        expectSameContents(*disk.fs, file);
    }

    // Both tools extract the whole disk; the trees and every file's bytes agree.
    void expectSameExtraction(const fs::path &image)
    {
        const fs::path byPeer = work / ("by-mtools" + std::to_string(++m_extractions));
        const fs::path byCli = work / ("by-cli" + std::to_string(m_extractions));
        extractWithMtools(image, byPeer);
        const CliResult get = runTool({"get", image, "/", byCli});
        ASSERT_EQ(get.status, 0) << get.err;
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
        forEachStage(target, "Interop",
                     [this](const TestDisk &disk) { expectSameReading(disk, "INTEROP"); });
    }
}

TEST_F(Mtools, WritesThatFailForWantOfSpaceLeaveAVolumeThatReadsTheSame)
{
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
        const MtoolsListing listing = mtoolsListing(peer.file);
        EXPECT_EQ(ourListing(*disk.fs), listing.entries);
        EXPECT_EQ(disk.fs->freeSpace(), listing.bytesFree);
        for (const TreeItem &item : walkTree(*disk.fs)) {
            if (!item.entry.isDirectory()) {
                EXPECT_EQ(disk.fs->readFile(item.entry), peer.files.at(slashPath(item)))
                    << slashPath(item);
            }
        }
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
        makeAndEditWithCli(image, preset, tree, [](const std::string &) {});
        EXPECT_EQ(mtoolsPaths(image), cliTree(image));
        expectSameExtraction(image);
    }
}

TEST_F(Mtools, FullDiskAndFullRootReadTheSame)
{
    expectSameExtraction(fullDiskWithCli(work.path()));
    const fs::path root = fullRootWithCli(work.path());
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
        EXPECT_EQ(runTool({"check", image}).status, 0);

        editPeerDiskWithCli(image, work.path(), [](const std::string &) {});
        EXPECT_EQ(mtoolsPaths(image), editedPeerDiskTree());
        expectSameExtraction(image);
    }
}

} // namespace
