#include "fsckfat.h"

#include "gemdos/bootsector.h"
#include "support/externalprogram.h"
#include "support/testfiles.h"

#include <sstream>

namespace {

// In its Atari mode the checker takes a volume for FAT16 unless it has a usual floppy size or
// its FAT is too small for 16-bit entries; such volumes are checked in the standard mode.
bool atariModeSeesFAT12(const std::filesystem::path &image)
{
    const auto bytes = readFileBytes(image);
    const BootSector b = BootSector::parse(bytes);
    const std::int64_t total = b.totalSectors();
    return total == 720 || total == 1440 || total == 2880 ||
           b.dataClusterCount() + 2 > std::int64_t(b.sectorsPerFAT) * b.bytesPerSector / 2;
}

} // namespace

bool dosfstoolsInstalled()
{
    return findProgram("fsck.fat") && findProgram("mkfs.fat");
}

std::vector<std::string> fsckProblems(const std::filesystem::path &image)
{
    std::vector<std::string> argv = {*findProgram("fsck.fat"), "-n"};
    if (atariModeSeesFAT12(image))
        argv.push_back("-A");
    argv.push_back(image);
    const ProgramRun result = runProgram(argv);

    std::vector<std::string> problems;
    bool aboutLabel = false;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        // A remark's details follow it, indented.
        if (line.starts_with("  ") && aboutLabel)
            continue;
        aboutLabel = line.find("abel") != std::string::npos &&
                     line.find("boot sector") != std::string::npos;
        const bool summary = line.starts_with(image.string() + ": ");
        const bool expected = line.empty() || aboutLabel || summary ||
                              line.starts_with("fsck.fat ") ||
                              line == "Leaving filesystem unchanged.";
        if (!expected)
            problems.push_back(line);
    }
    if (result.status != 0 && result.status != 1)
        problems.push_back("fsck.fat exit status " + std::to_string(result.status) + "\n" +
                           result.output);
    return problems;
}
