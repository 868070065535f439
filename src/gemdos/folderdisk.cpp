/*
 * Builds a new GEMDOS disk image from a host folder or archive tree. make tries the presets in
 * order through tryPreset, which formats a blank image and compares the tree's estimated size with
 * the volume's free space before it writes anything. Only when the estimate fits does it call
 * fill, which walks the tree through fillFolder: each folder's items are sorted, given unique 8.3
 * names by shortNames, then written as files or created as subfolders and entered recursively.
 * contentsOf walks the same tree without writing to give that estimate, and make turns the last
 * failed attempt into a HostError.
 */
#include "gemdos/folderdisk.h"

#include "gemdos/archivetree.h"
#include "gemdos/filename83.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/hostfoldertree.h"
#include "gemdos/uniqueshortname.h"
#include "host/hosterror.h"
#include "host/hostfilesystem.h"
#include "image/diskimagefiles.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace folderdisk {

namespace {

constexpr std::size_t kLabelLength = 11;
constexpr std::uint64_t kSlotBytes = 32;

using Item = TreeSource::Item;
using Kind = TreeSource::Kind;

// Rounds up to whole clusters: with 1024-byte clusters, 1000 bytes gives 1024, 1025 gives 2048 and
// 0 stays 0. clusterBytes must be positive, or the division fails.
std::uint64_t clusterRounded(std::uint64_t bytes, std::int64_t clusterBytes)
{
    const auto cluster = std::uint64_t(clusterBytes);
    return (bytes + cluster - 1) / cluster * cluster;
}

// The folder's items in name order ignoring case, then by their bytes.
std::vector<Item> itemsOf(const TreeSource &tree, const fs::path &folder)
{
    std::vector<Item> items = tree.items(folder);
    // The original name is the tie-breaker, so names equal ignoring case still sort in a fixed
    // order.
    const auto key = [](const Item &item) {
        return std::make_pair(Filename83::toUpper(item.name), item.name);
    };
    std::sort(items.begin(), items.end(),
              [&](const Item &a, const Item &b) { return key(a) < key(b); });
    return items;
}

// A file bigger than the free space fails before it is read.
Bytes readFitting(const TreeSource &tree, const fs::path &file, const Item &item,
                  const std::string &name, const VolumeUsage &usage)
{
    const auto room = std::uint64_t(usage.freeBytes);
    // The listed size is checked first, so an oversized file fails without being read.
    if (clusterRounded(item.size, usage.clusterBytes) > room)
        throw GEMDOSError::diskFull(name);
    Bytes data = tree.read(file, room);
    // Checked again on the bytes actually read, since they need not match item.size.
    if (clusterRounded(data.size(), usage.clusterBytes) > room)
        throw GEMDOSError::diskFull(name);
    return data;
}

// The 8.3 name of each item, skipped ones aside. A name already valid is kept before any other
// is shortened onto it: programs open their files by name.
std::vector<std::string> shortNames(const std::vector<Item> &items,
                                    const std::function<bool(std::string_view)> &isOnVolume)
{
    std::vector<std::string> names(items.size());
    // Holds every name handed out in this folder; isTaken also asks the volume, so names already
    // in the folder count as taken.
    std::set<std::string, std::less<>> taken;
    const auto isTaken = [&](std::string_view name) {
        return taken.contains(name) || isOnVolume(name);
    };
    // Two passes. The first gives names only to items whose sanitised name is their own name in
    // capitals and still free. The second gives the rest a name through uniqueShortName. For
    // "readme.txt" and "Read Me.txt", the first keeps README.TXT in pass one. The second sanitises
    // to README.TXT too, because the space is dropped, but that differs from "READ ME.TXT", so it
    // waits for pass two and is given another free name.
    for (const bool keptOnly : {true, false}) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            // A non-empty entry was named in the first pass; a skipped item keeps an empty name.
            if (items[i].kind == Kind::skipped || !names[i].empty())
                continue;
            const std::string wanted = Filename83::sanitise(items[i].name);
            const bool kept = wanted == Filename83::toUpper(items[i].name) && !isTaken(wanted);
            if (keptOnly && !kept)
                continue;
            names[i] = uniqueShortName(wanted, isTaken);
            taken.insert(names[i]);
        }
    }
    return names;
}

