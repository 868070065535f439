// The command-line tool against its peers on the same work, each run as a process, in pairs:
// converting a 1.44 MB disk to MSA and back (hmsa), copying 100 small files onto a fresh disk
// in one call (mcopy), making a disk from a folder (mformat and mcopy) and converting 200
// images in one call (a shell loop of hmsa). Needs floppywright-cli built beside this program
// (or named by FLOPPYWRIGHT_CLI); a peer that is not installed skips its benchmark.
#include "gemdos/gemdosfilesystem.h"
#include "support/externalprogram.h"
#include "support/sampleimages.h"
#include "support/tempfolder.h"
#include "support/testfiles.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

// A fresh folder of name, emptied when it was there.
fs::path emptyFolder(const fs::path &name)
{
    fs::remove_all(name);
    fs::create_directories(name);
    return name;
}

bool timed(const std::function<bool()> &work, double &seconds)
{
    const auto start = std::chrono::steady_clock::now();
    const bool done = work();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return done;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One side of a comparison: what is set up untimed before each run, and the timed run.
struct Side
{
    std::function<void()> prepare;
    std::function<bool()> work;
};

// Runs our tool and the peer one after the other in every iteration, so that both meet the
// same load of a shared machine, and reports the medians and the median of the ratios of
// the pairs (below 1: we are faster). The peer's work ends with a sync of what it wrote,
// since each save of ours is synced.
void comparePairs(benchmark::State &state, const Side &ours, const Side &peer)
{
    std::vector<double> oursMs;
    std::vector<double> peerMs;
    std::vector<double> ratios;
    ChildTime childTime(state);
    for (auto _ : state) {
        double oursSeconds = 0;
        double peerSeconds = 0;
        ours.prepare();
        if (!timed(ours.work, oursSeconds))
            return state.SkipWithError("floppywright-cli failed");
        peer.prepare();
        if (!timed(peer.work, peerSeconds))
            return state.SkipWithError("the peer failed");
        state.SetIterationTime(oursSeconds + peerSeconds);
        oursMs.push_back(1000 * oursSeconds);
        peerMs.push_back(1000 * peerSeconds);
        ratios.push_back(oursSeconds / peerSeconds);
    }
    state.counters["ours_ms"] = median(oursMs);
    state.counters["peer_ms"] = median(peerMs);
    state.counters["ratio"] = median(ratios);
}

bool synced(const std::vector<std::string> &written)
{
    std::vector<std::string> argv = {"sync"};
    argv.insert(argv.end(), written.begin(), written.end());
    return run(argv) == 0;
}

// 1.44 MB .st to .msa and back, against hmsa (which writes beside its input and refuses to
// replace a file).
void BM_Pair_ConvertRoundTrip(benchmark::State &state)
{
    const auto cli = cliProgram();
    const auto hmsa = findProgram("hmsa");
    if (!cli || !hmsa)
        return state.SkipWithError("floppywright-cli is not built or hmsa is not installed");
    TempFolder work;
    const std::string st = work / "disk.st";
    writeSampleDisk(st);
    const fs::path there = work / "there";
    const fs::path back = work / "back";
    const Side ours{
        [] {},
        [&] {
            return run({*cli, "convert", st, work / "disk.msa", "--force"}) == 0 &&
                   run({*cli, "convert", work / "disk.msa", work / "back.st", "--force"}) == 0;
        }};
    const Side peer{
        [&] {
            emptyFolder(there);
            emptyFolder(back);
            fs::copy_file(st, there / "disk.st");
        },
        [&] {
            run({*hmsa, there / "disk.st"});
            // Moved, as a user would, so that the way back does not meet disk.st.
            fs::rename(there / "disk.msa", back / "disk.msa");
            const bool msa = synced({back / "disk.msa", back});
            run({*hmsa, back / "disk.msa"});
            return msa && fs::exists(back / "disk.st") && synced({back / "disk.st", back});
        }};
    comparePairs(state, ours, peer);
}
BENCHMARK(BM_Pair_ConvertRoundTrip)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 100 small files onto a fresh 720 KB disk in one call, against mcopy.
void BM_Pair_Put100Files(benchmark::State &state)
{
    const auto cli = cliProgram();
    const auto mcopy = findProgram("mcopy");
    if (!cli || !mcopy)
        return state.SkipWithError("floppywright-cli is not built or mcopy is not installed");
    TempFolder work;
    const fs::path blank = work / "blank.st";
    const fs::path disk = work / "disk.st";
    formattedImage(DiskFormat::ds_dd_9)->save(blank);
    const auto files = smallFiles(work / "files");
    std::vector<std::string> ourArgs = {*cli, "put", disk};
    ourArgs.insert(ourArgs.end(), files.begin(), files.end());
    std::vector<std::string> peerArgs = {*mcopy, "-i", disk};
    peerArgs.insert(peerArgs.end(), files.begin(), files.end());
    peerArgs.push_back("::/");
    const auto fresh = [&] { fs::copy_file(blank, disk, fs::copy_options::overwrite_existing); };
    comparePairs(state, {fresh, [&] { return run(ourArgs) == 0; }},
                 {fresh, [&] {
                      return run(peerArgs, {"MTOOLS_SKIP_CHECK=1", "MTOOLS_NO_VFAT=1"}) == 0 &&
                             synced({disk, work.path()});
                  }});
}
BENCHMARK(BM_Pair_Put100Files)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// A disk made from a folder of 700 KB (20 files of 35 KB, and an AUTO folder), against
// mformat and one mcopy of the folder's items, as emulator scripts do.
void BM_Pair_NewFromFolder(benchmark::State &state)
{
    const auto cli = cliProgram();
    const auto mformat = findProgram("mformat");
    const auto mcopy = findProgram("mcopy");
    if (!cli || !mformat || !mcopy)
        return state.SkipWithError("floppywright-cli is not built or mtools are not installed");
    TempFolder work;
    const fs::path folder = work / "folder";
    std::vector<std::string> items;
    for (int i = 0; i < 20; ++i) {
        const fs::path file = folder / ("PART" + std::to_string(i) + ".DAT");
        writeFileBytes(file, patternBytes(35 * 1024, unsigned(i)));
        items.push_back(file);
    }
    writeFileBytes(folder / "AUTO" / "START.PRG", patternBytes(100, 99));
    items.push_back(folder / "AUTO");
    const fs::path disk = work / "disk.st";
    std::vector<std::string> copyArgs = {*mcopy, "-s", "-i", disk};
    copyArgs.insert(copyArgs.end(), items.begin(), items.end());
    copyArgs.push_back("::/");
    const std::vector<std::string> environment = {"MTOOLS_SKIP_CHECK=1", "MTOOLS_NO_VFAT=1"};
    const auto removed = [&] { fs::remove(disk); };
    comparePairs(state,
                 {removed,
                  [&] {
                      return run({*cli, "new", disk, "--from", folder}) == 0;
                  }},
                 {removed, [&] {
                      return run({*mformat, "-i", disk, "-C", "-f", "720", "-v", "FOLDER", "::"},
                                 environment) == 0 &&
                             run(copyArgs, environment) == 0 && synced({disk, work.path()});
                  }});
}
BENCHMARK(BM_Pair_NewFromFolder)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// 200 images of 360 KB to .msa: one call of ours against a shell loop of hmsa.
void BM_Pair_BatchConvert200(benchmark::State &state)
{
    const auto cli = cliProgram();
    const auto hmsa = findProgram("hmsa");
    if (!cli || !hmsa)
        return state.SkipWithError("floppywright-cli is not built or hmsa is not installed");
    TempFolder work;
    const fs::path sources = emptyFolder(work / "sources");
    const fs::path peerFolder = work / "peer";
    std::vector<std::string> ourArgs = {*cli, "convert"};
    for (int i = 0; i < 200; ++i) {
        auto image = formattedImage(DiskFormat::ss_dd_9, "BATCH");
        GEMDOSFilesystem(image).writeFile("DATA.BIN", patternBytes(20000, unsigned(i)), 0);
        const fs::path file = sources / ("disk" + std::to_string(i) + ".st");
        image->save(file);
        ourArgs.push_back(file);
    }
    const fs::path out = work / "out";
    ourArgs.insert(ourArgs.end(), {"--to", out, "--format", "msa", "--force", "-q"});
    const std::string loop = "for f in \"$1\"/*.st; do \"$0\" \"$f\" >/dev/null; done; "
                             "sync \"$1\"/*.msa \"$1\"";
    comparePairs(state, {[&] { emptyFolder(out); }, [&] { return run(ourArgs) == 0; }},
                 {[&] {
                      fs::remove_all(peerFolder);
                      fs::copy(sources, peerFolder);
                  },
                  [&] {
                      return run({"sh", "-c", loop, *hmsa, peerFolder}) == 0;
                  }});
}
BENCHMARK(BM_Pair_BatchConvert200)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
