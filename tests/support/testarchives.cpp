/*
 * Builds archives in memory. The zip goes through libarchive's writer into a preallocated buffer,
 * while the lzh is assembled by hand from level-0 headers and stored data. Both keep the members
 * in the given order, and lzhArchive closes with a zero byte.
 */
#include "support/testarchives.h"

#include <archive.h>
#include <archive_entry.h>
#include <stdexcept>

std::vector<std::uint8_t> zipArchive(const std::vector<ArchiveMemberFile> &members)
{
    // The memory writer cannot grow the buffer, so the estimate leaves 256 bytes per member plus
    // 4096 for headers and the central directory; if that is still too small, closing fails and
    // the function throws.
    std::size_t capacity = 4096;
    for (const ArchiveMemberFile &m : members)
        capacity += m.data.size() + m.path.size() + 256;
    std::vector<std::uint8_t> out(capacity);
    std::size_t used = 0;
    archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    // Without this the writer would pad the last block, and used would count the padding.
    archive_write_set_bytes_in_last_block(a, 1);
    if (archive_write_open_memory(a, out.data(), out.size(), &used) != ARCHIVE_OK)
        throw std::runtime_error("cannot start a zip in memory");
    for (const ArchiveMemberFile &m : members) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, m.path.c_str());
        archive_entry_set_perm(entry, 0644);
        if (m.modified)
            archive_entry_set_mtime(entry, m.modified, 0);
        const bool file = m.kind == ArchiveMemberFile::Kind::file;
        if (m.kind == ArchiveMemberFile::Kind::link) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            // A link's target is its data read as text; links and folders get no data written.
            archive_entry_set_symlink(entry, std::string(m.data.begin(), m.data.end()).c_str());
        } else {
            archive_entry_set_filetype(entry, file ? AE_IFREG : AE_IFDIR);
            archive_entry_set_size(entry, file ? la_int64_t(m.data.size()) : 0);
        }
        archive_write_header(a, entry);
        if (file && !m.data.empty())
            archive_write_data(a, m.data.data(), m.data.size());
        archive_entry_free(entry);
    }
    const bool closed = archive_write_close(a) == ARCHIVE_OK;
    archive_write_free(a);
    if (!closed)
        throw std::runtime_error("cannot finish a zip in memory");
    // used holds the bytes actually written, so the spare capacity is cut off.
    out.resize(used);
    return out;
}

namespace {

// The CRC of LHA members: CRC-16 with the reflected polynomial 0xA001.
std::uint16_t lhaCrc(const std::vector<std::uint8_t> &data)
{
    std::uint16_t crc = 0;
    for (const std::uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = std::uint16_t(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

void putLE(std::vector<std::uint8_t> &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

} // namespace

std::vector<std::uint8_t> lzhArchive(const std::vector<ArchiveMemberFile> &members)
{
    std::vector<std::uint8_t> out;
    for (const ArchiveMemberFile &m : members) {
        std::vector<std::uint8_t> header;
        for (const char c : std::string("-lh0-"))
            header.push_back(std::uint8_t(c));
        putLE(header, std::uint32_t(m.data.size()), 4); // packed size
        putLE(header, std::uint32_t(m.data.size()), 4); // original size
        putLE(header, 0x58210000, 4);                   // DOS time and date, 1 Jan 2024
        header.push_back(0x20);                         // attribute: archive
        header.push_back(0);                            // header level
        header.push_back(std::uint8_t(m.path.size()));
        header.insert(header.end(), m.path.begin(), m.path.end());
        putLE(header, lhaCrc(m.data), 2);
        // The checksum is the byte sum, mod 256, of the header after its size and checksum bytes,
        // and the size byte counts that same span.
        std::uint8_t sum = 0;
        for (const std::uint8_t b : header)
            sum = std::uint8_t(sum + b);
        out.push_back(std::uint8_t(header.size()));
        out.push_back(sum);
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), m.data.begin(), m.data.end());
    }
    out.push_back(0); // the end mark
    return out;
}
