#include "cli/imagecontainer.h"

#include "cli/usageerror.h"

#include <vector>

namespace imagecontainer {

DiskImageFormat writableFormat(const std::filesystem::path &file)
{
    const auto format = detectDiskImageFormat(file);
    if (format && !isReadOnlySource(*format))
        return *format;
    throw UsageError("cannot write " + file.filename().string() + ": choose a name ending in " +
                     extensionList(false, " or "));
}

std::string extensionList(bool readOnly, std::string_view lastJoin)
{
    std::vector<std::string> names;
    for (const DiskImageFormat format : allDiskImageFormats)
        if (isReadOnlySource(format) == readOnly)
            names.push_back("." + std::string(fileExtension(format)));
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            list += i + 1 == names.size() ? lastJoin : ", ";
        list += names[i];
    }
    return list;
}

} // namespace imagecontainer
