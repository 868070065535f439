#include "cli/command.h"
#include "cli/imagecontainer.h"
#include "image/diskimageformat.h"

namespace {

int run(const CommandLine &line, Console &)
{
    const std::filesystem::path source = line.positionals()[0];
    const std::filesystem::path target = line.positionals()[1];
    const DiskImageFormat format = imagecontainer::writableFormat(target);
    refuseToReplace(target, line.has("--force"));
    imagecontainer::save(*loadDiskImage(source), format, target);
    return kExitSuccess;
}

} // namespace

Command convertCommand()
{
    return {"convert",
            "SRC DEST [--force]",
            "Writes the sectors of SRC (any readable image) into DEST, whose extension\n"
            "chooses the container (.st or .msa). The volume is not looked at.\n"
            "  -f, --force  replace an existing DEST\n",
            {{"--force", "-f", false}},
            2,
            2,
            run};
}
