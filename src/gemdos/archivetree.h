#pragma once

#include "gemdos/treesource.h"

#include <map>

// The tree of a .zip or .lzh archive, read whole into memory when constructed. Member paths
// only ever name items of this tree: a leading "/" or drive is dropped, and a member whose
// path holds ".." is skipped, as are links, special files, and a member whose path another
// one already took. Names starting with "." and the "__MACOSX" folder are left out.
class ArchiveTree : public TreeSource
{
public:
    // Throws HostError naming the archive: it cannot be read, is not a .zip or .lzh file, is
    // damaged, or its files unpack to more than totalLimit bytes together.
    ArchiveTree(std::filesystem::path archive, std::uint64_t totalLimit);

    const std::filesystem::path &location() const override { return m_archive; }
    std::string name() const override;
    std::vector<Item> items(const std::filesystem::path &folder) const override;
    Bytes read(const std::filesystem::path &file, std::uint64_t limit) const override;

private:
    void add(const std::string &path, Item item, Bytes data);
    void skip(const std::string &path, const std::string &what);

    std::filesystem::path m_archive;
    // The items of each folder, by the folder's path ("" for the top, "GAMES/SAVES").
    std::map<std::string, std::vector<Item>> m_folders;
    // The contents of each file and folder, by its path.
    std::map<std::string, Bytes> m_data;
};
