// The command-line tool against its peers on the same work, each run as a process:
// converting a 1.44 MB disk to MSA and back (hmsa), and copying 100 small files onto a fresh
// disk in one call (mcopy). Needs floppywright-cli built beside this program (or named by
// FLOPPYWRIGHT_CLI); a peer that is not installed skips its benchmark.
#include "gemdos/gemdosfilesystem.h"
#include "support/externalprogram.h"
#include "support/sampleimages.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::optional<std::string> cliProgram()
{
    if (const char *named = std::getenv("FLOPPYWRIGHT_CLI"))
        return named;
    // build/bench/floppywright-bench -> build/src/cli/floppywright-cli
    const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path().parent_path() /
                            "src/cli/floppywright-cli";
    if (fs::exists(beside))
        return beside.string();
    return std::nullopt;
}

// Processor time of the programs run so far; on a shared machine it varies less than the
// wall-clock time.
double g_childSeconds = 0;

// Runs a program, counting its processor time; returns its exit status.
int run(const std::vector<std::string> &argv, const std::vector<std::string> &environment = {})
{
    const ProgramRun done = runProgram(argv, environment);
    g_childSeconds += done.cpuSeconds;
    return done.status;
}

// Reports the programs' processor time per iteration beside the wall-clock time.
class ChildTime
{
public:
    explicit ChildTime(benchmark::State &state) : m_state(state), m_start(g_childSeconds) {}
    ~ChildTime()
    {
        if (m_state.iterations() > 0)
            m_state.counters["child_cpu_ms"] =
                1000 * (g_childSeconds - m_start) / double(m_state.iterations());
    }

private:
    benchmark::State &m_state;
    double m_start;
};

// A 1.44 MB disk that looks used: text, a half-empty area, and 600 KB of packed data (hmsa
// fails on disks with more than about 1 MiB that does not compress).
void writeSampleDisk(const fs::path &file)
{
    auto image = formattedImage(DiskFormat::ds_hd_18, "BENCH");
    GEMDOSFilesystem volume(image);
    std::string text;
    while (text.size() < 200000)
        text += "The quick brown fox jumps over the lazy dog. ";
    volume.writeFile("TEXT.TXT", Bytes(text.begin(), text.end()), 0);
    volume.writeFile("PACKED.ARC", patternBytes(600000, 1), 0);
    image->save(file);
}

std::vector<std::string> smallFiles(const fs::path &folder)
{
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.TXT", i);
        const fs::path file = folder / name;
        writeFileBytes(file, patternBytes(std::size_t(200 + 37 * i), unsigned(i)));
        paths.push_back(file.string());
    }
    return paths;
}

void BM_ConvertRoundTrip_Cli(benchmark::State &state)
{
    const auto cli = cliProgram();
    if (!cli)
        return state.SkipWithError("floppywright-cli is not built");
    TempFolder work;
    const std::string st = (work.path() / "disk.st").string();
    const std::string msa = (work.path() / "disk.msa").string();
    const std::string back = (work.path() / "back.st").string();
    writeSampleDisk(st);
    ChildTime childTime(state);
    for (auto _ : state) {
        if (run({*cli, "convert", st, msa, "--force"}) != 0 ||
            run({*cli, "convert", msa, back, "--force"}) != 0)
            return state.SkipWithError("floppywright-cli convert failed");
    }
}
BENCHMARK(BM_ConvertRoundTrip_Cli)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertRoundTrip_Hmsa(benchmark::State &state)
{
    const auto hmsa = findProgram("hmsa");
    if (!hmsa)
        return state.SkipWithError("hmsa is not installed");
    TempFolder work;
    fs::create_directories(work.path() / "there");
    fs::create_directories(work.path() / "back");
    const fs::path st = work.path() / "there" / "disk.st";
    writeSampleDisk(st);
    ChildTime childTime(state);
    for (auto _ : state) {
        // hmsa writes beside its input and refuses to overwrite.
        run({*hmsa, st.string()});
        state.PauseTiming();
        fs::rename(work.path() / "there" / "disk.msa", work.path() / "back" / "disk.msa");
        state.ResumeTiming();
        run({*hmsa, (work.path() / "back" / "disk.msa").string()});
        state.PauseTiming();
        if (!fs::exists(work.path() / "back" / "disk.st"))
            return state.SkipWithError("hmsa did not convert");
        fs::remove(work.path() / "back" / "disk.st");
        fs::remove(work.path() / "back" / "disk.msa");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConvertRoundTrip_Hmsa)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Put100Files_Cli(benchmark::State &state)
{
    const auto cli = cliProgram();
    if (!cli)
        return state.SkipWithError("floppywright-cli is not built");
    TempFolder work;
    const fs::path blank = work.path() / "blank.st";
    const fs::path disk = work.path() / "disk.st";
    formattedImage(DiskFormat::ds_dd_9)->save(blank);
    std::vector<std::string> argv = {*cli, "put", disk.string()};
    const auto files = smallFiles(work.path() / "files");
    argv.insert(argv.end(), files.begin(), files.end());
    ChildTime childTime(state);
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(blank, disk, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        if (run(argv) != 0)
            return state.SkipWithError("floppywright-cli put failed");
    }
}
BENCHMARK(BM_Put100Files_Cli)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Put100Files_Mcopy(benchmark::State &state)
{
    const auto mcopy = findProgram("mcopy");
    if (!mcopy)
        return state.SkipWithError("mcopy is not installed");
    TempFolder work;
    const fs::path blank = work.path() / "blank.st";
    const fs::path disk = work.path() / "disk.st";
    formattedImage(DiskFormat::ds_dd_9)->save(blank);
    std::vector<std::string> argv = {*mcopy, "-i", disk.string()};
    const auto files = smallFiles(work.path() / "files");
    argv.insert(argv.end(), files.begin(), files.end());
    argv.push_back("::/");
    ChildTime childTime(state);
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(blank, disk, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        if (run(argv, {"MTOOLS_SKIP_CHECK=1", "MTOOLS_NO_VFAT=1"}) != 0)
            return state.SkipWithError("mcopy failed");
    }
}
BENCHMARK(BM_Put100Files_Mcopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
