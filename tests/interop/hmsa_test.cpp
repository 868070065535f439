// hmsa, the independent MSA converter, reads our MSA files and we read its, sector for sector,
// through the core and through the command-line tool. Skipped when it is not installed.
#include "../cli/clitestsupport.h"
#include "cliscenarios.h"
#include "image/diskimagefiles.h"
#include "image/msadiskimage.h"
#include "support/externalprogram.h"
#include "support/sampleimages.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The converter writes X.msa beside X.st and back, never overwrites, and exits with 1 even
// when it succeeds, so only the file it leaves counts.
void convert(const fs::path &file)
{
    runProgram({*findProgram("hmsa"), file});
}

class HmsaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!findProgram("hmsa"))
            GTEST_SKIP() << "hmsa is not installed";
    }

    TempFolder folder;
};

// Sector contents that look like a used floppy, on every common layout.
class HmsaLayouts : public HmsaTest, public testing::WithParamInterface<DiskGeometry>
{
};

TEST_P(HmsaLayouts, ReadsOurFiles)
{
    const DiskGeometry g = GetParam();
    const Bytes sectors = sampleDiskContent(g, 7);
    MSADiskImage image(g);
    image.writeAll(sectors);
    image.save(folder / "ours.msa");

    convert(folder / "ours.msa");
    ASSERT_TRUE(fs::exists(folder / "ours.st"));
    EXPECT_EQ(readFileBytes(folder / "ours.st"), sectors);
}

TEST_P(HmsaLayouts, ItsFilesReadHere)
{
    const DiskGeometry g = GetParam();
    const Bytes sectors = sampleDiskContent(g, 11);
    writeFileBytes(folder / "theirs.st", sectors);

    convert(folder / "theirs.st");
    ASSERT_TRUE(fs::exists(folder / "theirs.msa"));
    const auto image = loadDiskImage(folder / "theirs.msa");
    EXPECT_EQ(image->geometry(), g);
    EXPECT_EQ(image->rawData(), sectors);
}

INSTANTIATE_TEST_SUITE_P(FloppyLayouts, HmsaLayouts,
                         testing::Values(DiskGeometry{80, 1, 9, 512}, DiskGeometry{80, 2, 9, 512},
                                         DiskGeometry{80, 2, 10, 512},
                                         DiskGeometry{82, 2, 11, 512},
                                         DiskGeometry{80, 2, 18, 512}),
                         [](const auto &testInfo) {
                             const DiskGeometry &g = testInfo.param;
                             return std::to_string(g.tracks) + "x" + std::to_string(g.sides) +
                                    "x" + std::to_string(g.sectorsPerTrack);
                         });

TEST_F(HmsaTest, AgreesWithTheToolsConversionsBothWays)
{
    const fs::path tree = makeHostTree(folder / "host");
    for (const char *preset : {"ss_dd_9", "ds_dd_9", "ds_hd_18"}) {
        SCOPED_TRACE(preset);
        const fs::path work = folder / preset;
        fs::create_directories(work / "ours");
        fs::create_directories(work / "theirs");
        const fs::path st = work / "disk.st";
        ASSERT_EQ(runTool({"new", st, "--format", preset}).status, 0);
        ASSERT_EQ(runTool({"put", st, tree}).status, 0);
        const auto sectors = readFileBytes(st);

        // Our MSA through hmsa.
        const fs::path ours = work / "ours" / "x.msa";
        ASSERT_EQ(runTool({"convert", st, ours}).status, 0);
        convert(ours);
        EXPECT_EQ(readFileBytes(work / "ours" / "x.st"), sectors);

        // hmsa's MSA here.
        const fs::path theirs = work / "theirs" / "y.st";
        fs::copy_file(st, theirs);
        convert(theirs);
        ASSERT_TRUE(fs::exists(work / "theirs" / "y.msa"));
        const fs::path back = work / "back.st";
        ASSERT_EQ(runTool({"convert", work / "theirs" / "y.msa", back}).status, 0);
        EXPECT_EQ(readFileBytes(back), sectors);
        EXPECT_EQ(cliTree(work / "theirs" / "y.msa"), cliTree(st));
    }
}

} // namespace
