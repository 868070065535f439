#pragma once

#include "gemdos/gemdosfilesystem.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A new disk holding the tree of a host folder, shared by the tool and the window.
namespace folderdisk {

// A host item whose 8.3 name is not simply its name in capitals.
struct Renaming
{
    std::filesystem::path hostItem; // relative to the folder
    std::string imagePath;          // "GAMES\QUARTE~1.TXT"
    bool operator==(const Renaming &) const = default;
};

struct Filled
{
    std::vector<Renaming> renamed; // in the order written
    // Links to folders and special files, left out, one line each.
    std::vector<std::string> skipped;
};

// Writes the folder's contents into the root of an empty volume, each folder's items in name
// order ignoring case (TOS runs the programs of AUTO in the order they were written), under
// unique valid 8.3 names. Hidden items are left out; links to files are followed. Throws
// GEMDOSError diskFull or directoryFull when the tree does not fit, and HostError for an item
// that cannot be read; the volume is then half filled and is to be thrown away.
Filled fill(GEMDOSFilesystem &volume, const std::filesystem::path &folder);

// What the tree takes on a volume with clusters of that size, files and folders in whole
// clusters (the root's slots not counted). Throws HostError as fill does.
std::uint64_t neededBytes(const std::filesystem::path &folder, std::int64_t clusterBytes);

// The folder's name as a volume label: capitals, digits and "_-" kept, blanks and dots as
// "_", the rest left out, at most 11 characters.
std::string labelFor(const std::filesystem::path &folder);

} // namespace folderdisk
