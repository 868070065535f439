#pragma once

#include "gemdos/treesource.h"

// The tree of a host folder. Hidden items are left out; links to files are followed, links to
// folders and special files skipped. Failures are HostErrors naming the item.
class HostFolderTree : public TreeSource
{
public:
    explicit HostFolderTree(std::filesystem::path folder);

    const std::filesystem::path &location() const override { return m_folder; }
    std::string name() const override;
    std::vector<Item> items(const std::filesystem::path &folder) const override;
    Bytes read(const std::filesystem::path &file, std::uint64_t limit) const override;

private:
    std::filesystem::path m_folder;
};
