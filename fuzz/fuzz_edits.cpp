// Applies a sequence of edits chosen by the fuzzer's bytes to a clean volume and checks it
// after each one: an edit, whether it succeeds or is refused, must never leave damage behind.
#include "fuzzinput.h"
#include "gemdos/gemdosfilesystem.h"
#include "gemdos/gemdostree.h"
#include "gemdos/volumecheck.h"
#include "image/stdiskimage.h"
#include "support/sampleimages.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

struct Tree
{
    std::vector<std::uint16_t> directories{0};
    std::vector<GEMDOSEntry> entries;
    std::vector<std::uint16_t> entryDirectories; // the directory holding each entry
};

void collect(const GEMDOSFilesystem &fs, std::uint16_t cluster, Tree &tree)
{
    for (const GEMDOSEntry &entry : fs.list(cluster)) {
        tree.entries.push_back(entry);
        tree.entryDirectories.push_back(cluster);
        if (entry.isDirectory() && entry.startCluster >= 2) {
            tree.directories.push_back(entry.startCluster);
            collect(fs, entry.startCluster, tree);
        }
    }
}

Bytes content(FuzzInput &in)
{
    Bytes data(in.word() % 6000);
    const std::uint8_t fill = in.byte();
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(fill + i * 7);
    return data;
}

void applyOne(GEMDOSFilesystem &fs, FuzzInput &in)
{
    Tree tree;
    collect(fs, 0, tree);
    const std::uint8_t op = in.byte() % 6;
    const std::uint16_t dir = tree.directories[in.byte() % tree.directories.size()];
    const std::size_t pick = tree.entries.empty() ? 0 : in.byte() % tree.entries.size();
    const GEMDOSEntry *entry = tree.entries.empty() ? nullptr : &tree.entries[pick];
    switch (op) {
    case 0:
        fs.writeFile(in.text(14), content(in), dir);
        break;
    case 1:
        fs.createDirectory(in.text(14), dir);
        break;
    case 2:
        if (entry)
            gemdostree::deleteTree(fs, *entry);
        break;
    case 3:
        if (entry)
            fs.rename(*entry, in.text(14), tree.entryDirectories[pick]);
        break;
    case 4:
        if (entry)
            gemdostree::moveEntry(fs, *entry, dir);
        break;
    default:
        if (entry && !entry->isDirectory())
            (void)fs.readFile(*entry);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static std::shared_ptr<DiskImage> samples[kSampleImageCount];
    FuzzInput in(data, size);
    const int variant = in.byte() % kSampleImageCount;
    if (!samples[variant])
        samples[variant] = makeSampleImage(variant);
    // Edit a copy so that every run starts from the same clean volume.
    auto image =
        std::make_shared<STDiskImage>(samples[variant]->geometry(), samples[variant]->rawData());
    GEMDOSFilesystem fs(image);
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        try {
            applyOne(fs, in);
        } catch (const std::exception &) {
            // Refusals are fine; damage is not, and the check below looks for it.
        }
        const auto problems = checkVolume(*image);
        if (!problems.empty()) {
            for (const auto &problem : problems)
                std::fprintf(stderr, "after step %d: %s\n", step, problem.text().c_str());
            std::abort();
        }
    }
    return 0;
}
