#include "gemdos/gemdosfilesystem.h"
#include "gemdos/hosttransfer.h"
#include "image/sectorjournal.h"
#include "support/sampleimages.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

// The cost of the undo history: recording what a copy overwrites, and writing it back.
namespace {

constexpr int kFiles = 100;
constexpr std::size_t kFileSize = 10 * 1024;

struct Fixture
{
    std::shared_ptr<STDiskImage> image = formattedImage(DiskFormat::ds_hd_18, "BENCH");
    Bytes blank = image->rawData();
    TempFolder host;
    std::vector<std::filesystem::path> files;

    Fixture()
    {
        for (int i = 0; i < kFiles; ++i) {
            files.push_back(host / ("FILE" + std::to_string(i) + ".DAT"));
            writeFileBytes(files.back(), patternBytes(kFileSize, unsigned(i + 1)));
        }
    }

    // Host files of 10 KB into the root of the 1.44 MB disk, as Copy to Right does.
    void copyFiles(int first = 0, int count = kFiles)
    {
        GEMDOSFilesystem fs(image);
        hosttransfer::ImportLog log;
        for (int i = first; i < first + count; ++i)
            hosttransfer::importItem(
                fs, files[std::size_t(i)], 0, [](const std::string &) { return false; }, log);
    }
};

void BM_Copy100Files(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state) {
        f.image->writeAll(f.blank);
        f.copyFiles();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_Copy100Files)->Unit(benchmark::kMillisecond);

// The same copy with every overwritten sector recorded as one step.
void BM_Copy100FilesRecorded(benchmark::State &state)
{
    Fixture f;
    std::size_t stepBytes = 0;
    for (auto _ : state) {
        f.image->writeAll(f.blank);
        SectorJournal journal(*f.image);
        f.copyFiles();
        const SectorChange step = journal.finish();
        stepBytes = step.byteCount();
        benchmark::DoNotOptimize(stepBytes);
    }
    state.counters["step_KiB"] = double(stepBytes) / 1024;
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_Copy100FilesRecorded)->Unit(benchmark::kMillisecond);

// Undoing the copy of 100 files: its sectors written back (and the copy made again, untimed).
void BM_Undo100FileCopy(benchmark::State &state)
{
    Fixture f;
    SectorJournal journal(*f.image);
    f.copyFiles();
    const SectorChange step = journal.finish();
    for (auto _ : state) {
        step.revert(*f.image);
        state.PauseTiming();
        step.apply(*f.image);
        state.ResumeTiming();
    }
    state.counters["sectors"] = double(step.sectorCount());
    state.counters["step_KiB"] = double(step.byteCount()) / 1024;
}
BENCHMARK(BM_Undo100FileCopy)->Unit(benchmark::kMicrosecond);

// 100 single-file copies, each its own step, undone newest first.
void BM_Undo100SingleFileSteps(benchmark::State &state)
{
    Fixture f;
    std::vector<SectorChange> steps;
    std::size_t bytes = 0;
    for (int i = 0; i < kFiles; ++i) {
        SectorJournal journal(*f.image);
        f.copyFiles(i, 1);
        steps.push_back(journal.finish());
        bytes += steps.back().byteCount();
    }
    for (auto _ : state) {
        for (auto step = steps.rbegin(); step != steps.rend(); ++step)
            step->revert(*f.image);
        state.PauseTiming();
        for (const SectorChange &step : steps)
            step.apply(*f.image);
        state.ResumeTiming();
    }
    state.counters["history_KiB"] = double(bytes) / 1024;
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_Undo100SingleFileSteps)->Unit(benchmark::kMicrosecond);

} // namespace
