/*
 * Encodes and decodes the run-length code of MSA tracks. The encoder repeats two steps. It copies
 * literal bytes up to the next token that nextToken finds, then writes one four-byte marker for
 * the run that runLength measures there. Both helpers scan eight bytes at a time with unaligned
 * 64-bit loads, then fall back to single bytes near the end. The decoder finds each marker with
 * memchr, copies the literals before it and expands the run. Every write is clamped to out's size,
 * and the total is checked at the end.
 */
#include "image/rlecodec.h"

#include "image/diskimageerror.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr std::uint8_t kMarker = 0xE5;
constexpr std::size_t kMaxRun = 65535;
constexpr std::size_t kMinRun = 5;
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t load64(const std::uint8_t *p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

bool hasZeroByte(std::uint64_t word)
{
    // A byte of word is zero exactly when subtracting one from it borrows into its high bit while
    // that bit was clear in word, so the result is nonzero when any byte is zero.
    return ((word - kOnes) & ~word & kHighBits) != 0;
}

bool startsToken(const std::uint8_t *p)
{
    const std::uint8_t b = p[0];
    // A marker byte starts a token even alone. Any other byte needs its next four bytes equal to
    // it, so kMinRun readable bytes are needed unless p[0] is a marker.
    return b == kMarker || (b == p[1] && b == p[2] && b == p[3] && b == p[4]);
}

// The first position from i that holds a marker byte or starts a run of kMinRun equal bytes;
// everything before it is copied as it stands.
std::size_t nextToken(const std::uint8_t *in, std::size_t i, std::size_t n)
{
    const std::uint64_t markers = kMarker * kOnes;
    // Eight positions at a time: a token needs a marker byte or two equal neighbours.
    while (i + 8 + kMinRun <= n) {
        const std::uint64_t word = load64(in + i);
        // XOR with the repeated marker zeroes the bytes that are markers. XOR with the word one
        // byte on zeroes each byte equal to its neighbour. Without either hit, none of the eight
        // positions can start a token.
        if (hasZeroByte(word ^ markers) || hasZeroByte(word ^ load64(in + i + 1))) {
            for (std::size_t end = i + 8; i < end; ++i)
                if (startsToken(in + i))
                    return i;
        } else {
            i += 8;
        }
    }
    for (; i + kMinRun <= n; ++i)
        if (startsToken(in + i))
            return i;
    // Fewer than kMinRun bytes remain, too few for a run, so only marker bytes still count.
    for (; i < n; ++i)
        if (in[i] == kMarker)
            return i;
    return n;
}

std::size_t runLength(const std::uint8_t *in, std::size_t i, std::size_t n)
{
    // Capping at kMaxRun keeps the count within two bytes. A longer run is met again as the next
    // token, so 70000 zeros become runs of 65535 and 4465.
    const std::size_t limit = std::min(n - i, kMaxRun);
    const std::uint8_t b = in[i];
    const std::uint64_t pattern = b * kOnes;
    std::size_t run = 1;
    // Whole words equal to the repeated byte are counted first, then the tail byte by byte.
    while (run + 8 <= limit && load64(in + i + run) == pattern)
        run += 8;
    while (run < limit && in[i + run] == b)
        ++run;
    return run;
}

[[noreturn]] void fail(const std::string &text)
{
    throw DiskImageError::invalidFormat(text);
}

} // namespace

std::optional<std::size_t> rleCompressInto(ByteView track, std::span<std::uint8_t> out)
{
    const std::uint8_t *in = track.data();
    const std::size_t n = track.size();
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t token = nextToken(in, i, n);
        const std::size_t literal = token - i;
        // written never exceeds out.size(), so the subtraction cannot wrap.
        if (literal > out.size() - written)
            return std::nullopt;
        std::memcpy(out.data() + written, in + i, literal);
        written += literal;
        if (token == n)
            break;
        // run is at least 1, so a lone 0xE5 becomes E5 E5 00 01.
        const std::size_t run = runLength(in, token, n);
        if (out.size() - written < 4)
            return std::nullopt;
        out[written] = kMarker;
        out[written + 1] = in[token];
        // The count is stored high byte first: seven zero bytes encode as E5 00 00 07.
        out[written + 2] = std::uint8_t(run >> 8);
        out[written + 3] = std::uint8_t(run & 0xFF);
        written += 4;
        i = token + run;
    }
    return written;
}

Bytes rleCompress(ByteView track)
{
    // A lone marker byte takes four; nothing takes more.
    Bytes out(track.size() * 4);
    // Four bytes per input byte always fit, so the optional is always set here.
    out.resize(*rleCompressInto(track, out));
    return out;
}

void rleDecompressInto(ByteView data, std::span<std::uint8_t> out)
{
    const std::uint8_t *p = data.data();
    const std::uint8_t *const end = p + data.size();
    const std::size_t expected = out.size();
    // Bytes the code stands for; only those that fit in out are stored, so a hostile count
    // cannot make the decoder allocate or write more than one track.
    std::uint64_t decoded = 0;
    // The part of out that the next count bytes would occupy. Once decoded reaches out's size, the
    // span is empty and further bytes are only counted.
    auto window = [&](std::uint64_t count) {
        const std::uint64_t at = std::min<std::uint64_t>(decoded, expected);
        return out.subspan(std::size_t(at), std::size_t(std::min(count, expected - at)));
    };
    while (p < end) {
        const auto *marker =
            static_cast<const std::uint8_t *>(std::memchr(p, kMarker, std::size_t(end - p)));
        const std::uint8_t *literalEnd = marker ? marker : end;
        const auto literal = std::size_t(literalEnd - p);
        const auto literalOut = window(literal);
        std::copy_n(p, literalOut.size(), literalOut.begin());
        decoded += literal;
        if (!marker)
            break;
        p = marker;
        // The three checks name the first byte that is missing after the marker: value, count high
        // or count low.
        if (end - p < 2)
            fail("RLE: unexpected end after marker");
        if (end - p < 3)
            fail("RLE: unexpected end reading count (hi)");
        if (end - p < 4)
            fail("RLE: unexpected end reading count (lo)");
        // A count of zero expands to nothing.
        const std::size_t count = std::size_t(p[2]) << 8 | p[3];
        const auto runOut = window(count);
        std::fill(runOut.begin(), runOut.end(), p[1]);
        decoded += count;
        p += 4;
    }
    // decoded keeps counting past out's size, so output that is too long and output that is too
    // short both end here.
    if (decoded != expected)
        fail("RLE: decoded " + std::to_string(decoded) + " bytes, expected " +
             std::to_string(expected));
}

Bytes rleDecompress(ByteView data, std::size_t expectedSize)
{
    // out is sized first, and its size is the length the decoder must produce exactly.
    Bytes out(expectedSize);
    rleDecompressInto(data, out);
    return out;
}
