#pragma once

// Disks made and edited with the command-line tool, or made by the peer tools for it, for
// every peer's suite to judge in its own way.

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Called after each step with the step's name.
using StepCheck = std::function<void(const std::string &step)>;

// A host tree with empty, small and multi-cluster files, nesting, and a folder that needs more
// than one cluster of entries; returns its root folder, `root`/tree.
std::filesystem::path makeHostTree(const std::filesystem::path &root);

// The tool's recursive listing, sorted, folders ending in "/".
std::vector<std::string> cliTree(const std::filesystem::path &image);

// The presets the edit sequence runs on.
std::span<const char *const> editedPresets();
// Makes a labelled disk of the preset, puts the host tree on it, then makes, renames, moves,
// deletes and puts over what is there; `check` runs after making and after every edit.
void makeAndEditWithCli(const std::filesystem::path &image, const std::string &preset,
                        const std::filesystem::path &hostTree, const StepCheck &check);

// A 720 KB disk whose every cluster is used, and a 360 KB disk whose root directory is full of
// files: one more file is refused with the tool's message and changes nothing. `work` holds the
// host files.
std::filesystem::path fullDiskWithCli(const std::filesystem::path &work);
std::filesystem::path fullRootWithCli(const std::filesystem::path &work);
// Files in the root directory of fullRootWithCli's disk.
inline constexpr std::size_t kFullRootFiles = 112;

// Sizes in kilobytes of the disks made by mkfs.fat for the tool. Not 360: for it mkfs.fat
// writes a FAT whose cluster 2 is taken by nothing, which fsck.fat and the check both report
// on the fresh disk.
std::span<const char *const> peerDiskSizes();
// A disk made by mkfs.fat and filled by mtools with folders and three files from `host`.
std::filesystem::path makePeerDiskForCli(const std::string &kilobytes,
                                         const std::filesystem::path &work);
// Puts, makes, renames, moves and deletes with the tool on that disk; `check` runs after
// every edit.
void editPeerDiskWithCli(const std::filesystem::path &image, const std::filesystem::path &work,
                         const StepCheck &check);
// The peer disk's tree after those edits.
std::vector<std::string> editedPeerDiskTree();
