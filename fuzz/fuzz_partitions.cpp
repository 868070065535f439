// Reads arbitrary bytes as a hard-disk image's partition table and lists its partitions with
// their labels: every input gives a list or a DiskImageError, and a listed partition always
// lies inside the file and overlaps no other.
#include "gemdos/partitionlisting.h"
#include "image/diskimageerror.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<PartitionSummary> listed;
    try {
        listed = listDiskPartitions(ContainerSource::ofBytes(ByteView(data, size)));
    } catch (const DiskImageError &) {
        return 0;
    }
    std::vector<DiskPartition> partitions;
    for (const PartitionSummary &s : listed) {
        if (s.partition.byteOffset() == 0 ||
            s.partition.byteOffset() + s.partition.byteCount() > size)
            std::abort();
        partitions.push_back(s.partition);
    }
    std::sort(partitions.begin(), partitions.end(),
              [](const auto &a, const auto &b) { return a.firstSector < b.firstSector; });
    for (std::size_t i = 1; i < partitions.size(); ++i)
        if (partitions[i - 1].firstSector + partitions[i - 1].sectorCount >
            partitions[i].firstSector)
            std::abort();
    return 0;
}
