/*
 * Builds an in-memory tree from a .zip or .lzh file. The constructor checks the format, reads the
 * whole file, unpacks the members and hands each one to add or skip. add normalises the path,
 * creates the folders that are only implied, and files each item under its parent in m_folders and
 * its bytes under its own path in m_data. m_data also marks every path that is taken, folders
 * included, so a file and a folder never share one. Skipped members become items of the top
 * folder.
 */
#include "gemdos/archivetree.h"

#include "host/hostfilesystem.h"
#include "image/archivemembers.h"
#include "image/diskimageerror.h"
#include "image/diskimageformat.h"

namespace fs = std::filesystem;

namespace {

// Archives are read whole; one this large unpacks to more than any disk holds.
constexpr std::uint64_t kMaxArchiveBytes = 64ull << 20;

// The path's parts between "/" or "\", without empty ones, "." and a leading drive ("C:").
std::vector<std::string> partsOf(const std::string &path)
{
    std::vector<std::string> parts;
    std::string part;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/' && path[i] != '\\') {
            part += path[i];
            continue;
        }
        const bool drive = parts.empty() && part.size() == 2 && part[1] == ':';
        if (!part.empty() && part != "." && !drive)
            parts.push_back(part);
        part.clear();
    }
    return parts;
}

bool isLeftOut(const std::vector<std::string> &parts)
{
    // partsOf never yields an empty part, so front() is safe. ".." is kept so that add can report
    // it; "__MACOSX" counts only at the top.
    for (const std::string &part : parts)
        if (part.front() == '.' && part != "..")
            return true;
    return !parts.empty() && parts.front() == "__MACOSX";
}

std::string joined(const std::vector<std::string> &parts, std::size_t count)
{
    std::string path;
    for (std::size_t i = 0; i < count; ++i)
        path += (i ? "/" : "") + parts[i];
    return path;
}

} // namespace

ArchiveTree::ArchiveTree(fs::path archive, std::uint64_t totalLimit)
    : m_archive(std::move(archive))
{
    const auto format = detectDiskImageFormat(m_archive);
    if (!format || !isArchive(*format))
        throw host::HostError(m_archive,
                              "Not a folder, .zip or .lzh file: " + host::quoted(m_archive));
    const Bytes file = host::readFileUpTo(m_archive, kMaxArchiveBytes);
    std::vector<archivemembers::ArchivedItem> members;
    try {
        // The check is inside the try, so this size error becomes a HostError naming the archive,
        // like any unpacking error.
        if (file.size() > kMaxArchiveBytes)
            throw DiskImageError::invalidFormat("The archive is larger than " +
                                                std::to_string(kMaxArchiveBytes >> 20) + " MiB");
        members = archivemembers::allMembers(file, *format, totalLimit);
    } catch (const DiskImageError &error) {
        throw host::HostError(m_archive, host::quoted(m_archive) + ": " + error.detail());
    }
    // The top folder exists even for an empty archive, so items("") finds it.
    m_folders[""];
    for (archivemembers::ArchivedItem &member : members) {
        Item item;
        if (member.modified)
            item.modified = std::chrono::sys_seconds(std::chrono::seconds(*member.modified));
        switch (member.kind) {
        case archivemembers::ArchivedItem::Kind::file:
            item.size = member.data.size();
            add(member.path, std::move(item), std::move(member.data));
            break;
        case archivemembers::ArchivedItem::Kind::folder:
            item.kind = Kind::folder;
            add(member.path, std::move(item), {});
            break;
        case archivemembers::ArchivedItem::Kind::link:
            skip(member.path, "Skipped link: ");
            break;
        case archivemembers::ArchivedItem::Kind::special:
            skip(member.path, "Skipped special file: ");
            break;
        }
    }
}

void ArchiveTree::skip(const std::string &path, const std::string &what)
{
    const std::vector<std::string> parts = partsOf(path);
    if (isLeftOut(parts))
        return;
    // Listed with the top folder's items, where the user looks for what was left out.
    // Relative, so that an absolute member still reads as one of the archive's.
    const fs::path member = fs::path(path).relative_path();
    m_folders[""].push_back({path, Kind::skipped, 0, {}, what + (m_archive / member).string()});
}

void ArchiveTree::add(const std::string &path, Item item, Bytes data)
{
    const std::vector<std::string> parts = partsOf(path);
    if (isLeftOut(parts))
        return;
    // A path that reduces to nothing, such as "./" or "C:\", names the top folder: a folder entry
    // is dropped silently and a file is reported.
    if (parts.empty()) {
        if (item.kind == Kind::file)
            skip(path, "Skipped member without a name: ");
        return; // the top folder itself
    }
    for (const std::string &part : parts)
        if (part == "..")
            return skip(path, "Skipped member outside the archive's tree: ");
    // Folders on the way that the archive does not list.
    for (std::size_t depth = 1; depth < parts.size(); ++depth) {
        const std::string folder = joined(parts, depth);
        if (m_folders.contains(folder))
            continue;
        // A prefix already taken by a file cannot become a folder. For A/B/C.TXT the loop makes A,
        // then A/B, each with an empty m_data entry and an item in its parent.
        if (m_data.contains(folder))
            return skip(path, "Skipped member inside a file: ");
        m_data[folder];
        m_folders[folder];
        m_folders[joined(parts, depth - 1)].push_back({parts[depth - 1], Kind::folder, 0, {}, {}});
    }
    const std::string whole = joined(parts, parts.size());
    // A file meeting any taken path, or a folder meeting a file, is skipped.
    if (m_data.contains(whole)) {
        if (item.kind == Kind::folder && m_folders.contains(whole))
            return; // a folder listed after its contents
        return skip(path, "Skipped member listed twice: ");
    }
    if (item.kind == Kind::folder)
        m_folders[whole];
    item.name = parts.back();
    m_data[whole] = std::move(data);
    // Items keep archive order within a folder. The parent was made by the loop above, or by the
    // constructor for the top.
    m_folders[joined(parts, parts.size() - 1)].push_back(std::move(item));
}

std::string ArchiveTree::name() const
{
    return m_archive.stem().string();
}

std::vector<TreeSource::Item> ArchiveTree::items(const fs::path &folder) const
{
    return m_folders.at(folder.generic_string());
}

// Returns at most limit + 1 bytes, so a caller can tell that a file is over the limit: limit 100
// with 500 stored bytes yields 101.
Bytes ArchiveTree::read(const fs::path &file, std::uint64_t limit) const
{
    const Bytes &data = m_data.at(file.generic_string());
    return Bytes(data.begin(),
                 data.begin() + std::ptrdiff_t(std::min<std::uint64_t>(data.size(), limit + 1)));
}
