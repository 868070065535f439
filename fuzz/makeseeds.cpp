// Writes a seed corpus for every fuzz target from images our own code makes.
#include "host/hostfilesystem.h"
#include "image/gzipcodec.h"
#include "image/msadiskimage.h"
#include "support/harddiskfiles.h"
#include "support/sampleimages.h"
#include "support/testarchives.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

// Larger volumes make the mount fuzzer too slow to explore; the small ones hold every structure.
constexpr std::size_t kMountSeedLimit = 262144;

namespace {

void put(const fs::path &folder, const std::string &name, const Bytes &data)
{
    fs::create_directories(folder);
    host::writeFile(folder / name, data);
}

Bytes dimFile(const DiskImage &image)
{
    const DiskGeometry &g = image.geometry();
    Bytes file(32, 0);
    file[0] = file[1] = 0x42;
    file[6] = std::uint8_t(g.sides - 1);
    file[8] = std::uint8_t(g.sectorsPerTrack);
    file[12] = std::uint8_t(g.tracks - 1);
    const Bytes raw = image.rawData();
    file.insert(file.end(), raw.begin(), raw.end());
    return file;
}

Bytes ahdFile(const DiskImage &image)
{
    Bytes file(512, 0);
    const auto sectors = std::uint32_t(image.geometry().totalBytes() / 512);
    file[455] = 'G', file[456] = 'E', file[457] = 'M';
    file[461] = 1; // partition starts at sector 1
    for (int i = 0; i < 4; ++i)
        file[462 + i] = std::uint8_t(sectors >> (8 * (3 - i)));
    const Bytes raw = image.rawData();
    file.insert(file.end(), raw.begin(), raw.end());
    return file;
}

Bytes msaFile(const DiskImage &image)
{
    auto msa = std::make_unique<MSADiskImage>(image.geometry());
    msa->writeAll(image.rawData());
    return msa->serialise();
}

// The fuzzer pads short inputs with zeros, so the tail of zeros need not be in the seed.
Bytes withoutTrailingZeros(Bytes data)
{
    while (!data.empty() && data.back() == 0)
        data.pop_back();
    return data;
}

// The archive target's inputs: a byte choosing .st.gz, .msa.gz, .zip or .lzh, then the file.
void putArchives(const fs::path &folder, const DiskImage &image)
{
    const Bytes st = image.rawData();
    const Bytes msa = msaFile(image);
    const auto seed = [&](std::uint8_t kind, const std::string &name, const Bytes &file) {
        Bytes input{kind};
        input.insert(input.end(), file.begin(), file.end());
        put(folder, name, input);
    };
    seed(0, "st.gz", gzipcodec::pack(st));
    seed(1, "msa.gz", gzipcodec::pack(msa));
    seed(2, "one.zip", zipArchive({{"A.ST", st}, {"notes.txt", {'n'}}}));
    seed(2, "two.zip", zipArchive({{"A.ST", st}, {"../B.MSA", msa}}));
    seed(3, "one.lzh", lzhArchive({{"A.MSA", msa}}));
}

// Tiny containers keep the loaders' fuzzers fast; the full disks above cover real content.
void putTinyContainers(const fs::path &out)
{
    auto tiny = std::make_unique<MSADiskImage>(DiskGeometry{2, 2, 1, 512});
    const Bytes sector(512, 0x41);
    tiny->writeSector(1, sector);
    put(out / "msa", "tiny", tiny->serialise());
    put(out / "dim", "tiny", dimFile(*tiny));
    put(out / "ahd", "tiny", ahdFile(*tiny));
    putArchives(out / "archive", *tiny);
}

// Hard-disk images of tiny labelled volumes: an Atari root sector with an extended chain, and
// a DOS table.
void putPartitionTables(const fs::path &out)
{
    const Bytes volume = blankFAT16Volume({40, 512, 1, 16}, "TINY");
    Bytes atari;
    putAHDIEntry(atari, 0, 0, {"GEM", 1, 40});
    putAHDIEntry(atari, 0, 1, {"XGM", 41, 100});
    putAHDIEntry(atari, 0, 2, {"RAW", 141, 2});
    putAHDIEntry(atari, 41, 0, {"BGM", 1, 40});
    putAHDIEntry(atari, 41, 1, {"XGM", 41, 59});
    putAHDIEntry(atari, 82, 0, {"GEM", 1, 8});
    putAt(atari, 1, volume);
    putAt(atari, 42, volume);
    putAt(atari, 142, Bytes(512, 0));
    Bytes dos;
    putDOSEntry(dos, 0, 0x06, 1, 40);
    putDOSEntry(dos, 1, 0x83, 41, 2);
    putAt(dos, 1, volume);
    putAt(dos, 42, Bytes(512, 0));
    for (const char *target : {"ahd", "partitions"}) {
        put(out / target, "atari", atari);
        put(out / target, "dos", dos);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    // The geometry of each sample in fuzzVolume's list; the top bit marks a partition.
    const std::uint8_t mountSelector[kSampleImageCount] = {1, 1, 0, 3, 4, 0x80 | 7};
    for (int v = 0; v < kSampleImageCount; ++v) {
        const auto image = makeSampleImage(v);
        const std::string name = "sample" + std::to_string(v);
        const Bytes raw = image->rawData();
        // The partition reaches the containers' fuzzers through the partition tables below.
        if (!image->isHardDiskPartition()) {
            put(out / "st", name, raw);
            put(out / "msa", name, msaFile(*image));
            put(out / "dim", name, dimFile(*image));
            put(out / "ahd", name, ahdFile(*image));
        }
        Bytes mount{mountSelector[v]};
        mount.insert(mount.end(), raw.begin(), raw.end());
        mount = withoutTrailingZeros(std::move(mount));
        if (mount.size() <= kMountSeedLimit) {
            put(out / "mount", name, mount);
            put(out / "check", name, mount);
        }
        // Variant, then a short made-up edit script; the fuzzer grows real ones from it.
        put(out / "edits", name, {std::uint8_t(v), 0, 5, 'A', 'B', 'C', 'D', 'E', 1, 2, 'X', 'Y'});
    }
    putTinyContainers(out);
    putPartitionTables(out);
    return 0;
}
