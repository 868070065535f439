/*
 * Checks the readers and writers in base/bytes at given offsets in both byte orders, and how
 * readASCIIString trims.
 */
#include "base/bytes.h"

#include <gtest/gtest.h>

TEST(Bytes, ReadsBothByteOrders)
{
    const Bytes data{0x0E, 0x0F};
    // 0x0E0F is 14×256+15 = 3599 big-endian; read low byte first it is 0x0F0E = 3854.
    EXPECT_EQ(readUInt16BE(data, 0), 3599);
    EXPECT_EQ(readUInt16LE(data, 0), 3854);
}

TEST(Bytes, AsciiStringTrimsBlanksAndNulsAtBothEndsOnly)
{
    struct Case
    {
        Bytes bytes;
        std::string expected;
    };
    // Only the ends are trimmed: an inner NUL and inner blank are kept, and a byte above 0x7F
    // comes out as two UTF-8 bytes.
    const Case cases[] = {
        {{'G', 'E', 'M'}, "GEM"},
        {{'G', 'E', 0}, "GE"},
        {{' ', ' ', 'A', ' ', 'B', ' ', ' '}, "A B"},
        {{0, 'A', 0, 'B', 0}, std::string("A\0B", 3)},
        {{0xC9, 'T'}, "\xC3\x89T"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readASCIIString(c.bytes, 0, c.bytes.size()), c.expected);
}

TEST(Bytes, WidthsAndWritersAtAnOffset)
{
    Bytes data{0xAA, 0x01, 0x02, 0x03, 0x04, 0xBB};
    EXPECT_EQ(readUInt8(data, 5), 0xBB);
    EXPECT_EQ(readUInt32LE(data, 1), 0x04030201u);
    EXPECT_EQ(readUInt32BE(data, 1), 0x01020304u);
    EXPECT_EQ(readBytes(data, 1, 2), (Bytes{0x01, 0x02}));
    // An offset equal to the size with length 0 yields an empty result.
    EXPECT_TRUE(readBytes(data, 6, 0).empty());

    writeUInt16LE(data, 0x1234, 1);
    EXPECT_EQ(data, (Bytes{0xAA, 0x34, 0x12, 0x03, 0x04, 0xBB}));
    writeUInt16BE(data, 0x1234, 4);
    EXPECT_EQ(data, (Bytes{0xAA, 0x34, 0x12, 0x03, 0x12, 0x34}));
    // Writes overlap earlier ones: the 32-bit value at 2 overwrites both earlier 16-bit writes.
    writeUInt32LE(data, 0xDEADBEEF, 2);
    EXPECT_EQ(data, (Bytes{0xAA, 0x34, 0xEF, 0xBE, 0xAD, 0xDE}));
}
