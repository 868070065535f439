#include "cli/command.h"
#include "cli/imagecontainer.h"
#include "cli/imagefile.h"
#include "image/diskimagefiles.h"

namespace {

int run(const CommandLine &line, Console &)
{
    const std::filesystem::path source = line.positionals()[0];
    const std::filesystem::path target = line.positionals()[1];
    imagecontainer::writableFormat(target);
    refuseToReplace(target, line.has("--force"));
    writeDiskImage(*ImageFile::load(source, partitionNumber(line)), target);
    return kExitSuccess;
}

} // namespace

Command convertCommand()
{
    return {"convert",
            "SRC DEST [--force]",
            "Writes the sectors of SRC (any readable image) into DEST, whose extension\n"
            "chooses the container (" +
                imagecontainer::extensionList(false, " or ") +
                "). The volume is not looked at.\n"
                "  -f, --force  replace an existing DEST\n",
            {{"--force", "-f", false}, kPartitionOption},
            2,
            2,
            run};
}
