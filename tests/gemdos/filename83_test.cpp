/*
 * Checks the helpers that turn names into 8.3 names and back, using tables of cases. sanitise
 * turns any host name into a storable name. isValid judges one name part. encode packs a name into
 * space-padded 8- and 3-byte fields through the Atari character set, and decode turns stored bytes
 * back into name and extension strings. Two sweeps over every byte of the set chain sanitise,
 * encode, decode and encode again, so a change to any of these steps shows up there.
 */
#include "gemdos/ataricharset.h"
#include "gemdos/filename83.h"

#include <gtest/gtest.h>

namespace {

using NameBytes = std::array<std::uint8_t, 8>;
using ExtBytes = std::array<std::uint8_t, 3>;

// Joins a decoded name and extension the way a host name is written, leaving out the dot when the
// extension is empty, so the result compares directly with what sanitise returned.
std::string displayOf(const Filename83::Parsed &parsed)
{
    return parsed.ext.empty() ? parsed.name : parsed.name + "." + parsed.ext;
}

// Wraps one code point in a string and converts it to UTF-8, so each byte's character can be
// spliced into host names.
std::string utf8(char32_t c)
{
    return ataricharset::toUTF8(std::u32string(1, c));
}

} // namespace

TEST(Filename83, Sanitise)
{
    struct Case
    {
        const char *input;
        const char *expected;
    };
    // Upper-casing comes first, then the name is cut to 8 and the extension to 3. Only the last
    // dot splits: "archive.tar.gz" keeps "ARCHIVETAR" cut to "ARCHIVET" and "GZ". When nothing of
    // the name survives, "FILE" stands in, as ".profile" gives "FILE.PRO".
    const Case cases[] = {
        {"readme.txt", "README.TXT"},
        {"My Document.docx", "MYDOCUME.DOC"},
        {"archive.tar.gz", "ARCHIVET.GZ"},
        {"ABCDEFGHIJ.TXT", "ABCDEFGH.TXT"},
        {"name.JPEG", "NAME.JPE"},
        {".profile", "FILE.PRO"},
        {"noext.", "NOEXT"},
        {"a+b=c.txt", "ABC.TXT"},
        {"...", "FILE"},
        {"", "FILE"},
        {"tab\tname", "TABNAME"},
        {"del\x7Fname.t\x7Fx", "DELNAME.TX"},
        {"über.prg", "ÜBER.PRG"},
        // The Atari set decides what stays.
        {"straße.txt", "STRASSE.TXT"},
        {"größe.doc", "GRÖSSE.DOC"},
        {"ßßßßß", "SSSSSSSS"},
        {"café.ä", "CAFÉ.Ä"},
        {"çà.øæ", "ÇÀ.ØÆ"},
        {"ĳssel.txt", "ĲSSEL.TXT"},
        {"σφ.txt", "ΣΦ.TXT"},
        {"€uro.txt", "URO.TXT"},
        {"日本.txt", "FILE.TXT"},
        {"ﬁle.txt", "FILE.TXT"},
        {"e\xCC\x81t\xC3\xA9.txt", "ETÉ.TXT"}, // the combining accent has no byte
        {"bad\xFF"
         "byte",
         "BADBYTE"},
        // Lower-case letters whose capitals the Atari lacks stay as they are.
        {"crème.txt", "CRèME.TXT"},
        {"αβγ", "αβΓ"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Filename83::sanitise(c.input), c.expected) << c.input;
}

TEST(Filename83, SanitiseNeverGivesAnEmptyNameOrASpace)
{
    // Inputs made of spaces, dots, unstorable or forbidden characters, or words split by spaces,
    // each of which could leave an empty name or keep a space.
    const char *inputs[] = {" ",      "  .  ",    ". .",  "\t\n", "€€€.€€", "a b c d e f g h i j",
                            "x. y z", "..a..b..", "[]|<>"};
    for (const char *input : inputs) {
        const std::string s = Filename83::sanitise(input);
        EXPECT_FALSE(s.empty()) << input;
        EXPECT_EQ(s.find(' '), std::string::npos) << input;
        // Ties sanitise to encode: whatever sanitise returns must be storable.
        EXPECT_TRUE(Filename83::encode(s).has_value()) << input;
    }
}

TEST(Filename83, IsValid)
{
    // isValid judges forbidden and control characters, not storability: "€" passes here though
    // encode refuses it, and an empty part passes though encode refuses an empty name.
    EXPECT_TRUE(Filename83::isValid(""));
    EXPECT_TRUE(Filename83::isValid("É"));
    EXPECT_TRUE(Filename83::isValid("€"));
    EXPECT_FALSE(Filename83::isValid("A*B"));
    EXPECT_FALSE(Filename83::isValid("A\nB"));
    EXPECT_FALSE(Filename83::isValid("A.B"));
    // Each of these after a letter makes the part invalid, including the space and the dot that
    // separates name from extension.
    for (char c : std::string(" \"*+,./:;<=>?[\\]|"))
        EXPECT_FALSE(Filename83::isValid(std::string("A") + c)) << c;
}

TEST(Filename83, Encode)
{
    struct Case
    {
        const char *input;
        std::optional<std::pair<std::string, std::string>> expected;
    };
    // A nullopt means encode refuses: a 9-character name, a 4-character extension, nothing before
    // the dot, a second dot, a space, an empty string, a control character, or a character with no
    // Atari byte.
    const Case cases[] = {
        {"README.TXT", {{"README  ", "TXT"}}},
        {"readme", {{"README  ", "   "}}},
        {"README.", {{"README  ", "   "}}},
        {"a", {{"A       ", "   "}}},
        {"ABCDEFGH.ABC", {{"ABCDEFGH", "ABC"}}},
        {"ABCDEFGHI", std::nullopt},
        {"A.BCDE", std::nullopt},
        {".TXT", std::nullopt},
        {"A.B.C", std::nullopt},
        {"A B", std::nullopt},
        {"", std::nullopt},
        {"ÄB",
         {{"\x8E"
           "B      ",
           "   "}}},
        {"über.prg",
         {{"\x9A"
           "BER    ",
           "PRG"}}},
        {"ßß.txt", {{"SSSS    ", "TXT"}}},
        {"ÜÜÜÜÜÜÜÜ.ÄÄÄ", {{std::string(8, '\x9A'), std::string(3, '\x8E')}}},
        {"ßßßßß", std::nullopt}, // ten characters once upper-cased
        {"crème", {{"CR\x8AME   ", "   "}}},
        {"€.TXT", std::nullopt},
        {"A.€", std::nullopt},
        {"e\xCC\x81", std::nullopt},
        {"A\nB", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        const auto encoded = Filename83::encode(c.input);
        // An ASSERT failure returns from the whole test, so the dereferences below run only when
        // encode and the case agree that a result exists.
        ASSERT_EQ(encoded.has_value(), c.expected.has_value());
        if (!encoded)
            continue;
        EXPECT_EQ(std::string(encoded->name.begin(), encoded->name.end()), c.expected->first);
        EXPECT_EQ(std::string(encoded->ext.begin(), encoded->ext.end()), c.expected->second);
    }
}

TEST(Filename83, Decode)
{
    struct Case
    {
        NameBytes name;
        ExtBytes ext;
        std::string expectedName;
        std::string expectedExt;
    };
    // Spaces are trimmed from both ends of each field, but a space inside stays ("A B"). Zero
    // bytes are kept, not trimmed. A first byte of 0x05 and the high bytes are checked against the
    // characters the Atari set gives them.
    const Case cases[] = {
        {{'F', 'O', 'O', ' ', ' ', ' ', ' ', ' '}, {' ', ' ', ' '}, "FOO", ""},
        {{' ', ' ', 'F', 'O', 'O', ' ', ' ', ' '}, {' ', 'T', ' '}, "FOO", "T"},
        {{0x05, 'A', 'B', 'C', ' ', ' ', ' ', ' '}, {' ', ' ', ' '}, "σABC", ""},
        {{'F', 'O', 'O', 0, 0, 0, 0, 0},
         {0, ' ', ' '},
         std::string("FOO\0\0\0\0\0", 8),
         std::string(1, '\0')},
        {{0x8E, 'B', ' ', ' ', ' ', ' ', ' ', ' '}, {0x9E, 0x99, 0xFF}, "ÄB", "ßÖ¯"},
        {{'A', ' ', 'B', ' ', ' ', ' ', ' ', ' '}, {' ', ' ', ' '}, "A B", ""},
    };
    for (const auto &c : cases) {
        const Filename83::Parsed parsed = Filename83::decode(c.name, c.ext);
        EXPECT_EQ(parsed.name, c.expectedName);
        EXPECT_EQ(parsed.ext, c.expectedExt);
    }
}

TEST(Filename83, EveryNameWrittenReadsBackIdentically)
{
    // Each character of the set, first in the name, inside it and in the extension.
    for (int b = 0; b < 256; ++b) {
        // Every one of the 256 bytes is tried, so any character the set can show must survive
        // being sanitised, stored and read again.
        const std::string c = utf8(ataricharset::toUnicode(static_cast<std::uint8_t>(b)));
        for (const std::string &host : {c + "AB.TXT", "A" + c + "B.T" + c, c + c + "." + c}) {
            SCOPED_TRACE("byte " + std::to_string(b));
            const std::string stored = Filename83::sanitise(host);
            const auto encoded = Filename83::encode(stored);
            ASSERT_TRUE(encoded.has_value()) << stored;
            EXPECT_NE(encoded->name[0], 0xE5) << "would read as deleted";
            const std::string readBack =
                displayOf(Filename83::decode(encoded->name, encoded->ext));
            EXPECT_EQ(readBack, stored);
            // Encoding the read-back text must give the very same bytes, so decode and encode undo
            // each other on stored names.
            const auto again = Filename83::encode(readBack);
            ASSERT_TRUE(again.has_value());
            EXPECT_EQ(again->name, encoded->name);
            EXPECT_EQ(again->ext, encoded->ext);
        }
    }
}

TEST(Filename83, StorableLettersKeepTheirByteOrTheirCapitalsByte)
{
    // Whatever sanitise keeps of a letter is one stored byte, never dropped when storable.
    for (int b = 0x80; b < 256; ++b) {
        // For each high byte, "A" plus its character must sanitise to exactly two code points: the
        // letter kept or replaced by its capital, never dropped and never widened.
        const std::string c = utf8(ataricharset::toUnicode(static_cast<std::uint8_t>(b)));
        const std::string stored = Filename83::sanitise("A" + c);
        // The character of 0x9E upper-cases to two letters, giving three code points, as the
        // Decode cases show 0x9E read as "ß".
        if (b == 0x9E) {
            EXPECT_EQ(stored, "ASS");
            continue;
        }
        EXPECT_EQ(ataricharset::toCodePoints(stored).size(), 2u) << "byte " << b;
    }
}

TEST(Filename83, ToUpper)
{
    // toUpper widens "ß" to "SS", leaves "è" alone since its capital has no Atari byte, and leaves
    // non-letters such as "€" untouched.
    EXPECT_EQ(Filename83::toUpper("notes.txt"), "NOTES.TXT");
    EXPECT_EQ(Filename83::toUpper("straße über"), "STRASSE ÜBER");
    EXPECT_EQ(Filename83::toUpper("crème €"), "CRèME €");
}
