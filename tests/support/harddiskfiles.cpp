/*
 * Builds disk images in memory or in a file for tests. blankFAT16Volume lays out a boot sector,
 * two FATs and a root directory from a FAT16Layout. putAHDIEntry, putDOSEntry and putAt write
 * partition entries and data at 512-byte sector positions, growing the byte buffer as they go.
 * writeSparseDisk writes such pieces at their sectors of a file of a given size.
 */
#include "harddiskfiles.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace {

constexpr std::size_t kRootSectorSize = 512;

void writeUInt32BE(Bytes &data, std::uint32_t value, std::size_t offset)
{
    // Most significant byte first: 0x12345678 becomes 12 34 56 78.
    for (int i = 0; i < 4; ++i)
        data[offset + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

void growTo(Bytes &file, std::size_t size)
{
    if (file.size() < size)
        file.resize(size, 0);
}

} // namespace

Bytes blankFAT16Volume(const FAT16Layout &l, std::string_view label)
{
    // Rounded up to whole sectors: 256 entries of 32 bytes in 512-byte sectors take 16.
    const std::uint32_t rootSectors =
        (l.rootEntries * 32u + l.bytesPerSector - 1) / l.bytesPerSector;
    // The smallest FAT that has an entry for every cluster beside it.
    std::uint32_t perFAT = 1;
    // With the default layout, 63 sectors per FAT leave 16312 clusters, which need 32628 bytes,
    // but 63 sectors hold only 32256. At 64, 16311 clusters need 32626 bytes, within 32768, so
    // perFAT is 64. Each step shrinks the data area, so the search ends.
    while (true) {
        const std::uint32_t clusters =
            (l.sectors - 1 - 2 * perFAT - rootSectors) / l.sectorsPerCluster;
        if ((clusters + 2) * 2 <= perFAT * l.bytesPerSector)
            break;
        ++perFAT;
    }
    Bytes volume(std::size_t(l.sectors) * l.bytesPerSector, 0);
    volume[0] = 0xE9;
    std::copy_n("FWTEST  ", 8, volume.begin() + 3);
    writeUInt16LE(volume, l.bytesPerSector, 11);
    volume[13] = l.sectorsPerCluster;
    // One reserved sector, two FATs, media 0xF8, 32 sectors per track and 2 heads.
    writeUInt16LE(volume, 1, 14);
    volume[16] = 2;
    writeUInt16LE(volume, l.rootEntries, 17);
    // The 16-bit total at offset 19 is written when it fits; otherwise it stays zero and the
    // 32-bit total at offset 32 holds the count.
    if (l.sectors <= 0xFFFF)
        writeUInt16LE(volume, std::uint16_t(l.sectors), 19);
    else
        writeUInt32LE(volume, l.sectors, 32);
    volume[21] = 0xF8;
    writeUInt16LE(volume, std::uint16_t(perFAT), 22);
    writeUInt16LE(volume, 32, 24);
    writeUInt16LE(volume, 2, 26);
    volume[510] = 0x55;
    volume[511] = 0xAA;
    for (std::uint32_t copy = 0; copy < 2; ++copy) {
        // Each FAT copy follows the single reserved sector: copy 0 at sector 1, copy 1 at 1 +
        // perFAT.
        const std::size_t fat = (1 + copy * perFAT) * std::size_t(l.bytesPerSector);
        volume[fat] = 0xF8;
        // Entry 0 holds the media byte padded with 0xFF, and entry 1 is all ones.
        volume[fat + 1] = volume[fat + 2] = volume[fat + 3] = 0xFF;
    }
    if (!label.empty()) {
        // The root directory follows both FATs; the label is padded with spaces or cut to 11
        // characters and marked with attribute 0x08.
        const std::size_t root = (1 + 2 * perFAT) * std::size_t(l.bytesPerSector);
        std::fill_n(volume.begin() + std::ptrdiff_t(root), 11, ' ');
        std::copy_n(label.begin(), std::min<std::size_t>(label.size(), 11),
                    volume.begin() + std::ptrdiff_t(root));
        volume[root + 11] = 0x08;
    }
    return volume;
}

void putAHDIEntry(Bytes &file, std::uint64_t rootSector, int slot, const AHDIEntry &entry)
{
    // Slots are 12 bytes apart: slot 2 of root sector 0 sits at 0x1DE. The id is cut or
    // zero-padded to three bytes.
    const std::size_t at = rootSector * kRootSectorSize + 0x1C6 + std::size_t(slot) * 12;
    // Grows the file, zero-filled, to the end of that root sector.
    growTo(file, (rootSector + 1) * kRootSectorSize);
    file[at] = entry.flag;
    for (std::size_t i = 0; i < 3; ++i)
        file[at + 1 + i] = i < entry.id.size() ? std::uint8_t(entry.id[i]) : 0;
    writeUInt32BE(file, entry.start, at + 4);
    writeUInt32BE(file, entry.size, at + 8);
}

void putDOSEntry(Bytes &file, int slot, std::uint8_t type, std::uint32_t start,
                 std::uint32_t count)
{
    growTo(file, kRootSectorSize);
    // Slot 1 sits at 0x1CE: type at +4, start and count little-endian at +8 and +12; the entry's
    // other bytes are left as they are.
    const std::size_t at = 0x1BE + std::size_t(slot) * 16;
    file[at + 4] = type;
    writeUInt32LE(file, start, at + 8);
    writeUInt32LE(file, count, at + 12);
    file[510] = 0x55;
    file[511] = 0xAA;
}

void putAt(Bytes &file, std::uint64_t sector, ByteView bytes)
{
    const std::size_t at = sector * kRootSectorSize;
    // For example, 10 bytes at sector 3 grow the file to at least 1546 bytes.
    growTo(file, at + bytes.size());
    std::copy(bytes.begin(), bytes.end(), file.begin() + std::ptrdiff_t(at));
}

void writeSparseDisk(const std::filesystem::path &file, std::uint64_t size,
                     const std::vector<DiskPiece> &pieces)
{
    {
        // The enclosing scope closes the stream, flushing it, before the file's length is set.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (const DiskPiece &piece : pieces) {
            // Seeking past the end and writing leaves the gap unwritten, a hole on file systems
            // that keep them.
            out.seekp(std::streamoff(piece.sector * kRootSectorSize));
            out.write(reinterpret_cast<const char *>(piece.bytes.data()),
                      std::streamsize(piece.bytes.size()));
        }
        if (!out)
            throw std::runtime_error("cannot write " + file.string());
    }
    // Extends or cuts the file to exactly size bytes.
    std::filesystem::resize_file(file, size);
}
