/*
 * Tests the RLE codec in four ways. Fixed cases pin the output for edge lengths, and a slow
 * per-run reference encoder is compared with rleCompress on generated data. rleCompressInto is
 * checked against its buffer size, and rleDecompress is fed damaged code to check each error text.
 * A run is written as marker 0xE5, the byte, and a big-endian 16-bit count.
 */
#include "image/rlecodec.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// The code as it is defined, one run at a time, to check the fast encoder against.
Bytes referenceCompress(ByteView in)
{
    Bytes out;
    for (std::size_t i = 0; i < in.size();) {
        std::size_t run = 1;
        // Runs stop at 65535, the largest count the two count bytes hold; a longer stretch
        // continues as a new run.
        while (i + run < in.size() && in[i + run] == in[i] && run < 65535)
            ++run;
        // A 0xE5 byte is always encoded as a run, even alone, since a literal one would be read as
        // a marker; other runs shorter than 5 stay literal because four bytes of code would not be
        // shorter.
        if (in[i] == 0xE5 || run >= 5)
            out.insert(out.end(), {0xE5, in[i], std::uint8_t(run >> 8), std::uint8_t(run)});
        else
            out.insert(out.end(), run, in[i]);
        i += run;
    }
    return out;
}

Bytes repeated(std::size_t count, std::uint8_t value)
{
    return Bytes(count, value);
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace

TEST(RleCodec, EncodesRunsAndMarkers)
{
    struct Case
    {
        const char *name;
        Bytes input;
        Bytes code;
    };
    // 70000 splits as 65535 plus 4465 = 0x1171; 65539 leaves 4 bytes, short enough to stay
    // literal, while 65540 markers leave 5, which are a run either way.
    const Case cases[] = {
        {"empty", {}, {}},
        {"four equal bytes stay", repeated(4, 0x41), repeated(4, 0x41)},
        {"five equal bytes are a run", repeated(5, 0x41), {0xE5, 0x41, 0x00, 0x05}},
        {"a single marker byte", {0xE5}, {0xE5, 0xE5, 0x00, 0x01}},
        {"two marker bytes", {0xE5, 0xE5}, {0xE5, 0xE5, 0x00, 0x02}},
        {"runs between literals",
         join({{1, 2}, repeated(6, 0), {3}}),
         {1, 2, 0xE5, 0x00, 0x00, 0x06, 3}},
        {"70000 equal bytes",
         repeated(70000, 0),
         {0xE5, 0x00, 0xFF, 0xFF, 0xE5, 0x00, 0x11, 0x71}},
        {"65539 equal bytes leave a short tail",
         repeated(65539, 7),
         {0xE5, 0x07, 0xFF, 0xFF, 7, 7, 7, 7}},
        {"65540 marker bytes",
         repeated(65540, 0xE5),
         {0xE5, 0xE5, 0xFF, 0xFF, 0xE5, 0xE5, 0x00, 0x05}},
        {"run at the very end", join({{9}, repeated(5, 8)}), {9, 0xE5, 8, 0x00, 0x05}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rleCompress(c.input), c.code);
        // Each code must decode back to its input when given the input's length.
        EXPECT_EQ(rleDecompress(c.code, c.input.size()), c.input);
    }
}

TEST(RleCodec, TrackWithoutMarkersOrRunsEncodesToItself)
{
    Bytes track(4608);
    for (std::size_t i = 0; i < track.size(); ++i)
        track[i] = std::uint8_t(i % 200);
    EXPECT_EQ(rleCompress(track), track);
}

TEST(RleCodec, FastEncoderMatchesTheDefinition)
{
    // Short runs of every length at every alignment, markers among them, and noise.
    std::uint64_t state = 88172645463325252ULL;
    for (int round = 0; round < 200; ++round) {
        Bytes input;
        while (input.size() < 3000) {
            // A xorshift generator with a fixed seed makes the same data on every run.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // Roughly one run in seven is markers; other values come from 0..3, so neighbouring
            // runs often join into longer ones.
            const std::uint8_t value = state % 7 == 0 ? 0xE5 : std::uint8_t(state >> 8) % 4;
            input.insert(input.end(), std::size_t(state >> 20) % 9 + 1, value);
        }
        // Trimming by the round number moves where the data ends relative to its runs.
        input.resize(3000 - std::size_t(round));
        const Bytes code = rleCompress(input);
        ASSERT_EQ(code, referenceCompress(input)) << "round " << round;
        ASSERT_EQ(rleDecompress(code, input.size()), input);
    }
}

TEST(RleCodec, EncodingIntoTooSmallABufferReportsIt)
{
    const Bytes track = join({{1, 2, 3}, repeated(10, 0)});
    Bytes out(7);
    // 1, 2, 3 and the 4-byte run of ten zeros need exactly 7 bytes; a 6-byte buffer gives nullopt,
    // as does an empty one even for a single literal byte.
    EXPECT_EQ(rleCompressInto(track, out), std::size_t(7));
    Bytes tooSmall(6);
    EXPECT_EQ(rleCompressInto(track, tooSmall), std::nullopt);
    Bytes none;
    EXPECT_EQ(rleCompressInto(Bytes{1}, none), std::nullopt);
}

TEST(RleCodec, DamagedCodeIsRefusedWithItsText)
{
    struct Case
    {
        const char *name;
        Bytes code;
        std::size_t expectedSize;
        std::string text;
    };
    // 0x1201 decodes 4609 bytes; in the last case the first run already passes 512 bytes, yet the
    // truncation text is what is reported.
    const Case cases[] = {
        {"marker last", {1, 2, 0xE5}, 3, "RLE: unexpected end after marker"},
        {"marker and value last", {0xE5, 7}, 3, "RLE: unexpected end reading count (hi)"},
        {"low count byte missing", {0xE5, 7, 0}, 3, "RLE: unexpected end reading count (lo)"},
        {"one byte short", repeated(4607, 1), 4608, "RLE: decoded 4607 bytes, expected 4608"},
        {"too long", {0xE5, 0, 0x12, 0x01}, 4608, "RLE: decoded 4609 bytes, expected 4608"},
        {"zero count", {0xE5, 0, 0, 0}, 4608, "RLE: decoded 0 bytes, expected 4608"},
        {"truncation beats size", join({{0xE5, 1, 0xFF, 0xFF}, {0xE5}}), 512,
         "RLE: unexpected end after marker"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(diskImageErrorText([&] { rleDecompress(c.code, c.expectedSize); }),
                  invalidFormatText(c.text));
    }
    // 64 KiB of code that stands for a gigabyte: counted, never expanded.
    Bytes bomb;
    for (int i = 0; i < 16384; ++i)
        bomb.insert(bomb.end(), {0xE5, 0x11, 0xFF, 0xFF});
    // 16384 runs of 65535 make 1073725440 bytes, the count shown in the text.
    EXPECT_EQ(diskImageErrorText([&] { rleDecompress(bomb, 512); }),
              invalidFormatText("RLE: decoded 1073725440 bytes, expected 512"));
}
