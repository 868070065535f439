#include "gemdos/hostfoldertree.h"

#include "host/hostfilesystem.h"

namespace fs = std::filesystem;

namespace {

TreeSource::Kind kindOf(const fs::path &location)
{
    std::error_code error;
    const fs::file_status linked = fs::symlink_status(location, error);
    const fs::file_status target = fs::status(location, error);
    if (fs::is_directory(target))
        return fs::is_symlink(linked) ? TreeSource::Kind::skipped : TreeSource::Kind::folder;
    // A dangling link or an item that cannot be examined fails when it is read.
    if (fs::is_regular_file(target) || !fs::exists(target))
        return TreeSource::Kind::file;
    return TreeSource::Kind::skipped; // pipes and devices could block a read for ever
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

HostFolderTree::HostFolderTree(fs::path folder) : m_folder(std::move(folder)) {}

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
        item.kind = kindOf(child);
        if (item.kind == Kind::file) {
            item.size = host::fileSize(child);
            item.modified = modifiedTime(child);
        } else if (item.kind == Kind::skipped) {
            item.note = (host::isDirectory(child).value_or(false) ? "Skipped link to a folder: "
                                                                  : "Skipped special file: ") +
                        child.string();
        }
        items.push_back(std::move(item));
    }
    return items;
}

Bytes HostFolderTree::read(const fs::path &file, std::uint64_t limit) const
{
    return host::readFileUpTo(m_folder / file, limit);
}
