#include "gemdos/gemdosfilesystem.h"
#include "image/diskimagefiles.h"
#include "support/harddiskfiles.h"
#include "support/tempfolder.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <unistd.h>

// A 1 GiB raw hard disk, sparse, with two 32 MiB FAT16 partitions: one at its start and the
// one opened half way in.
namespace {

constexpr std::uint32_t kPartitionSectors = 65536;
constexpr std::uint32_t kSecondStart = 1024 * 1024; // 512 MiB in

std::filesystem::path makeDisk(const TempFolder &folder)
{
    Bytes root;
    putAHDIEntry(root, 0, 0, {"GEM", 2048, kPartitionSectors});
    putAHDIEntry(root, 0, 1, {"BGM", kSecondStart, kPartitionSectors});
    const FAT16Layout layout{kPartitionSectors, 512, 2, 512};
    const auto disk = folder / "hd.img";
    writeSparseDisk(disk, std::uint64_t(1) << 30,
                    {{0, root},
                     {2048, blankFAT16Volume(layout, "FIRST")},
                     {kSecondStart, blankFAT16Volume(layout, "SECOND")}});
    return disk;
}

// The process's resident memory now, from /proc/self/statm.
double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    statm >> size >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Reading the partition table, the partition and mounting its volume, as opening one does.
// rssGrowthMiB: what the open image and volume keep resident (the process's peak includes
// making the disk, so it says nothing here).
void BM_OpenPartitionOf1GiBDisk(benchmark::State &state)
{
    TempFolder folder;
    const auto disk = makeDisk(folder);
    double growth = 0;
    for (auto _ : state) {
        const double before = residentMiB();
        std::shared_ptr<DiskImage> image = loadDiskImage(disk, std::nullopt, 2);
        GEMDOSFilesystem fs(image);
        benchmark::DoNotOptimize(fs.listRootDirectory());
        growth = residentMiB() - before;
    }
    state.counters["rssGrowthMiB"] = growth;
}

// One 100 KB file written into the partition and the disk saved back in place: the rest of
// the disk copied by the kernel, the partition written, the file flushed and renamed.
void BM_SaveOneChangedFileInto1GiBDisk(benchmark::State &state)
{
    TempFolder folder;
    const auto disk = makeDisk(folder);
    std::shared_ptr<DiskImage> image = loadDiskImage(disk, std::nullopt, 2);
    GEMDOSFilesystem fs(image);
    const Bytes data(100 * 1024, 0x42);
    for (auto _ : state) {
        state.PauseTiming();
        for (const GEMDOSEntry &entry : fs.listRootDirectory())
            fs.deleteEntry(entry);
        fs.writeFile("CHANGED.DAT", data, 0);
        state.ResumeTiming();
        image->save(disk);
    }
}

} // namespace

BENCHMARK(BM_OpenPartitionOf1GiBDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOneChangedFileInto1GiBDisk)->Unit(benchmark::kMillisecond);
