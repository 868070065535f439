#pragma once

#include "image/partitiontable.h"

#include <filesystem>
#include <string>
#include <vector>

// One partition of a hard-disk image as a chooser lists it.
struct PartitionSummary
{
    DiskPartition partition;
    std::string volumeLabel; // empty when the volume has none or cannot be read
};

// The partitions of a hard-disk image with their volume labels, reading only the root sectors,
// each partition's boot sector and root directory. Throws the DiskImageErrors of
// readPartitionTable, and an ioError naming the file that cannot be read.
std::vector<PartitionSummary> listDiskPartitions(const std::filesystem::path &filePath);
std::vector<PartitionSummary> listDiskPartitions(const ContainerSource &source);
