#pragma once

#include "gemdos/gemdosfilesystem.h"

#include <optional>
#include <string_view>

// Whole-tree operations on one volume, shared by the command-line tool and the pane models.
// Every walk refuses to enter a cluster already on the current path, so a corrupt folder that
// points back to an ancestor ends in GEMDOSError::corruptFilesystem instead of looping.
namespace gemdostree {

// The entry whose display name matches, ignoring case.
std::optional<GEMDOSEntry> findByName(const std::vector<GEMDOSEntry> &entries,
                                      std::string_view name);
// A file, or a folder with everything inside it, depth first, so that no cluster stays
// allocated without an entry that refers to it. Refuses, before anything changes, a tree
// whose clusters an entry outside it also reaches.
void deleteTree(GEMDOSFilesystem &fs, const GEMDOSEntry &entry);
// Relinks the entry into the target folder (its data stays where it is). Does nothing when a
// folder is moved onto itself; refuses a folder moved into itself or a folder inside it.
void moveEntry(GEMDOSFilesystem &fs, const GEMDOSEntry &entry, std::uint16_t targetCluster);
void moveDirectoryContents(GEMDOSFilesystem &fs, std::uint16_t fromCluster,
                           std::uint16_t toCluster);

} // namespace gemdostree
