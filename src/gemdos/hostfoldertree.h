#pragma once

#include "gemdos/treesource.h"

// The tree of a host folder. Hidden items are left out; links to files are followed, links to
// folders, links that lead nowhere and special files skipped. Failures are HostErrors naming
// the item.
class HostFolderTree : public TreeSource
{
public:
    // leftOut: a file not taken wherever the tree holds it, such as the disk being made, which
    // an earlier run may have saved inside the folder.
    explicit HostFolderTree(std::filesystem::path folder, std::filesystem::path leftOut = {});

    const std::filesystem::path &location() const override { return m_folder; }
    std::string name() const override;
    std::vector<Item> items(const std::filesystem::path &folder) const override;
    Bytes read(const std::filesystem::path &file, std::uint64_t limit) const override;

private:
    bool isLeftOut(const std::filesystem::path &file) const;

    std::filesystem::path m_folder;
    std::filesystem::path m_leftOut;
};
