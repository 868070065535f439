#pragma once

// Volumes made and edited by the core here, or made by the peer tools, for every peer's suite
// to judge in its own way.

#include "support/testdisk.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>

// A geometry to format: a preset or a custom one.
struct VolumeTarget
{
    const char *name;
    std::optional<DiskFormat> preset;
    DiskGeometry geometry;
};
// Every preset and three custom geometries.
std::span<const VolumeTarget> volumeTargets();

// The volume's sectors as a raw image file.
void saveRaw(const DiskImage &image, const std::filesystem::path &file);
// A raw image file mounted here.
TestDisk loadRaw(const std::filesystem::path &file);

// A fresh volume with the label, then the same populated with files of many sizes, nested and
// multi-cluster folders, a fragmented file, renamed, deleted and moved entries; then with its
// root directory full; then with no cluster free. `check` sees each stage.
void forEachStage(const VolumeTarget &target, std::string_view label,
                  const std::function<void(const TestDisk &)> &check);

// A populated 720 KB volume on which writing a file and making a folder failed half way for
// want of space, then a file was written.
TestDisk volumeAfterFailedWrites();

// A volume after 120 random edits (writes, folders, deletions, renames, moves); refusals are
// fine, and the volume checks clean after every step.
TestDisk randomlyEditedVolume(DiskFormat format, unsigned seed);

// A floppy of the size made by mkfs.fat (FAT12, Atari mode) and filled by mtools with folders,
// empty to multi-cluster files, and a folder of several clusters. Needs both tools.
struct PeerVolume
{
    std::filesystem::path file;
    std::map<std::string, Bytes> files; // contents by path, "DIR1/INNER.DAT"
};
PeerVolume makePeerVolume(int kilobytes, const std::filesystem::path &folder);
// Floppy sizes in kilobytes. The tool picks FAT16 for some of them unless told otherwise; TOS
// reads every floppy as FAT12.
std::span<const int> peerVolumeSizes();

// Writes, makes, deletes, renames and moves on a peer's volume, emptying a folder of many
// entries.
void editPeerVolume(GEMDOSFilesystem &fs);

// A path of the tree as peers write it: "DIR/FILE.TXT".
std::string slashPath(const TreeItem &item);
