#include "gemdos/gemdosfilesystem.h"
#include "gemdos/hosttransfer.h"
#include "image/stdiskimage.h"
#include "support/harddiskfiles.h"
#include "support/sampleimages.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr int kFolders = 10;
constexpr int kFilesPerFolder = 50;
constexpr std::size_t kFileSize = 1024;

// A 1.44 MB disk with folders of files in the root, filled until no cluster is free.
std::shared_ptr<STDiskImage> fullDisk()
{
    auto image = formattedImage(DiskFormat::ds_hd_18, "BENCH");
    GEMDOSFilesystem fs(image);
    for (int folder = 0; fs.freeSpace() > 0; ++folder) {
        const auto dir = fs.createDirectory("DIR" + std::to_string(folder), 0);
        for (int file = 0; file < 40 && fs.freeSpace() > 0; ++file) {
            const auto size = std::min<std::int64_t>(fs.freeSpace(), 1000 + file * 700);
            fs.writeFile("FILE" + std::to_string(file) + ".DAT", Bytes(std::size_t(size), 7),
                         dir.startCluster);
        }
    }
    return image;
}

std::int64_t listTree(const GEMDOSFilesystem &fs, std::uint16_t cluster)
{
    std::int64_t count = 0;
    for (const GEMDOSEntry &entry : fs.list(cluster)) {
        ++count;
        if (entry.isDirectory())
            count += listTree(fs, entry.startCluster);
    }
    return count;
}

