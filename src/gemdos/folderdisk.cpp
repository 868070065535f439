#include "gemdos/folderdisk.h"

#include "gemdos/filename83.h"
#include "gemdos/gemdoserror.h"
#include "gemdos/uniqueshortname.h"
#include "host/hosterror.h"
#include "host/hostfilesystem.h"

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

namespace folderdisk {

namespace {

constexpr std::size_t kLabelLength = 11;
constexpr std::uint64_t kSlotBytes = 32;

enum class ItemKind
{
    file,
    folder,
    skipped,
};

struct Item
{
    fs::path path;
    ItemKind kind;
};

std::uint64_t clusterRounded(std::uint64_t bytes, std::int64_t clusterBytes)
{
    const auto cluster = std::uint64_t(clusterBytes);
    return (bytes + cluster - 1) / cluster * cluster;
}

ItemKind kindOf(const fs::path &location)
{
    std::error_code error;
    const fs::file_status linked = fs::symlink_status(location, error);
    const fs::file_status target = fs::status(location, error);
    if (fs::is_directory(target))
        return fs::is_symlink(linked) ? ItemKind::skipped : ItemKind::folder;
    // A dangling link or an item that cannot be examined fails when it is read.
    if (fs::is_regular_file(target) || !fs::exists(target))
        return ItemKind::file;
    return ItemKind::skipped; // pipes and devices could block a read for ever
}

// The folder's visible items in name order ignoring case, then by their bytes.
std::vector<Item> itemsOf(const fs::path &folder)
{
    std::vector<Item> items;
    for (const fs::path &child : host::listDirectory(folder))
        items.push_back({child, kindOf(child)});
    const auto key = [](const Item &item) {
        const std::string name = item.path.filename().string();
        return std::make_pair(Filename83::toUpper(name), name);
    };
    std::sort(items.begin(), items.end(),
              [&](const Item &a, const Item &b) { return key(a) < key(b); });
    return items;
}

std::string skippedText(const Item &item)
{
    return (item.kind == ItemKind::skipped && host::isDirectory(item.path).value_or(false)
                ? "Skipped link to a folder: "
                : "Skipped special file: ") +
           item.path.string();
}

// A file bigger than the free space fails before it is read.
Bytes readFitting(const fs::path &file, const std::string &name, const VolumeUsage &usage)
{
    const auto room = std::uint64_t(usage.freeBytes);
    if (clusterRounded(host::fileSize(file), usage.clusterBytes) > room)
        throw GEMDOSError::diskFull(name);
    Bytes data = host::readFileUpTo(file, room);
    if (clusterRounded(data.size(), usage.clusterBytes) > room)
        throw GEMDOSError::diskFull(name);
    return data;
}

void fillFolder(GEMDOSFilesystem &volume, const fs::path &folder, std::uint16_t cluster,
                const fs::path &hostPrefix, const std::string &imagePrefix, Filled &filled)
{
    for (const Item &item : itemsOf(folder)) {
        if (item.kind == ItemKind::skipped) {
            filled.skipped.push_back(skippedText(item));
            continue;
        }
        const std::string hostName = item.path.filename().string();
        const std::string name =
            uniqueShortName(Filename83::sanitise(hostName), [&](std::string_view candidate) {
                return volume.find(candidate, cluster).has_value();
            });
        const std::string imagePath = imagePrefix + name;
        if (name != Filename83::toUpper(hostName))
            filled.renamed.push_back({hostPrefix / hostName, imagePath});
        if (item.kind == ItemKind::file) {
            volume.writeFile(name, readFitting(item.path, imagePath, volume.usage()), cluster);
            continue;
        }
        const GEMDOSEntry created = volume.createDirectory(name, cluster);
        fillFolder(volume, item.path, created.startCluster, hostPrefix / hostName,
                   imagePath + '\\', filled);
    }
}

} // namespace

Filled fill(GEMDOSFilesystem &volume, const fs::path &folder)
{
    Filled filled;
    fillFolder(volume, folder, 0, {}, {}, filled);
    return filled;
}

std::uint64_t neededBytes(const fs::path &folder, std::int64_t clusterBytes)
{
    std::uint64_t bytes = 0;
    for (const Item &item : itemsOf(folder)) {
        if (item.kind == ItemKind::file)
            bytes += clusterRounded(host::fileSize(item.path), clusterBytes);
        else if (item.kind == ItemKind::folder)
            // The folder's own slots, "." and ".." among them, then its tree.
            bytes += clusterRounded((host::listDirectory(item.path).size() + 2) * kSlotBytes,
                                    clusterBytes) +
                     neededBytes(item.path, clusterBytes);
    }
    return bytes;
}

std::string labelFor(const fs::path &folder)
{
    fs::path named = folder.filename();
    if (named.empty() || named == "." || named == "..")
        named = fs::absolute(folder).lexically_normal().parent_path().filename();
    std::string label;
    for (const char c : Filename83::toUpper(named.string())) {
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

} // namespace folderdisk
