/*
 * Runs an external MSA converter on files in a fresh temporary folder. One test checks that an
 * image saved by MSADiskImage converts to the same raw sectors. The other checks that the
 * converter's MSA output loads back with the right geometry and sectors. Each test runs once per
 * floppy geometry listed at the end, and the suite is skipped where the converter is absent.
 */
#include "../host/tempfolder.h"
#include "image/msadiskimage.h"
#include "sampledisk.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Checks our MSA files against Debian's independent converter, in both directions. The
// converter writes X.msa beside X.st and back, never overwrites, and exits with 1 even when it
// succeeds, so only the file it leaves counts.
namespace {

const char *const kConverter = "/usr/bin/hmsa";

void convert(const std::filesystem::path &file)
{
    const std::string command =
        std::string(kConverter) + " '" + file.string() + "' >/dev/null 2>&1";
    // The exit status is discarded; each test instead asserts that the expected output file
    // exists.
    [[maybe_unused]] const int status = std::system(command.c_str());
}

class MsaInterop : public ::testing::TestWithParam<DiskGeometry>
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so machines without the converter
        // report a skip rather than a failure.
        if (!std::filesystem::exists(kConverter))
            GTEST_SKIP() << kConverter << " is not installed";
    }

    TempFolder folder;
};

} // namespace

TEST_P(MsaInterop, TheirConverterReadsOurFiles)
{
    const DiskGeometry g = GetParam();
    const Bytes sectors = sampleDiskContent(g, 7);
    MSADiskImage image(g);
    image.writeAll(sectors);
    image.save(folder / "ours.msa");

    convert(folder / "ours.msa");
    // ASSERT rather than EXPECT, so a missing ours.st ends the test before anything tries to read
    // it.
    ASSERT_TRUE(std::filesystem::exists(folder / "ours.st"));
    EXPECT_EQ(readTestFile(folder / "ours.st"), sectors);
}

TEST_P(MsaInterop, WeReadTheirConvertersFiles)
{
    const DiskGeometry g = GetParam();
    const Bytes sectors = sampleDiskContent(g, 11);
    writeTestFile(folder / "theirs.st", sectors);

    convert(folder / "theirs.st");
    ASSERT_TRUE(std::filesystem::exists(folder / "theirs.msa"));
    const auto image = MSADiskImage::load(folder / "theirs.msa");
    // load has to recover the geometry from the converter's file alone, so it must equal the
    // parameter the sectors were made for.
    EXPECT_EQ(image->geometry(), g);
    EXPECT_EQ(image->rawData(), sectors);
}

INSTANTIATE_TEST_SUITE_P(FloppyLayouts, MsaInterop,
                         ::testing::Values(DiskGeometry{80, 1, 9, 512},
                                           DiskGeometry{80, 2, 9, 512},
                                           DiskGeometry{80, 2, 10, 512},
                                           DiskGeometry{82, 2, 11, 512},
                                           DiskGeometry{80, 2, 18, 512}),
                         [](const auto &testInfo) {
                             // Names each instance from tracks, sides and sectors per track, e.g.
                             // {82,2,11,512} becomes 82x2x11; every listed geometry uses 512-byte
                             // sectors, so that field is left out.
                             const DiskGeometry &g = testInfo.param;
                             return std::to_string(g.tracks) + "x" + std::to_string(g.sides) +
                                    "x" + std::to_string(g.sectorsPerTrack);
                         });
