#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace host {

// One item of a folder as a file list shows it, read with one stat() call. Links are
// followed; a link that leads nowhere is shown as itself.
struct FolderEntry
{
    std::string name;
    bool isDirectory = false;
    std::uint64_t size = 0;
    // Nanoseconds since the epoch; nothing known reads 0.
    std::int64_t modifiedNanoseconds = 0;
    bool hasModified = false;
};

// The items of a folder, in the host's order, without those whose names start with a dot.
// Throws HostError naming the folder when it cannot be read.
std::vector<FolderEntry> listFolderEntries(const std::filesystem::path &folder);

} // namespace host
