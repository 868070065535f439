// The program as installed: linked on its own, without shared libraries, it must still read
// gzip'd images and archives and save images.
#include "support/externalprogram.h"
#include "support/tempfolder.h"
#include "support/testarchives.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

namespace {

// Runs the separately built executable as a child process: its path from
// FLOPPYWRIGHT_CLI_EXECUTABLE comes first and the given arguments follow.
ProgramRun tool(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {FLOPPYWRIGHT_CLI_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

TEST(Executable, ReadsAndWritesEveryKindOfContainer)
{
    TempFolder dir;
    writeFileText(dir / "readme.txt", "hello");
    // One image is made and filled, then rewrapped as a zip, an lzh and a gzip'd MSA. notes.st is
    // built from a zip of loose files, so each container kind is read back in the loop below.
    ASSERT_EQ(tool({"new", dir / "disk.st", "--format", "ds_dd_9"}).status, 0);
    ASSERT_EQ(tool({"put", dir / "disk.st", dir / "readme.txt"}).status, 0);
    const auto disk = readFileBytes(dir / "disk.st");
    writeFileBytes(dir / "disk.zip", zipArchive({{"DISK.ST", disk}}));
    writeFileBytes(dir / "disk.lzh", lzhArchive({{"DISK.ST", disk}}));
    writeFileBytes(dir / "files.zip", zipArchive({{"NOTES.TXT", {'h', 'i'}}}));
    ASSERT_EQ(tool({"convert", dir / "disk.st", dir / "disk.msa.gz"}).status, 0);
    ASSERT_EQ(tool({"new", dir / "notes.st", "--from", dir / "files.zip"}).status, 0);

    const struct
    {
        const char *image;
        const char *entry;
    } cases[] = {
        {"disk.msa.gz", "README.TXT"},
        {"disk.zip", "README.TXT"},
        {"disk.lzh", "README.TXT"},
        {"notes.st", "NOTES.TXT"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.image);
        // SCOPED_TRACE tags any failure with the image being listed. ls must exit 0 and name the
        // entry, and the file put as readme.txt is expected back as README.TXT.
        const ProgramRun run = tool({"ls", dir / c.image});
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.entry), std::string::npos) << run.output;
    }
}

} // namespace
