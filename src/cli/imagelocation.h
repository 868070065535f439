#pragma once

#include "gemdos/gemdosfilesystem.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where a path inside an image leads: an entry, or the root. Paths use "/" or "\", match
// display names ignoring case, and "/" (or an empty path) is the root.
struct ImageLocation
{
    std::optional<GEMDOSEntry> entry; // empty for the root
    std::uint16_t parentCluster = 0;  // the directory that holds the entry
    std::string path;                 // with the display names found, for messages

    bool isRoot() const { return !entry; }
    bool isDirectory() const { return !entry || entry->isDirectory(); }
    // The entries inside; throws GEMDOSError::notADirectory for a file.
    std::vector<GEMDOSEntry> list(const GEMDOSFilesystem &volume) const;
    // The cluster to write into; throws notADirectory for a file and corruptFilesystem for a
    // folder without clusters of its own (writing there would land in the root).
    std::uint16_t directoryCluster(const GEMDOSFilesystem &volume) const;

    // Throws fileNotFound with the path, or notADirectory with the part that is a file.
    static ImageLocation resolve(const GEMDOSFilesystem &volume, std::string_view path);
    // The non-empty parts between separators.
    static std::vector<std::string> split(std::string_view path);
};
