/*
 * Builds the small volumes the fuzzers start from. Each recipe gives a geometry and an optional
 * preset; a fresh image is formatted from them and then filled with a tree of files and nested
 * folders. All file data comes from a seeded generator, so each variant is byte-for-byte the same
 * on every call.
 */
#include "sampleimages.h"

#include "gemdos/gemdosfilesystem.h"
#include "image/stdiskimage.h"

#include <string>

namespace {

// Linear congruential sequence. Each byte is bits 16-23 of the state, which vary more than its low
// bits, and the seed is multiplied first so that neighbouring seeds start far apart.
Bytes pattern(std::size_t size, std::uint8_t seed)
{
    Bytes data(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto &b : data) {
        x = x * 1103515245u + 12345u;
        b = std::uint8_t(x >> 16);
    }
    return data;
}

void addTree(GEMDOSFilesystem &fs, int files, int depth)
{
    std::uint16_t dir = 0;
    // Each level writes files of 1, 701, 1401, ... bytes plus an empty file, then steps into a new
    // SUBn folder; the folder made on the last level stays empty.
    for (int level = 0; level < depth; ++level) {
        for (int i = 0; i < files; ++i)
            fs.writeFile("F" + std::to_string(level) + "_" + std::to_string(i) + ".DAT",
                         pattern(std::size_t(i) * 700 + 1, std::uint8_t(i)), dir);
        fs.writeFile("EMPTY.TXT", {}, dir);
        dir = fs.createDirectory("SUB" + std::to_string(level), dir).startCluster;
    }
}

} // namespace

std::shared_ptr<DiskImage> makeSampleImage(int variant)
{
    struct Recipe
    {
        DiskGeometry geometry;
        std::optional<DiskFormat> preset;
        int files;
        int depth;
    };
    static const Recipe recipes[kSampleImageCount] = {
        {geometry(DiskFormat::ds_dd_9), DiskFormat::ds_dd_9, 0, 0},
        {geometry(DiskFormat::ds_dd_9), DiskFormat::ds_dd_9, 4, 3},
        {geometry(DiskFormat::ss_dd_9), DiskFormat::ss_dd_9, 12, 2},
        {geometry(DiskFormat::ds_hd_18), DiskFormat::ds_hd_18, 40, 2},
        {{82, 2, 10, 512}, std::nullopt, 3, 4},
    };
    // The variant is reduced modulo the count, so any non-negative value picks a recipe.
    const Recipe &r = recipes[variant % kSampleImageCount];
    auto image = std::make_shared<STDiskImage>(r.geometry);
    // Without a preset, the volume is formatted from the bare geometry with an empty label.
    auto fs = r.preset ? GEMDOSFilesystem::format(image, *r.preset, "FUZZ")
                       : GEMDOSFilesystem::format(image, r.geometry, "");
    addTree(*fs, r.files, r.depth);
    // Clears the modified state left by formatting and writing, so the sample starts out
    // unmodified.
    image->setModified(false);
    return image;
}
