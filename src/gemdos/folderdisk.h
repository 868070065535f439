#pragma once

#include "gemdos/gemdosfilesystem.h"
#include "gemdos/treesource.h"
#include "image/diskimageformat.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

// A new disk holding the tree of a host folder or an archive, shared by the tool and the
// window.
namespace folderdisk {

// An item whose 8.3 name is not simply its name in capitals.
struct Renaming
{
    std::filesystem::path hostItem; // relative to the folder or the archive's top
    std::string imagePath;          // "GAMES\QUARTE~1.TXT"
    bool operator==(const Renaming &) const = default;
};

struct Filled
{
    std::vector<Renaming> renamed; // in the order written
    // Links, special files and archive members left out, one line each.
    std::vector<std::string> skipped;
};

// The tree at location: a folder, or a .zip or .lzh archive whose files unpack to no more
// than the largest disk holds. A folder's tree leaves out the file at leftOut, the disk about
// to be saved, wherever it lies in the tree. Throws HostError naming location.
std::unique_ptr<TreeSource> openTree(const std::filesystem::path &location,
                                     const std::filesystem::path &leftOut = {});

// Writes the tree into the root of an empty volume, each folder's items in name order
// ignoring case (TOS runs the programs of AUTO in the order they were written), under unique
// valid 8.3 names, each file and folder with its date where the source keeps one. Throws
// GEMDOSError diskFull or directoryFull when the tree does not fit, and HostError for an item that
// cannot be read; the volume is then half filled and is to be thrown away.
Filled fill(GEMDOSFilesystem &volume, const TreeSource &tree);

// What the tree takes on a volume with clusters of that size, files and folders in whole
// clusters (the root's slots not counted). Throws HostError as fill does.
std::uint64_t neededBytes(const TreeSource &tree, std::int64_t clusterBytes);

// A name as a volume label: capitals, digits and "_-" kept, blanks and dots as "_", the rest
// left out, at most 11 characters.
std::string labelFor(const std::string &name);

// A disk made from a tree, in memory.
struct Made
{
    std::shared_ptr<DiskImage> image;
    DiskFormat format{};
    Filled filled;
};

// The first of the presets, smallest first, that holds the tree, formatted with the label and
// filled. Throws HostError naming the tree's location when it fits none: "'games' needs
// 80 KB more than the largest disk holds (ds_hd_18, 1.44 MB)", or "'games' has 230 items at
// its top, more than the root of the largest disk holds (...)", or, when a file grew past the
// room while it was read, that the tree needs more than the disk holds and which file did not
// fit; HostError for an item that cannot be read.
Made make(const TreeSource &tree, DiskImageFormat container, std::span<const DiskFormat> presets,
          const std::string &label);

// "720 KB" for ds_dd_9.
std::string_view presetSize(DiskFormat format);

} // namespace folderdisk
