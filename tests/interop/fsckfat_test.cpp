// fsck.fat, from dosfstools, checks the disks made and edited here, by the core and by the
// command-line tool, and the faults our own check reports. Skipped when it is not installed.
#include "../cli/clitestsupport.h"
#include "cliscenarios.h"
#include "fsckfat.h"
#include "mtools.h"
#include "support/sampleimages.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"
#include "volumescenarios.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using Problems = std::vector<std::string>;

// Fixture for every test below: each test is skipped when fsck.fat or mkfs.fat is missing, and
// `work` is a temporary folder that the helpers and tests write their images into.
class FsckFat : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!dosfstoolsInstalled())
            GTEST_SKIP() << "dosfstools is not installed";
    }

    // Saves the in-memory disk raw to work/disk.st, which every call overwrites, and requires
    // fsck.fat to report no damage lines; fsckProblems already drops its remarks about the label
    // field.
    void expectClean(const TestDisk &disk)
    {
        const fs::path file = work / "disk.st";
        saveRaw(*disk.image, file);
        EXPECT_EQ(fsckProblems(file), Problems{});
    }

    // Clean to fsck.fat and to our own check.
    void expectHealthy(const fs::path &image, const std::string &step)
    {
        EXPECT_EQ(fsckProblems(image), Problems{}) << step;
        // Our own checker must exit 0 on the same file; the step name and the tool's output go
        // into any failure message.
        const CliResult check = runTool({"check", image});
        EXPECT_EQ(check.status, 0) << step << "\n" << check.out;
    }

    TempFolder work;
};

TEST_F(FsckFat, VolumesMadeHereCheckCleanAtEveryStage)
{
    // SCOPED_TRACE names the target, so a failure shows which volume and which stage forEachStage
    // passed to the lambda.
    for (const VolumeTarget &target : volumeTargets()) {
        SCOPED_TRACE(target.name);
        forEachStage(target, "Interop", [this](const TestDisk &disk) { expectClean(disk); });
    }
}

TEST_F(FsckFat, WritesThatFailForWantOfSpaceLeaveACleanVolume)
{
    expectClean(volumeAfterFailedWrites());
}

TEST_F(FsckFat, RandomEditSequencesLeaveCleanVolumes)
{
    // Two formats times seeds 1 to 6 give twelve edited volumes, each traced by format and seed.
    for (const DiskFormat format : {DiskFormat::ss_dd_9, DiskFormat::ds_hd_18}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(rawValue(format) + " seed " + std::to_string(seed));
            expectClean(randomlyEditedVolume(format, seed));
        }
    }
}

TEST_F(FsckFat, PeerVolumesEditedHereCheckClean)
{
    if (!mtoolsInstalled())
        GTEST_SKIP() << "mtools is not installed";
    for (const int kilobytes : peerVolumeSizes()) {
        SCOPED_TRACE(kilobytes);
        // The volume is loaded into the core, edited in memory by editPeerVolume, and only then
        // saved and checked by expectClean.
        TestDisk disk = loadRaw(makePeerVolume(kilobytes, work.path()).file);
        editPeerVolume(*disk.fs);
        expectClean(disk);
    }
}

TEST_F(FsckFat, DisksMadeAndEditedWithTheToolCheckCleanAfterEveryStep)
{
    const fs::path tree = makeHostTree(work / "host");
    for (const char *preset : editedPresets()) {
        SCOPED_TRACE(preset);
        const fs::path image = work / (std::string(preset) + ".st");
        // The lambda captures `image` by reference, so every step checks the file this preset's
        // run is editing.
        makeAndEditWithCli(image, preset, tree,
                           [&](const std::string &step) { expectHealthy(image, step); });
    }
}

TEST_F(FsckFat, FullDiskAndFullRootCheckClean)
{
    expectHealthy(fullDiskWithCli(work.path()), "full disk");
    expectHealthy(fullRootWithCli(work.path()), "full root");
}

TEST_F(FsckFat, PeerDisksEditedWithTheToolCheckCleanAfterEveryStep)
{
    if (!mtoolsInstalled())
        GTEST_SKIP() << "mtools is not installed";
    for (const char *kilobytes : peerDiskSizes()) {
        SCOPED_TRACE(kilobytes);
        const fs::path image = makePeerDiskForCli(kilobytes, work.path());
        // The fresh disk is checked once before the tool touches it, so a later complaint points
        // to the tool's edits.
        expectHealthy(image, "made by peers");
        editPeerDiskWithCli(image, work.path(),
                            [&](const std::string &step) { expectHealthy(image, step); });
    }
}

