/*
 * Counts, for each cluster, how many entries' FAT chains reach it, walking the directory tree from
 * the root. The counts are then used to refuse freeing any cluster that an entry which stays still
 * reaches.
 */
#include "gemdos/sharedclusters.h"

#include "gemdos/gemdoserror.h"

#include <set>

std::vector<int> countClusterUsers(const GEMDOSFilesystem &fs)
{
    const FatTable &fat = fs.fat();
    std::vector<int> users(std::size_t(fat.lastCluster()) + 1, 0);
    // Directory 0 stands for the root. The entered set keeps each folder's contents from being
    // counted twice when several entries point at one folder or a folder points back at an
    // ancestor.
    std::vector<std::uint16_t> pending{0};
    std::set<std::uint16_t> entered{0};
    while (!pending.empty()) {
        const std::uint16_t directory = pending.back();
        pending.pop_back();
        for (const GEMDOSEntry &entry : fs.list(directory)) {
            for (std::uint16_t cluster : fat.clusterChain(entry.startCluster))
                ++users[cluster];
            if (entry.isDirectory() && entry.startCluster >= 2 &&
                entry.startCluster <= fat.lastCluster() &&
                entered.insert(entry.startCluster).second)
                pending.push_back(entry.startCluster);
        }
    }
    return users;
}

void refuseSharedClusters(const GEMDOSFilesystem &fs, const std::vector<GEMDOSEntry> &leaving)
{
    const FatTable &fat = fs.fat();
    std::vector<int> leavingUsers(std::size_t(fat.lastCluster()) + 1, 0);
    for (const GEMDOSEntry &entry : leaving) {
        for (std::uint16_t cluster : fat.clusterChain(entry.startCluster))
            ++leavingUsers[cluster];
    }
    const std::vector<int> &users = fs.clusterUsers();
    for (const GEMDOSEntry &entry : leaving) {
        for (std::uint16_t cluster : fat.clusterChain(entry.startCluster)) {
            // A cluster reached more often in the whole volume than by the leaving entries alone
            // is also reached by an entry that stays. For example, users 2 against leavingUsers 1
            // means another entry holds it.
            if (users[cluster] > leavingUsers[cluster])
                throw GEMDOSError::corruptFilesystem(
                    entry.displayName() + " uses cluster " + std::to_string(cluster) +
                    ", which another entry uses too; check lists the damage");
        }
    }
}
