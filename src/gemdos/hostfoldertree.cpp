#include "gemdos/hostfoldertree.h"

#include "host/hostfilesystem.h"

#include <tuple>

namespace fs = std::filesystem;

namespace {

// What the item is, and for one left out, the note that says why.
std::pair<TreeSource::Kind, std::string> kindOf(const fs::path &location)
{
    std::error_code error;
    const bool link = fs::is_symlink(fs::symlink_status(location, error));
    const fs::file_status target = fs::status(location, error);
    if (fs::is_directory(target)) {
        if (link)
            return {TreeSource::Kind::skipped, "Skipped link to a folder: "};
        return {TreeSource::Kind::folder, {}};
    }
    // A link whose target is missing or that loops is no file of the user's.
    if (link && !fs::exists(target))
        return {TreeSource::Kind::skipped, "Skipped link that leads nowhere: "};
    // An item that cannot be examined fails when it is read.
    if (fs::is_regular_file(target) || !fs::exists(target))
        return {TreeSource::Kind::file, {}};
    // Pipes and devices could block a read for ever.
    return {TreeSource::Kind::skipped, "Skipped special file: "};
}

std::optional<std::chrono::sys_seconds> modifiedTime(const fs::path &file)
{
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(file, error);
    if (error)
        return std::nullopt;
    return std::chrono::floor<std::chrono::seconds>(std::chrono::file_clock::to_sys(time));
}

} // namespace

HostFolderTree::HostFolderTree(fs::path folder, fs::path leftOut)
    : m_folder(std::move(folder)), m_leftOut(std::move(leftOut))
{
    // Nothing to compare each file with when it is not there.
    std::error_code error;
    if (!m_leftOut.empty() && !fs::exists(m_leftOut, error))
        m_leftOut.clear();
}

bool HostFolderTree::isLeftOut(const fs::path &file) const
{
    std::error_code error;
    return !m_leftOut.empty() && fs::equivalent(file, m_leftOut, error);
}

std::string HostFolderTree::name() const
{
    fs::path named = m_folder.filename();
    if (named.empty() || named == "." || named == "..")
        named = fs::absolute(m_folder).lexically_normal().parent_path().filename();
    return named.string();
}

std::vector<TreeSource::Item> HostFolderTree::items(const fs::path &folder) const
{
    std::vector<Item> items;
    for (const fs::path &child : host::listDirectory(m_folder / folder)) {
        Item item;
        item.name = child.filename().string();
        std::string why;
        std::tie(item.kind, why) = kindOf(child);
        if (item.kind == Kind::file) {
            if (isLeftOut(child))
                continue;
            item.size = host::fileSize(child);
        }
        if (item.kind == Kind::skipped)
            item.note = why + child.string();
        else
            item.modified = modifiedTime(child);
        items.push_back(std::move(item));
    }
    return items;
}

Bytes HostFolderTree::read(const fs::path &file, std::uint64_t limit) const
{
    return host::readFileUpTo(m_folder / file, limit);
}