// Writes a 12-bit FAT entry. Entry n starts at byte n + n/2, so two entries share a middle byte.
// For cluster 4, p = 6: byte 6 takes the low 8 bits and the low nibble of byte 7 takes the top 4.
// For cluster 5, p = 7: the high nibble of byte 7 takes the low 4 bits and byte 8 takes the top 8.
// In each case the neighbour's nibble is kept.
void setFatEntry(std::vector<std::uint8_t> &image, std::size_t fatOffset, std::uint16_t cluster,
                 std::uint16_t value)
{
    const std::size_t p = fatOffset + cluster + cluster / 2;
    if (cluster % 2 == 0) {
        image[p] = std::uint8_t(value);
        image[p + 1] = std::uint8_t((image[p + 1] & 0xF0) | (value >> 8));
    } else {
        image[p] = std::uint8_t((image[p] & 0x0F) | ((value & 0x0F) << 4));
        image[p + 1] = std::uint8_t(value >> 4);
    }
}

TEST_F(FsckFat, FindsFaultsWhereOurCheckDoes)
{
    // ds_dd_9: FAT copies at sectors 1 and 6. A.TXT takes clusters 2-4, B.TXT 5-6.
    constexpr std::size_t kFirstFat = 512;
    constexpr std::size_t kSecondFat = 6 * 512;
    const fs::path clean = work / "clean.st";
    ASSERT_EQ(runTool({"new", clean, "--format", "ds_dd_9"}).status, 0);
    // Both files are put on a fresh disk, and the clean image must pass both checkers, so any
    // complaint below comes from the planted damage.
    writeFileBytes(work / "A.TXT", patternBytes(3000, 1));
    writeFileBytes(work / "B.TXT", patternBytes(1500, 2));
    ASSERT_EQ(runTool({"put", clean, work / "A.TXT", work / "B.TXT"}).status, 0);
    EXPECT_EQ(fsckProblems(clean), Problems{});
    EXPECT_EQ(runTool({"check", clean}).status, 0);

    // `entries` holds the 12-bit values to store. When bothCopies is false only the second FAT is
    // written, which makes the two copies disagree. `kind` is the string the tool's JSON report
    // must contain.
    struct Fault
    {
        const char *name;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> entries; // cluster, value
        bool bothCopies;
        const char *kind;
    };
    // The cross-link points cluster 4, A's last, at 5, B's first, so two chains share 5 and 6. The
    // lost cluster marks 100 as an end of chain that no file reaches. The loop points 4 back at 2,
    // A's first cluster.
    const Fault faults[] = {
        {"cross-link", {{4, 5}}, true, "crossLinked"},
        {"lost cluster", {{100, 0xFFF}}, true, "lostClusters"},
        {"differing FAT copies", {{100, 0xFFF}}, false, "fatCopiesDiffer"},
        {"loop", {{4, 2}}, true, "chainLoop"},
    };
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.name);
        // Each fault starts from the clean bytes, so faults never pile up; damaged.st is
        // overwritten each round.
        auto bytes = readFileBytes(clean);
        for (const auto &[cluster, value] : fault.entries) {
            if (fault.bothCopies)
                setFatEntry(bytes, kFirstFat, cluster, value);
            // The second copy is always written; the first is written as well only when bothCopies
            // is set.
            setFatEntry(bytes, kSecondFat, cluster, value);
        }
        const fs::path damaged = work / "damaged.st";
        writeFileBytes(damaged, bytes);

        // Any reported line counts here; only our own check is held to the exact kind.
        EXPECT_NE(fsckProblems(damaged), Problems{});
        const CliResult check = runTool({"check", damaged, "--json"});
        // Status 1 means the check found damage, and its JSON must name this fault's kind.
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.out.find(std::string("\"kind\":\"") + fault.kind + "\""),
                  std::string::npos)
            << check.out;
        // Checking is read-only: the damaged file must still hold exactly the bytes written.
        EXPECT_EQ(readFileBytes(damaged), bytes) << "check changed the image";
    }
}

} // namespace
