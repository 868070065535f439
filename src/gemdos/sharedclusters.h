#pragma once

#include "gemdos/gemdosfilesystem.h"

#include <vector>

// Before clusters are freed: throws GEMDOSError::corruptFilesystem, naming the entry, when a
// cluster of a leaving entry's chain is also reached by an entry that stays (a cross-link),
// since freeing it would hand the other entry's data to the next write. Walks the whole
// volume once.
void refuseSharedClusters(const GEMDOSFilesystem &fs, const std::vector<GEMDOSEntry> &leaving);