void fillFolder(GEMDOSFilesystem &volume, const TreeSource &tree, const fs::path &folder,
                std::uint16_t cluster, const std::string &imagePrefix, Filled &filled)
{
    const std::vector<Item> items = itemsOf(tree, folder);
    const std::vector<std::string> names = shortNames(items, [&](std::string_view candidate) {
        return volume.find(candidate, cluster).has_value();
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item &item = items[i];
        if (item.kind == Kind::skipped) {
            filled.skipped.push_back(item.note);
            continue;
        }
        const std::string &name = names[i];
        const fs::path hostItem = folder / item.name;
        const std::string imagePath = imagePrefix + name;
        // Only a name that differs from the host name in capitals counts as renamed.
        if (name != Filename83::toUpper(item.name))
            filled.renamed.push_back({hostItem, imagePath});
        const auto stamp = item.modified
                               ? std::optional(DateConverter::fatTimestamp(*item.modified))
                               : std::nullopt;
        if (item.kind == Kind::file) {
            // The usage is read afresh for each file, so the room check reflects everything
            // written before it.
            volume.writeFile(name, readFitting(tree, hostItem, item, imagePath, volume.usage()),
                             cluster, stamp);
            continue;
        }
        const GEMDOSEntry created = volume.createDirectory(name, cluster, stamp);
        // The new folder's start cluster becomes the parent of its items.
        fillFolder(volume, tree, hostItem, created.startCluster, imagePath + '\\', filled);
    }
}

// What the folder's items take, and how many slots they fill.
std::pair<std::uint64_t, std::size_t> contentsOf(const TreeSource &tree, const fs::path &folder,
                                                 std::int64_t clusterBytes)
{
    std::uint64_t bytes = 0;
    std::size_t written = 0;
    // Unlike itemsOf, no sorting is needed: only totals are taken.
    for (const Item &item : tree.items(folder)) {
        if (item.kind == Kind::skipped)
            continue;
        ++written;
        if (item.kind == Kind::file) {
            bytes += clusterRounded(item.size, clusterBytes);
        } else {
            // slots counts the subfolder's non-skipped items, so 30 items with 512-byte clusters
            // take (30 + 2) × 32 = 1024 bytes, two clusters. The top level's own slots are never
            // added, since only its items contribute.
            const auto [inside, slots] = contentsOf(tree, folder / item.name, clusterBytes);
            // The folder's own slots, "." and ".." among them, then its tree.
            bytes += clusterRounded((slots + 2) * kSlotBytes, clusterBytes) + inside;
        }
    }
    // The count is for this folder alone, not its subfolders; make uses it for the root-full
    // message.
    return {bytes, written};
}

std::string kilobytes(std::uint64_t bytes)
{
    // Rounds up: 1025 bytes gives "2 KB", 0 gives "0 KB".
    return std::to_string((bytes + 1023) / 1024) + " KB";
}

// The tree on a formatted volume of the preset; no image when it does not fit and another
// preset may still be tried.
struct Attempt
{
    Made made;
    std::uint64_t shortBy = 0; // bytes missing when it did not fit
    bool rootFull = false;     // the root's slots, when they stopped it
    // A file that did not fit though the estimate said it would: it grew while it was read.
    std::string grown;
};

// What the tree takes by cluster size: presets share sizes, and a host tree is walked once for
// each.
using NeededBytes = std::map<std::int64_t, std::uint64_t>;

Attempt tryPreset(const TreeSource &tree, DiskImageFormat container, DiskFormat format,
                  const std::string &label, NeededBytes &known)
{
    Attempt attempt;
    auto image = blankDiskImage(container, geometry(format));
    auto volume = GEMDOSFilesystem::format(image, format, label);
    const VolumeUsage usage = volume->usage();
    // Presets sharing a cluster size reuse one walk of the tree.
    if (!known.contains(usage.clusterBytes))
        known[usage.clusterBytes] = neededBytes(tree, usage.clusterBytes);
    const std::uint64_t needed = known[usage.clusterBytes];
    // A tree estimated too big is reported by its shortfall without filling the volume.
    if (needed > std::uint64_t(usage.freeBytes)) {
        attempt.shortBy = needed - std::uint64_t(usage.freeBytes);
        return attempt;
    }
    try {
        attempt.made.filled = fill(*volume, tree);
    } catch (const GEMDOSError &error) {
        // The estimate leaves out the root's slots, so a full directory here is reported as a full
        // root. A full disk after the estimate passed means the file named in the message grew.
        // Any other error is not a fitting problem and goes on to the caller.
        if (error.kind() == GEMDOSErrorKind::directoryFull)
            attempt.rootFull = true;
        else if (error.kind() == GEMDOSErrorKind::diskFull)
            attempt.grown = error.what();
        else
            throw;
        return attempt;
    }
    // The image is set only on success; make relies on it being null for a failed attempt.
    attempt.made.image = std::move(image);
    attempt.made.format = format;
    return attempt;
}

} // namespace

