#include "image/diskimagefiles.h"
#include "image/gzipcodec.h"
#include "image/msadiskimage.h"
#include "image/stdiskimage.h"
#include "support/sampleimages.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"

#include <benchmark/benchmark.h>

// Container speed on realistic floppies: a formatted disk, half of it used by text, code,
// random data and zero blocks, the rest still free.
namespace {

DiskGeometry layout(const benchmark::State &state)
{
    return state.range(0) == 720 ? DiskGeometry{80, 2, 9, 512} : DiskGeometry{80, 2, 18, 512};
}

std::unique_ptr<MSADiskImage> sampleMSA(const DiskGeometry &g)
{
    auto image = std::make_unique<MSADiskImage>(g);
    image->writeAll(sampleDiskContent(g));
    return image;
}

void countBytes(benchmark::State &state, const DiskGeometry &g)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * g.totalBytes());
}

void BM_MsaEncode(benchmark::State &state)
{
    const DiskGeometry g = layout(state);
    const auto image = sampleMSA(g);
    for (auto _ : state)
        benchmark::DoNotOptimize(image->serialise());
    state.counters["ratio"] = double(image->serialise().size()) / double(g.totalBytes());
    countBytes(state, g);
}

void BM_MsaDecode(benchmark::State &state)
{
    const DiskGeometry g = layout(state);
    const Bytes file = sampleMSA(g)->serialise();
    for (auto _ : state)
        benchmark::DoNotOptimize(MSADiskImage::decode(file));
    countBytes(state, g);
}

void BM_RawLoad(benchmark::State &state)
{
    const DiskGeometry g = layout(state);
    TempFolder folder;
    writeFileBytes(folder / "disk.st", sampleDiskContent(g));
    for (auto _ : state)
        benchmark::DoNotOptimize(loadDiskImage(folder / "disk.st"));
    countBytes(state, g);
}

// Includes the fsync calls of the atomic replacement, which depend on the disk below.
void BM_RawSave(benchmark::State &state)
{
    const DiskGeometry g = layout(state);
    TempFolder folder;
    STDiskImage image(g, sampleDiskContent(g));
    for (auto _ : state)
        image.save(folder / "disk.st");
    countBytes(state, g);
}

// Reading the file, unpacking it with zlib and taking the sectors, as opening one does.
void BM_GzippedLoad(benchmark::State &state)
{
    const DiskGeometry g = layout(state);
    TempFolder folder;
    writeFileBytes(folder / "disk.st.gz", gzipcodec::pack(sampleDiskContent(g)));
    for (auto _ : state)
        benchmark::DoNotOptimize(loadDiskImage(folder / "disk.st.gz"));
    countBytes(state, g);
}

// Packing and the atomic replacement, as saving a gzip'd image back does.
void BM_GzippedSave(benchmark::State &state)
{
    const DiskGeometry g = layout(state);
    TempFolder folder;
    STDiskImage image(g, sampleDiskContent(g));
    for (auto _ : state)
        image.save(folder / "disk.st.gz");
    countBytes(state, g);
}

} // namespace

BENCHMARK(BM_MsaEncode)->Arg(720)->Arg(1440);
BENCHMARK(BM_MsaDecode)->Arg(720)->Arg(1440);
BENCHMARK(BM_RawLoad)->Arg(720)->Arg(1440);
BENCHMARK(BM_RawSave)->Arg(720)->Arg(1440);
BENCHMARK(BM_GzippedLoad)->Arg(720)->Arg(1440);
BENCHMARK(BM_GzippedSave)->Arg(720)->Arg(1440);
