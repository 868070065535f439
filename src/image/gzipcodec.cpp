/*
 * Wraps zlib in gzip mode to unpack and pack whole container files. unpack feeds the input and a
 * growing output buffer to one Inflater, in slices of at most kMaxChunk. It resets the Inflater
 * between gzip members and refuses damaged, truncated or over-limit data with
 * DiskImageError::invalidFormat. pack sizes its output with deflateBound and finishes in one
 * deflate call.
 */
#include "image/gzipcodec.h"

#include "image/diskimageerror.h"

#include <algorithm>
#include <new>
#include <string>
#include <zlib.h>

namespace gzipcodec {

namespace {

// zlib's window bits for a gzip header and trailer instead of a zlib one.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;

[[noreturn]] void refuse(const std::string &why)
{
    throw DiskImageError::invalidFormat("The gzip data " + why);
}

// Owns a z_stream set up for gzip inflation and ends it on destruction, so every throw out of
// unpack still frees zlib's state. It cannot be copied, since two owners would each end the
// stream.
class Inflater
{
public:
    Inflater()
    {
        if (inflateInit2(&m_stream, kGzipWindowBits) != Z_OK)
            throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&m_stream); }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    z_stream &stream() { return m_stream; }

private:
    z_stream m_stream{};
};

// zlib counts in 32 bits.
constexpr std::size_t kMaxChunk = std::size_t(1) << 30;

// Rounds down: a limit of 1.5 MiB reads as 1 MiB.
std::string mebibytes(std::uint64_t bytes)
{
    return std::to_string(bytes >> 20) + " MiB";
}

bool allZero(ByteView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

} // namespace

Bytes unpack(ByteView packed, std::uint64_t limit)
{
    Inflater inflater;
    z_stream &z = inflater.stream();
    Bytes out;
    std::size_t used = 0;
    std::size_t consumed = 0;
    bool inMember = false;
    for (;;) {
        if (!inMember) {
            // Several members unpack as their concatenation, as gunzip does; zeros after the
            // last one are padding.
            const ByteView rest = packed.subspan(consumed);
            // Only zeros after a first member count as padding. An input that is all zeros from
            // the start goes to inflate as data.
            if (rest.empty() || (consumed > 0 && allZero(rest)))
                break;
            // The reset keeps the gzip window bits, so the next member's header is read afresh.
            if (consumed > 0)
                inflateReset(&z);
            inMember = true;
        }
        if (out.size() == used) {
            // One byte past the limit tells an over-long file from one that fills it exactly.
            if (used > limit)
                refuse("unpacks to more than " + mebibytes(limit));
            // The buffer doubles from 64 KiB but never grows past limit + 1. With a limit of 100
            // 000 the first size is 65 536 and the second 100 001.
            out.resize(std::size_t(
                std::min<std::uint64_t>(limit + 1, std::max<std::size_t>(2 * used, 1 << 16))));
        }
        const auto input = uInt(std::min<std::size_t>(packed.size() - consumed, kMaxChunk));
        z.next_in = const_cast<Bytef *>(packed.data() + consumed);
        z.avail_in = input;
        const auto room = uInt(std::min<std::size_t>(out.size() - used, kMaxChunk));
        z.next_out = out.data() + used;
        z.avail_out = room;
        const int result = inflate(&z, Z_NO_FLUSH);
        // Progress is measured from what inflate left unused, because it may stop with room and
        // input to spare.
        used += room - z.avail_out;
        consumed += input - z.avail_in;
        if (result == Z_STREAM_END)
            inMember = false;
        else if (result == Z_DATA_ERROR)
            refuse(std::string("is damaged") + (z.msg ? std::string(": ") + z.msg : ""));
        else if (result == Z_MEM_ERROR)
            throw std::bad_alloc();
        else if (result != Z_OK && result != Z_BUF_ERROR)
            refuse("cannot be unpacked");
        else if (z.avail_in == 0 && consumed == packed.size() && z.avail_out > 0)
            refuse("is cut short");
    }
    // The last member can fill the buffer to limit + 1 without the loop checking its size again.
    if (used > limit)
        refuse("unpacks to more than " + mebibytes(limit));
    // An empty input leaves the loop at once and never reaches inflate.
    if (consumed == 0)
        refuse("is cut short");
    out.resize(used);
    return out;
}

Bytes pack(ByteView data)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    // deflateBound gives the most that one finished stream of this size can take, gzip wrapping
    // included.
    Bytes out(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef *>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    const std::size_t written = out.size() - z.avail_out;
    // The stream is ended before the result is checked, so zlib's state is freed on the failure
    // path too.
    deflateEnd(&z);
    // The bound covers the whole output, so one call finishes.
    if (result != Z_STREAM_END)
        programError("gzip output exceeded deflateBound");
    out.resize(written);
    return out;
}

} // namespace gzipcodec