std::unique_ptr<TreeSource> openTree(const fs::path &location, const fs::path &leftOut)
{
    host::requireItem(location);
    // An unknown answer counts as not a folder, so the location is opened as an archive.
    if (host::isDirectory(location).value_or(false))
        return std::make_unique<HostFolderTree>(location, leftOut);
    // The archive may unpack to no more than the largest preset of any format holds.
    std::int64_t largest = 0;
    for (const DiskFormat format : allDiskFormats)
        largest = std::max(largest, geometry(format).totalBytes());
    return std::make_unique<ArchiveTree>(location, std::uint64_t(largest));
}

Filled fill(GEMDOSFilesystem &volume, const TreeSource &tree)
{
    Filled filled;
    // Starts at the root, cluster 0, with an empty path prefix.
    fillFolder(volume, tree, {}, 0, {}, filled);
    return filled;
}

std::uint64_t neededBytes(const TreeSource &tree, std::int64_t clusterBytes)
{
    return contentsOf(tree, {}, clusterBytes).first;
}

std::string labelFor(const std::string &name)
{
    std::string label;
    // "my disk.v2" gives "MY_DISK_V2"; output stops at 11 characters, so later characters are
    // dropped.
    for (const char c : Filename83::toUpper(name)) {
        if (label.size() == kLabelLength)
            break;
        const auto byte = static_cast<unsigned char>(c);
        if (std::isupper(byte) || std::isdigit(byte) || c == '_' || c == '-')
            label += c;
        else if (c == ' ' || c == '.')
            label += '_';
    }
    return label;
}

Made make(const TreeSource &tree, DiskImageFormat container, std::span<const DiskFormat> presets,
          const std::string &label)
{
    // Only the last attempt is kept, so the error describes the last preset tried. presets must
    // not be empty, since back() is taken below.
    Attempt attempt;
    NeededBytes known;
    for (const DiskFormat format : presets) {
        attempt = tryPreset(tree, container, format, label, known);
        if (attempt.made.image)
            return std::move(attempt.made);
    }
    const DiskFormat largest = presets.back();
    const std::string disk = (presets.size() > 1 ? "the largest disk" : "the disk") +
                             std::string(" holds (") + std::string(preset(largest).id) + ", " +
                             std::string(presetSize(largest)) + ")";
    const fs::path &location = tree.location();
    // A grown file is reported first, then a full root, and otherwise the shortfall.
    if (!attempt.grown.empty())
        throw host::HostError(location, host::quoted(location) + " needs more than " + disk +
                                            ": " + attempt.grown);
    if (attempt.rootFull)
        throw host::HostError(location, host::quoted(location) + " has " +
                                            std::to_string(contentsOf(tree, {}, 1).second) +
                                            " items at its top, more than the root of " + disk);
    throw host::HostError(location, host::quoted(location) + " needs " +
                                        kilobytes(attempt.shortBy) + " more than " + disk);
}

std::string_view presetSize(DiskFormat format)
{
    const std::string_view label = preset(format).label;
    // With no space, find gives npos and npos + 1 wraps to 0, so the whole label is returned.
    return label.substr(label.find(' ') + 1);
}

} // namespace folderdisk
