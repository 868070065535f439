#pragma once

#include "image/diskimage.h"

#include <string>
#include <string_view>
#include <vector>

// One inconsistency found on a volume.
struct VolumeProblem
{
    enum class Kind
    {
        unaddressable,   // boot sector values that leave the volume unusable or cut short
        fatCopiesDiffer, // a FAT copy that is not equal to the first
        badChain,        // a chain that starts or runs into a free, reserved or foreign cluster
        chainLoop,       // a chain that comes back to one of its own clusters
        crossLinked,     // a cluster claimed by two chains
        lostClusters,    // allocated clusters no entry refers to
        sizeMismatch,    // a file size that does not fit the file's chain
        badDotEntries,   // a folder whose "." or ".." entry is missing or wrong
        unreadable,      // sectors the image cannot deliver
    };

    Kind kind;
    std::string path; // the entry concerned, "/" separated; empty for the whole volume
    std::string description;

    // "lostClusters" and so on, for machine-readable output.
    static std::string_view kindName(Kind kind);
    // "path: description", or the description alone.
    std::string text() const;
};

// Looks at the image's sectors directly, so it also works on volumes that do not mount. Reads
// the first FAT copy, as the mount does. Never writes and never loops: every walk is bounded
// by the clusters of the volume. Problems come in a fixed order: boot sector, FAT copies, then
// the tree in directory order, then lost clusters.
std::vector<VolumeProblem> checkVolume(const DiskImage &image);
