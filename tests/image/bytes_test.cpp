/*
 * Checks the two byte-order readers and how readASCIIString trims.
 */
#include "image/bytes.h"

#include <gtest/gtest.h>

TEST(Bytes, ReadsBothByteOrders)
{
    const Bytes data{0x0E, 0x0F};
    // Big-endian reads 0x0E0F = 3599; little-endian reads 0x0F0E = 3854.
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
