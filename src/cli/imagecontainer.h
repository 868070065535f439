#pragma once

#include "image/diskimageformat.h"

#include <filesystem>
#include <string>
#include <string_view>

// Choosing the container a command writes.
namespace imagecontainer {

// .st or .msa by the file's extension; a UsageError for anything the tool cannot write.
DiskImageFormat writableFormat(const std::filesystem::path &file);
// The extensions of the containers that are written (readOnly false) or only read, for help
// texts, listed as listed() does. A raw hard disk, written back only to where it was read, is
// in neither.
std::string extensionList(bool readOnly, std::string_view lastJoin);
// The help line of "-o, --output FILE".
std::string outputOptionHelp();

} // namespace imagecontainer
