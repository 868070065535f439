/*
 * Checks the mapping between the Atari single-byte character set and Unicode code points, and its
 * use on strings. Known bytes are checked in both directions. All 256 bytes must give distinct
 * characters that map back. Characters outside the set must have no byte. UTF-8 text must decode
 * and encode, and malformed UTF-8 must read as replacement characters that then block encoding.
 */
#include "gemdos/ataricharset.h"

#include <gtest/gtest.h>
#include <set>

TEST(AtariCharset, KnownCharacters)
{
    struct Case
    {
        std::uint8_t byte;
        char32_t unicode;
    };
    // Each pair is checked both ways: byte to code point with toUnicode, and code point back to
    // byte with fromUnicode.
    const Case cases[] = {
        {0x00, 0x0000}, {0x41, U'A'}, {0x7F, 0x007F}, {0x80, U'Ç'}, {0x81, U'ü'},
        {0x82, U'é'},   {0x84, U'ä'}, {0x8E, U'Ä'},   {0x90, U'É'}, {0x94, U'ö'},
        {0x99, U'Ö'},   {0x9A, U'Ü'}, {0x9E, U'ß'},   {0x9F, U'ƒ'}, {0xB0, U'ã'},
        {0xB5, U'Œ'},   {0xC1, U'Ĳ'}, {0xC2, U'א'},   {0xDD, U'§'}, {0xE1, U'β'},
        {0xE5, U'σ'},   {0xE6, U'µ'}, {0xF1, U'±'},   {0xFE, U'³'}, {0xFF, U'¯'},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ataricharset::toUnicode(c.byte), c.unicode) << int(c.byte);
        EXPECT_EQ(ataricharset::fromUnicode(c.unicode), c.byte) << int(c.byte);
    }
}

TEST(AtariCharset, EveryByteHasItsOwnCharacterAndMapsBack)
{
    std::set<char32_t> seen;
    // 256 distinct code points, each mapping back to its own byte, prove that the table is
    // one-to-one over the whole byte range.
    for (int b = 0; b < 256; ++b) {
        const char32_t c = ataricharset::toUnicode(static_cast<std::uint8_t>(b));
        EXPECT_TRUE(seen.insert(c).second) << "byte " << b << " repeats a character";
        EXPECT_EQ(ataricharset::fromUnicode(c), b);
    }
}

TEST(AtariCharset, CharactersOutsideTheSetHaveNoByte)
{
    // The list includes a lone combining mark and a code point beyond the 16-bit range.
    // fromUnicode must return an empty optional for these, not a fallback byte.
    for (char32_t c : {U'Â', U'È', U'€', U'Α', U'Ÿ', char32_t(0x0301), char32_t(0x1F600)})
        EXPECT_FALSE(ataricharset::fromUnicode(c).has_value()) << std::uint32_t(c);
}

TEST(AtariCharset, DecodesBytesToUTF8AndBack)
{
    const Bytes stored{'U', 'B', 0x9A, 'R', 0x9E, 0xE5};
    const std::string text = ataricharset::decode(stored);
    EXPECT_EQ(text, "UB\xC3\x9CR\xC3\x9F\xCF\x83"); // UBÜRßσ
    EXPECT_EQ(ataricharset::encode(text), stored);
    EXPECT_EQ(ataricharset::encode(""), Bytes{});
    // One character without a byte makes the whole encode fail. A shortened string is not
    // returned.
    EXPECT_FALSE(ataricharset::encode("A\xE2\x82\xAC").has_value()); // euro sign
}

TEST(AtariCharset, MalformedUTF8BecomesReplacementCharacters)
{
    struct Case
    {
        std::string utf8;
        std::u32string expected;
    };
    const char32_t r = ataricharset::kReplacementCharacter;
    // The first literal is split in two because "\xFFb" would read as a single hex escape. Invalid
    // sequences give one replacement per byte, as the overlong and surrogate rows show, while the
    // cut-short lead byte gives just one.
    const Case cases[] = {
        {"a\xFF"
         "b",
         {U'a', r, U'b'}},
        {"\xC3", {r}},               // cut short
        {"\xC0\x80", {r, r}},        // overlong NUL
        {"\xED\xA0\x80", {r, r, r}}, // surrogate
        {"\xF4\x90\x80\x80", {r, r, r, r}},
        {"\xF0\x9F\x98\x80", {char32_t(0x1F600)}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ataricharset::toCodePoints(c.utf8), c.expected);
        // Where decoding starts with a replacement character, encode must fail, so damaged names
        // are never stored as bytes.
        EXPECT_FALSE(c.expected.front() == r && ataricharset::encode(c.utf8).has_value());
    }
    const std::u32string all = U"a\u00E9\u20AC\U0001F600";
    // Takes one-, two-, three- and four-byte UTF-8 forms through toUTF8 and back unchanged.
    EXPECT_EQ(ataricharset::toCodePoints(ataricharset::toUTF8(all)), all);
}
