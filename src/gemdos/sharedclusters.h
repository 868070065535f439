#pragma once

#include "gemdos/gemdosfilesystem.h"

#include <vector>

// How many entries' chains reach each cluster, indexed by cluster, each folder's contents
// counted once. Walks the whole volume.
std::vector<int> countClusterUsers(const GEMDOSFilesystem &fs);

// Before clusters are freed: throws GEMDOSError::corruptFilesystem, naming the entry, when a
// cluster of a leaving entry's chain is also reached by an entry that stays (a cross-link),
// since freeing it would hand the other entry's data to the next write. The volume is walked
// only when it changed since the last walk in ways the count does not follow.
void refuseSharedClusters(const GEMDOSFilesystem &fs, const std::vector<GEMDOSEntry> &leaving);
