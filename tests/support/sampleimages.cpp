/*
 * Builds test disk contents of three kinds: seeded pseudo-random byte runs, a raw floppy laid out
 * byte by byte, and mounted images filled through GEMDOSFilesystem. The raw layout in
 * sampleDiskContent uses fixed values rather than reading them back from its boot sector, so its
 * FAT, root and data offsets all assume 512-byte sectors. makeSampleImage formats or builds a
 * volume from a recipe, adds a nested tree with addTree, then clears the modified flag.
 */
#include "sampleimages.h"

#include "gemdos/gemdosfilesystem.h"
#include "harddiskfiles.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Writes F<level>_<i>.DAT files plus an empty EMPTY.TXT into the current folder, then creates
// SUB<level> there and moves into it, so the deepest SUB folder stays empty. With files=4 and
// depth=3 that is 15 files spread over the root, SUB0 and SUB1, plus an empty SUB2; depth 0 adds
// nothing.
void addTree(GEMDOSFilesystem &fs, int files, int depth)
{
    std::uint16_t dir = 0;
    for (int level = 0; level < depth; ++level) {
        for (int i = 0; i < files; ++i)
            fs.writeFile("F" + std::to_string(level) + "_" + std::to_string(i) + ".DAT",
                         patternBytes(std::size_t(i) * 700 + 1, unsigned(i)), dir);
        fs.writeFile("EMPTY.TXT", {}, dir);
        dir = fs.createDirectory("SUB" + std::to_string(level), dir).startCluster;
    }
}

} // namespace

Bytes patternBytes(std::size_t size, unsigned seed)
{
    Bytes data(size);
    // Mixing the seed and adding 1 keeps a zero seed from starting at state 0; each byte is bits
    // 16 to 23 of the next LCG state.
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto &byte : data) {
        state = state * 1103515245u + 12345u;
        byte = std::uint8_t(state >> 16);
    }
    return data;
}