// Mounts the volume and lists every folder, as opening an image and walking it does.
void mountAndList(benchmark::State &state, const std::shared_ptr<DiskImage> &image)
{
    std::int64_t entries = 0;
    for (auto _ : state) {
        GEMDOSFilesystem fs(image);
        entries = listTree(fs, 0);
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = double(entries);
    state.SetItemsProcessed(state.iterations());
}

void BM_MountAndListFullDisk(benchmark::State &state)
{
    mountAndList(state, fullDisk());
}
BENCHMARK(BM_MountAndListFullDisk)->Unit(benchmark::kMicrosecond);

// A 32 MiB FAT16 hard-disk partition (2 KB clusters) holding 10 folders of 40 files, 64 KB
// each: mounted and listed whole, as opening it and walking its folders does.
void BM_MountAndListFAT16Partition(benchmark::State &state)
{
    const FAT16Layout layout{65536, 512, 4, 512};
    auto image = std::make_shared<STDiskImage>(DiskGeometry{layout.sectors, 1, 1, 512},
                                               blankFAT16Volume(layout, "BENCH"),
                                               STDiskImage::Origin::ahdPartition);
    {
        GEMDOSFilesystem fs(image);
        const Bytes content = patternBytes(65536);
        for (int folder = 0; folder < 10; ++folder) {
            const auto dir = fs.createDirectory("DIR" + std::to_string(folder), 0);
            for (int file = 0; file < 40; ++file)
                fs.writeFile("FILE" + std::to_string(file) + ".DAT", content, dir.startCluster);
        }
    }
    mountAndList(state, image);
}
BENCHMARK(BM_MountAndListFAT16Partition)->Unit(benchmark::kMicrosecond);

// 500 files of 1 KB in ten folders of a fresh ds_hd_18 disk, then every file read back.
void BM_Write500FilesAndReadBack(benchmark::State &state)
{
    const Bytes blank = formattedImage(DiskFormat::ds_hd_18, "BENCH")->rawData();
    const Bytes data(kFileSize, 0x5A);
    for (auto _ : state) {
        state.PauseTiming();
        auto image = std::make_shared<STDiskImage>(geometry(DiskFormat::ds_hd_18), blank);
        state.ResumeTiming();
        GEMDOSFilesystem fs(image);
        std::vector<std::uint16_t> folders;
        for (int folder = 0; folder < kFolders; ++folder) {
            const auto dir = fs.createDirectory("DIR" + std::to_string(folder), 0);
            folders.push_back(dir.startCluster);
            for (int file = 0; file < kFilesPerFolder; ++file)
                fs.writeFile("FILE" + std::to_string(file) + ".DAT", data, dir.startCluster);
        }
        std::size_t bytes = 0;
        for (std::uint16_t folder : folders) {
            for (const GEMDOSEntry &entry : fs.listDirectory(folder))
                bytes += fs.readFile(entry).size();
        }
        if (bytes != kFolders * kFilesPerFolder * kFileSize)
            state.SkipWithError("files did not read back");
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_Write500FilesAndReadBack)->Unit(benchmark::kMillisecond);

void BM_Format(benchmark::State &state)
{
    const DiskFormat format = allDiskFormats[std::size_t(state.range(0))];
    state.SetLabel(rawValue(format));
    auto image = std::make_shared<STDiskImage>(geometry(format));
    for (auto _ : state)
        benchmark::DoNotOptimize(GEMDOSFilesystem::format(image, format, "BENCH"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Format)->DenseRange(0, int(allDiskFormats.size()) - 1)->Unit(benchmark::kMicrosecond);

// What `put IMAGE HOSTFOLDER` does with one big folder: N host files, every other one empty,
// the rest 200 bytes, copied into a single folder of a fresh 80 x 2 x 19 custom disk. The time
// per file stays flat as N grows when no write rescans the folder or the table.
void BM_PutManyFilesIntoOneFolder(benchmark::State &state)
{
    const auto count = int(state.range(0));
    const DiskGeometry custom{80, 2, 19, 512};
    auto formatted = std::make_shared<STDiskImage>(custom);
    GEMDOSFilesystem::format(formatted, custom, "BENCH");
    const Bytes blank = formatted->rawData();
    TempFolder host;
    const std::filesystem::path folder = host.path() / "many";
    std::filesystem::create_directory(folder);
    for (int i = 0; i < count; ++i)
        writeFileBytes(folder / ("F" + std::to_string(i) + ".DAT"),
                       patternBytes(i % 2 == 0 ? 0 : 200, unsigned(i)));
    const auto never = [](const std::string &) { return false; };
    for (auto _ : state) {
        state.PauseTiming();
        auto image = std::make_shared<STDiskImage>(custom, blank);
        state.ResumeTiming();
        GEMDOSFilesystem fs(image);
        hosttransfer::ImportLog log;
        const hosttransfer::Report report = hosttransfer::importItem(fs, folder, 0, never, log);
        if (!report.complete)
            state.SkipWithError(report.failureText().c_str());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PutManyFilesIntoOneFolder)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);

// What `put --force IMAGE FILES... --to /MANY` does when all N files are in that folder
// already: each one replaced in place, with the check that none of its clusters is shared.
// The time per file stays flat as N grows when the check does not walk the volume per file.
void BM_ReplaceManyFilesInOneFolder(benchmark::State &state)
{
    const auto count = int(state.range(0));
    const DiskGeometry custom{80, 2, 19, 512};
    auto formatted = std::make_shared<STDiskImage>(custom);
    GEMDOSFilesystem::format(formatted, custom, "BENCH");
    TempFolder host;
    const std::filesystem::path folder = host.path() / "many";
    std::filesystem::create_directory(folder);
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < count; ++i) {
        files.push_back(folder / ("F" + std::to_string(i) + ".DAT"));
        writeFileBytes(files.back(), patternBytes(i % 2 == 0 ? 0 : 200, unsigned(i)));
    }
    const auto never = [](const std::string &) { return false; };
    const auto always = [](const std::string &) { return true; };
    hosttransfer::ImportLog first;
    hosttransfer::importItem(*std::make_unique<GEMDOSFilesystem>(formatted), folder, 0, never,
                             first);
    const Bytes filled = formatted->rawData();
    for (auto _ : state) {
        state.PauseTiming();
        auto image = std::make_shared<STDiskImage>(custom, filled);
        state.ResumeTiming();
        GEMDOSFilesystem fs(image);
        const std::uint16_t into = fs.find("MANY", 0)->startCluster;
        hosttransfer::ImportLog log;
        for (const std::filesystem::path &file : files) {
            const hosttransfer::Report report =
                hosttransfer::importItem(fs, file, into, always, log);
            if (!report.complete)
                state.SkipWithError(report.failureText().c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReplaceManyFilesInOneFolder)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

} // namespace
