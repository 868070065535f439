/*
 * Picks the container a command may write from a file's extension, and builds the lists of
 * extensions that help texts and errors show.
 */
#include "cli/imagecontainer.h"

#include "cli/command.h"
#include "cli/usageerror.h"

#include <vector>

namespace imagecontainer {

DiskImageFormat writableFormat(const std::filesystem::path &file)
{
    const auto format = detectDiskImageFormat(file);
    if (format && !isReadOnlySource(*format) && !isHardDisk(*format))
        return *format;
    throw UsageError("cannot write " + file.filename().string() + ": choose a name ending in " +
                     extensionList(false, " or "));
}

std::string extensionList(bool readOnly, std::string_view lastJoin)
{
    std::vector<std::string> names;
    for (const DiskImageFormat format : allDiskImageFormats)
        if (isReadOnlySource(format) == readOnly && !(isHardDisk(format) && !readOnly))
            names.push_back("." + std::string(fileExtension(format)));
    return listed(names, lastJoin);
}

std::string outputOptionHelp()
{
    return "  -o, --output FILE  write the result to FILE (" + extensionList(false, " or ") +
           ") instead\n";
}

} // namespace imagecontainer
