/*
 * Deletes or moves whole folder trees of a GEMDOS volume. TreeReader reads a folder's complete
 * subtree into Nodes before anything changes. It refuses with corruptFilesystem a folder that
 * points back to one on the current path, or whose first cluster another folder already used.
 * deleteTree checks every chain and shared clusters first, then deletes contents before their
 * folder. The two move functions read the subtree only to refuse a target inside it, then leave
 * each move to GEMDOSFilesystem::move.
 */
#include "gemdos/gemdostree.h"

#include "gemdos/gemdoserror.h"
#include "gemdos/sharedclusters.h"

#include <algorithm>
#include <unordered_set>

namespace gemdostree {

namespace {

// A folder's contents, read completely before anything is changed, so that a damaged tree
// is refused while the volume is still untouched.
struct Node
{
    GEMDOSEntry entry;
    std::vector<Node> children;
};

class TreeReader
{
public:
    explicit TreeReader(const GEMDOSFilesystem &fs) : m_fs(fs) {}

    // Pushes this folder onto m_path for the recursion through readFolder and pops it on return;
    // m_folders keeps every folder ever read, so it outlives the path.
    std::vector<Node> readContents(std::uint16_t cluster, const std::string &name)
    {
        m_path.push_back({cluster, name});
        m_folders.insert(cluster);
        std::vector<Node> nodes;
        for (GEMDOSEntry &entry : m_fs.listDirectory(cluster)) {
            Node node{std::move(entry), {}};
            if (node.entry.isDirectory())
                node.children = readFolder(node.entry);
            nodes.push_back(std::move(node));
        }
        m_path.pop_back();
        return nodes;
    }

    // The first clusters of every folder read so far.
    bool containsFolder(std::uint16_t cluster) const { return m_folders.contains(cluster); }

private:
    struct Step
    {
        std::uint16_t cluster;
        std::string name;
    };

    std::vector<Node> readFolder(const GEMDOSEntry &folder)
    {
        const std::uint16_t cluster = folder.startCluster;
        // Clusters 0 and 1 and those of the end marks list as empty folders: nothing to follow.
        if (cluster < 2 || cluster > m_fs.fat().badCluster())
            return {};
        // The path check comes first, so a loop is reported as one and not as sharing. A cluster
        // seen only off the path means two folders share it.
        const bool onPath = std::any_of(m_path.begin(), m_path.end(),
                                        [&](const Step &step) { return step.cluster == cluster; });
        if (onPath)
            throw GEMDOSError::corruptFilesystem("the folder " + pathTo(folder) +
                                                 " points back to a folder that contains it");
        if (m_folders.contains(cluster))
            throw GEMDOSError::corruptFilesystem("the folder " + pathTo(folder) +
                                                 " shares its clusters with another folder");
        return readContents(cluster, folder.displayName());
    }

    // Built only for a message, so that deep trees cost no more than their size.
    std::string pathTo(const GEMDOSEntry &entry) const
    {
        std::string path;
        for (const Step &step : m_path) {
            // The starting folder may carry an empty name (moveDirectoryContents passes ""), so it
            // adds no separator.
            if (!step.name.empty())
                path += step.name + "\\";
        }
        return path + entry.displayName();
    }

    const GEMDOSFilesystem &m_fs;
    std::vector<Step> m_path;
    std::unordered_set<std::uint16_t> m_folders;
};

// Children go before their folder, since deleteEntry leaves a folder's contents to the caller.
void deleteNodes(GEMDOSFilesystem &fs, const std::vector<Node> &nodes)
{
    for (const Node &node : nodes) {
        deleteNodes(fs, node.children);
        fs.deleteEntry(node.entry);
    }
}

void collectEntries(const std::vector<Node> &nodes, std::vector<GEMDOSEntry> &entries)
{
    for (const Node &node : nodes) {
        entries.push_back(node.entry);
        collectEntries(node.children, entries);
    }
}

} // namespace

// The first entry whose display name matches, ignoring case.
std::optional<GEMDOSEntry> findByName(const std::vector<GEMDOSEntry> &entries,
                                      std::string_view name)
{
    for (const GEMDOSEntry &entry : entries) {
        if (GEMDOSFilesystem::namesMatch(entry.displayName(), name))
            return entry;
    }
    return std::nullopt;
}

void deleteTree(GEMDOSFilesystem &fs, const GEMDOSEntry &entry)
{
    // The entry itself is the root node, so deleteNodes removes it last, after everything inside
    // it.
    std::vector<Node> tree{Node{entry, {}}};
    if (entry.isDirectory()) {
        TreeReader reader(fs);
        tree.front().children = reader.readContents(entry.startCluster, entry.displayName());
    }
    std::vector<GEMDOSEntry> leaving;
    collectEntries(tree, leaving);
    // Every chain is looked at before the first entry goes, so damage deep inside stops the
    // whole removal rather than half of it.
    for (const GEMDOSEntry &gone : leaving) {
        // A start cluster of 0 has no chain to check.
        if (gone.startCluster != 0)
            fs.fat().checkedChain(gone.startCluster, gone.displayName());
    }
    refuseSharedClusters(fs, leaving);
    deleteNodes(fs, tree);
}

void moveEntry(GEMDOSFilesystem &fs, const GEMDOSEntry &entry, std::uint16_t targetCluster)
{
    if (entry.isDirectory()) {
        // A folder whose own cluster is the target is left where it is, without an error.
        if (entry.startCluster == targetCluster)
            return;
        TreeReader reader(fs);
        reader.readContents(entry.startCluster, entry.displayName());
        // The reader recorded the folder's own cluster and every folder below it. For example,
        // moving \A (cluster 5) into \A\B (cluster 9) records 5 and 9, so target 9 is refused.
        if (reader.containsFolder(targetCluster))
            throw GEMDOSError::moveIntoItself(entry.displayName());
    }
    fs.move(entry, targetCluster);
}

void moveDirectoryContents(GEMDOSFilesystem &fs, std::uint16_t fromCluster,
                           std::uint16_t toCluster)
{
    if (fromCluster == toCluster)
        return;
    TreeReader reader(fs);
    // The empty name keeps the moved-from folder out of paths in messages.
    const std::vector<Node> contents = reader.readContents(fromCluster, "");
    if (reader.containsFolder(toCluster))
        throw GEMDOSError::moveIntoItself("the folder at cluster " + std::to_string(fromCluster));
    // Only the top-level entries are moved; their subtrees follow because move leaves each entry's
    // data and chain in place.
    for (const Node &node : contents)
        fs.move(node.entry, toCluster);
}

} // namespace gemdostree