Bytes sampleDiskContent(const DiskGeometry &g, std::uint64_t seed)
{
    Bytes disk(std::size_t(g.totalBytes()), 0xE5);
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
    // A 64-bit xorshift step; the +1 above keeps seed 0 from giving state 0, where xorshift would
    // stay forever.
    auto random = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };

    std::fill(disk.begin(), disk.begin() + 512, 0);
    disk[0] = 0x60;
    disk[1] = 0x38;
    std::copy_n("Loader", 6, disk.begin() + 2);
    for (int i = 8; i < 11; ++i)
        disk[std::size_t(i)] = std::uint8_t(random());
    // The parameter block: 2 sectors per cluster, 1 reserved sector, 2 FATs, 112 root entries and
    // 5 sectors per FAT, with the total sector count cut to 16 bits.
    writeUInt16LE(disk, std::uint16_t(g.bytesPerSector), 11);
    disk[13] = 2;
    writeUInt16LE(disk, 1, 14);
    disk[16] = 2;
    writeUInt16LE(disk, 112, 17);
    writeUInt16LE(disk, std::uint16_t(g.totalSectors()), 19);
    disk[21] = 0xF9;
    writeUInt16LE(disk, 5, 22);
    writeUInt16LE(disk, std::uint16_t(g.sectorsPerTrack), 24);
    writeUInt16LE(disk, std::uint16_t(g.sides), 26);

    // With those values the boot sector is sector 0, the FATs are sectors 1 to 5 and 6 to 10, and
    // the root is sectors 11 to 17 (112 × 32 = 3584 bytes). Data starts at sector 18, in 1024-byte
    // clusters.
    const std::size_t fatBytes = 5 * 512;
    const std::size_t dataStart = 18 * 512;
    const std::size_t dataBytes = disk.size() - dataStart;
    // Both FAT copies: chains over the used half, zero after.
    for (std::size_t copy = 0; copy < 2; ++copy) {
        const std::size_t fat = 512 + copy * fatBytes;
        std::fill_n(disk.begin() + std::ptrdiff_t(fat), fatBytes, 0);
        // Only half the data clusters get chains; a 737,280-byte disk, for example, has 728,064
        // data bytes, 711 clusters and 355 used.
        const std::size_t usedClusters = dataBytes / 1024 / 2;
        for (std::size_t c = 2; c + 1 < usedClusters && c * 3 / 2 + 1 < fatBytes; ++c) {
            // Each cluster points to the next, and multiples of 37 end a chain with 0xFFF; the
            // root entries below start file i at 2 + 37i.
            const std::uint16_t next = c % 37 == 0 ? 0xFFF : std::uint16_t(c + 1);
            // 12-bit entries pack two into three bytes at offset c*3/2. An even cluster takes byte
            // 0 and the low nibble of byte 1; an odd one takes the high nibble of byte 0 and all
            // of byte 1. Cluster 3, for example, starts in the high nibble at offset 4.
            std::uint8_t *entry = &disk[fat + c * 3 / 2];
            if (c % 2 == 0) {
                entry[0] = next & 0xFF;
                entry[1] = std::uint8_t((entry[1] & 0xF0) | (next >> 8));
            } else {
                entry[0] = std::uint8_t((entry[0] & 0x0F) | ((next & 0x0F) << 4));
                entry[1] = std::uint8_t(next >> 4);
            }
        }
    }
    // Root directory: a handful of entries, zero after.
    const std::size_t root = 512 + 2 * fatBytes;
    std::fill_n(disk.begin() + std::ptrdiff_t(root), 7 * 512, 0);
    // 24 entries, FILE00  PRG to FILE23  PRG, each with a random time at offset 22, its start
    // cluster at 26 and a size below 60000 at 28.
    for (std::size_t i = 0; i < 24; ++i) {
        std::uint8_t *entry = &disk[root + i * 32];
        std::copy_n("FILE    PRG", 11, entry);
        entry[4] = std::uint8_t('0' + i / 10);
        entry[5] = std::uint8_t('0' + i % 10);
        entry[11] = 0x20;
        writeUInt16LE(disk, std::uint16_t(random()), root + i * 32 + 22);
        writeUInt16LE(disk, std::uint16_t(2 + i * 37), root + i * 32 + 26);
        writeUInt32LE(disk, std::uint32_t(random() % 60000), root + i * 32 + 28);
    }

    // The used half of the data area: text, code, random data and zero blocks in turn.
    constexpr std::string_view kWords[] = {"the ", "disk ",   "ATARI ",   "sector ", "of ",
                                           "and ", "GEMDOS ", "file\r\n", "  ",      "track "};
    std::size_t at = dataStart;
    const std::size_t usedEnd = dataStart + dataBytes / 2;
    for (std::size_t block = 0; at < usedEnd; ++block) {
        // Blocks are 4096 to 12287 bytes long, cut at usedEnd, and cycle through text, code-like,
        // random and zero data in that order.
        const std::size_t end = std::min(usedEnd, at + 4096 + random() % 8192);
        switch (block % 4) {
        case 0:
            while (at < end) {
                const std::string_view word = kWords[random() % std::size(kWords)];
                for (std::size_t i = 0; i < word.size() && at < end; ++i)
                    disk[at++] = std::uint8_t(word[i]);
            }
            break;
        case 1:
            // Two bytes per step; an odd leftover byte becomes the first byte of the next block.
            for (; at + 1 < end; at += 2) {
                const std::uint64_t r = random();
                disk[at] = r % 3 == 0 ? 0x4E : r % 3 == 1 ? 0x20 : std::uint8_t(r >> 8);
                disk[at + 1] = r % 5 == 0 ? 0x00 : std::uint8_t(r >> 16);
            }
            break;
        case 2:
            for (; at < end; ++at)
                disk[at] = std::uint8_t(random() >> 24);
            break;
        default:
            for (; at < end; ++at)
                disk[at] = 0;
        }
    }
    return disk;
}

std::shared_ptr<STDiskImage> formattedImage(DiskFormat format, std::string_view label)
{
    auto image = std::make_shared<STDiskImage>(geometry(format));
    GEMDOSFilesystem::format(image, format, label);
    return image;
}

std::shared_ptr<STDiskImage> formattedImage(const DiskGeometry &geometry, std::string_view label)
{
    auto image = std::make_shared<STDiskImage>(geometry);
    GEMDOSFilesystem::format(image, geometry, label);
    return image;
}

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
        {kSampleFAT16Geometry, std::nullopt, 30, 3},
    };
    // The modulo wraps the variant, so 7 picks the second recipe.
    const Recipe &r = recipes[variant % kSampleImageCount];
    std::shared_ptr<STDiskImage> image;
    // The FAT16 recipe gets a blank raw volume tagged as an AHD partition instead of a formatted
    // floppy; only preset floppies carry the label FUZZ.
    if (r.geometry == kSampleFAT16Geometry)
        image = std::make_shared<STDiskImage>(
            r.geometry, blankFAT16Volume({std::uint32_t(r.geometry.totalSectors()), 512, 1, 256}),
            STDiskImage::Origin::ahdPartition);
    else
        image = r.preset ? formattedImage(*r.preset, "FUZZ") : formattedImage(r.geometry);
    GEMDOSFilesystem fs(image);
    addTree(fs, r.files, r.depth);
    // addTree wrote through fs, so the flag is cleared to hand out the sample as unmodified.
    image->setModified(false);
    return image;
}
