/*
 * Bounds-checked little- and big-endian readers and writers over byte spans, each calling
 * requireRange before touching the data and aborting through programError on a miss. Two more
 * helpers copy a slice out or turn a padded Latin-1 field into UTF-8.
 */
#include "base/bytes.h"

#include <cstdio>
#include <cstdlib>

void programError(const char *what)
{
    // Prints to stderr, then aborts without throwing, so no caller can catch the error and go on
    // past a broken invariant.
    std::fprintf(stderr, "floppywright: internal error: %s\n", what);
    std::abort();
}

namespace {

void requireRange(ByteView data, std::size_t offset, std::size_t count)
{
    // offset is compared with the size first, so size - offset cannot wrap and offset + count is
    // never formed; size 10, offset 8, count 4 gives 4 > 2 and stops.
    if (offset > data.size() || count > data.size() - offset)
        programError("byte access outside the buffer");
}

} // namespace

std::uint8_t readUInt8(ByteView data, std::size_t offset)
{
    requireRange(data, offset, 1);
    return data[offset];
}

std::uint16_t readUInt16LE(ByteView data, std::size_t offset)
{
    requireRange(data, offset, 2);
    // The bytes promote to int before the shift, so the high byte keeps its bits: 0x34 0x12 give
    // 0x1234.
    return static_cast<std::uint16_t>(data[offset] | data[offset + 1] << 8);
}

std::uint16_t readUInt16BE(ByteView data, std::size_t offset)
{
    requireRange(data, offset, 2);
    return static_cast<std::uint16_t>(data[offset] << 8 | data[offset + 1]);
}

std::uint32_t readUInt32LE(ByteView data, std::size_t offset)
{
    requireRange(data, offset, 4);
    // Each byte is cast to uint32 before shifting, since a byte of 0x80 or more shifted by 24 as a
    // signed int would overflow.
    return std::uint32_t(data[offset]) | std::uint32_t(data[offset + 1]) << 8 |
           std::uint32_t(data[offset + 2]) << 16 | std::uint32_t(data[offset + 3]) << 24;
}

std::uint32_t readUInt32BE(ByteView data, std::size_t offset)
{
    requireRange(data, offset, 4);
    return std::uint32_t(data[offset]) << 24 | std::uint32_t(data[offset + 1]) << 16 |
           std::uint32_t(data[offset + 2]) << 8 | std::uint32_t(data[offset + 3]);
}

void writeUInt16LE(std::span<std::uint8_t> data, std::uint16_t value, std::size_t offset)
{
    requireRange(data, offset, 2);
    data[offset] = value & 0xFF;
    data[offset + 1] = value >> 8;
}

void writeUInt16BE(std::span<std::uint8_t> data, std::uint16_t value, std::size_t offset)
{
    requireRange(data, offset, 2);
    data[offset] = value >> 8;
    data[offset + 1] = value & 0xFF;
}

void writeUInt32LE(std::span<std::uint8_t> data, std::uint32_t value, std::size_t offset)
{
    requireRange(data, offset, 4);
    for (int i = 0; i < 4; ++i)
        data[offset + i] = (value >> (8 * i)) & 0xFF;
}

std::string readASCIIString(ByteView data, std::size_t offset, std::size_t length)
{
    requireRange(data, offset, length);
    auto field = data.subspan(offset, length);
    auto isPadding = [](std::uint8_t b) { return b == 0x20 || b == 0x00; };
    std::size_t begin = 0;
    std::size_t end = field.size();
    // An all-padding field leaves begin equal to end and yields an empty string.
    while (begin < end && isPadding(field[begin]))
        ++begin;
    while (end > begin && isPadding(field[end - 1]))
        --end;
    std::string text;
    for (std::size_t i = begin; i < end; ++i) {
        std::uint8_t b = field[i];
        // Latin-1 codes equal their Unicode code points; 0x80–0xFF take two UTF-8 bytes, so 0xE9
        // becomes 0xC3 0xA9.
        if (b < 0x80) {
            text += char(b);
        } else {
            text += char(0xC0 | b >> 6);
            text += char(0x80 | (b & 0x3F));
        }
    }
    return text;
}

Bytes readBytes(ByteView data, std::size_t offset, std::size_t count)
{
    requireRange(data, offset, count);
    auto slice = data.subspan(offset, count);
    return Bytes(slice.begin(), slice.end());
}
