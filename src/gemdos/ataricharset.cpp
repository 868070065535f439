/*
 * Converts between the Atari ST byte set and UTF-8. Bytes below 0x80 map to themselves, and the
 * upper half goes through kUpperHalf; the way back is a code-point-sorted copy searched by binary
 * search. UTF-8 is decoded by hand, with each malformed byte becoming U+FFFD, so encode fails on
 * malformed input as well as on characters the set lacks.
 */
#include "gemdos/ataricharset.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ataricharset {

namespace {

// 0x80 to 0xFF; below that the set is ASCII. Glyphs without an exact Unicode twin take the
// closest character (0xEC a contour integral, 0xF9 a bullet operator).
constexpr char32_t kUpperHalf[128] = {
    // 0x80
    U'Ç',
    U'ü',
    U'é',
    U'â',
    U'ä',
    U'à',
    U'å',
    U'ç',
    U'ê',
    U'ë',
    U'è',
    U'ï',
    U'î',
    U'ì',
    U'Ä',
    U'Å',
    // 0x90
    U'É',
    U'æ',
    U'Æ',
    U'ô',
    U'ö',
    U'ò',
    U'û',
    U'ù',
    U'ÿ',
    U'Ö',
    U'Ü',
    U'¢',
    U'£',
    U'¥',
    U'ß',
    U'ƒ',
    // 0xA0
    U'á',
    U'í',
    U'ó',
    U'ú',
    U'ñ',
    U'Ñ',
    U'ª',
    U'º',
    U'¿',
    U'⌐',
    U'¬',
    U'½',
    U'¼',
    U'¡',
    U'«',
    U'»',
    // 0xB0
    U'ã',
    U'õ',
    U'Ø',
    U'ø',
    U'œ',
    U'Œ',
    U'À',
    U'Ã',
    U'Õ',
    U'¨',
    U'´',
    U'†',
    U'¶',
    U'©',
    U'®',
    U'™',
    // 0xC0: the ij ligatures and Hebrew letters
    U'ĳ',
    U'Ĳ',
    U'א',
    U'ב',
    U'ג',
    U'ד',
    U'ה',
    U'ו',
    U'ז',
    U'ח',
    U'ט',
    U'י',
    U'כ',
    U'ל',
    U'מ',
    U'נ',
    // 0xD0
    U'ס',
    U'ע',
    U'פ',
    U'צ',
    U'ק',
    U'ר',
    U'ש',
    U'ת',
    U'ן',
    U'ך',
    U'ם',
    U'ף',
    U'ץ',
    U'§',
    U'∧',
    U'∞',
    // 0xE0: Greek and mathematical signs
    U'α',
    U'β',
    U'Γ',
    U'π',
    U'Σ',
    U'σ',
    U'µ',
    U'τ',
    U'Φ',
    U'Θ',
    U'Ω',
    U'δ',
    U'∮',
    U'ϕ',
    U'∈',
    U'∩',
    // 0xF0
    U'≡',
    U'±',
    U'≥',
    U'≤',
    U'⌠',
    U'⌡',
    U'÷',
    U'≈',
    U'°',
    U'∙',
    U'·',
    U'√',
    U'ⁿ',
    U'²',
    U'³',
    U'¯',
};

using ReverseEntry = std::pair<char32_t, std::uint8_t>;

// Code points of the upper half, sorted, for the way back.
const std::array<ReverseEntry, 128> &reverseTable()
{
    // Built once, on first use; pairs sort by code point first.
    static const std::array<ReverseEntry, 128> table = [] {
        std::array<ReverseEntry, 128> t{};
        for (std::size_t i = 0; i < 128; ++i)
            t[i] = {kUpperHalf[i], static_cast<std::uint8_t>(0x80 + i)};
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

} // namespace

// 0x41 stays U+0041, and 0x80 reads kUpperHalf[0].
char32_t toUnicode(std::uint8_t byte)
{
    return byte < 0x80 ? char32_t(byte) : kUpperHalf[byte - 0x80];
}

std::optional<std::uint8_t> fromUnicode(char32_t codePoint)
{
    if (codePoint < 0x80)
        return static_cast<std::uint8_t>(codePoint);
    const auto &table = reverseTable();
    // Every stored byte is at least 0x80, so {codePoint, 0} sorts before any matching entry and
    // lower_bound lands on it. Otherwise it stops at a larger code point or at the end.
    const auto it = std::lower_bound(table.begin(), table.end(), ReverseEntry{codePoint, 0});
    if (it == table.end() || it->first != codePoint)
        return std::nullopt;
    return it->second;
}

std::u32string toCodePoints(std::string_view utf8)
{
    std::u32string result;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        std::size_t length = 0;
        char32_t cp = 0;
        // Lead bytes 0x80–0xC1 and 0xF5–0xFF leave length 0, which marks the byte invalid; 0xC0
        // and 0xC1 could only start overlong forms.
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
        }
        // A sequence cut off by the end of the text is invalid.
        bool valid = length > 0 && i + length <= utf8.size();
        // cp keeps shifting past a bad continuation byte, but the value of an invalid sequence is
        // thrown away.
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            cp = cp << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // kSmallest is indexed by length. E0 80 80 decodes to 0, below 0x800, so it is overlong;
        // ED A0 80 gives 0xD800, a surrogate; F4 90 80 80 gives 0x110000.
        if (valid && (cp < kSmallest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            valid = false;
        if (!valid) {
            result.push_back(kReplacementCharacter);
            // Only the lead byte is consumed, so the bytes after it are read again as sequences of
            // their own: a trailing E2 82 gives two replacement characters.
            ++i;
            continue;
        }
        result.push_back(cp);
        i += length;
    }
    return result;
}

std::string toUTF8(std::u32string_view codePoints)
{
    std::string out;
    for (char32_t cp : codePoints) {
        // U+00E9 takes the two-byte branch: 0xC0 | 0xE9 >> 6 gives 0xC3, and 0x80 | 0x29 gives
        // 0xA9.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string decode(ByteView bytes)
{
    std::u32string text;
    // Exactly one code point per byte, so decoding never fails.
    text.reserve(bytes.size());
    for (std::uint8_t byte : bytes)
        text.push_back(toUnicode(byte));
    return toUTF8(text);
}

std::optional<Bytes> encode(std::string_view utf8)
{
    Bytes out;
    for (char32_t cp : toCodePoints(utf8)) {
        const auto byte = fromUnicode(cp);
        // U+FFFD is not in the table, so malformed input also ends here. An empty string gives
        // empty Bytes, not nullopt.
        if (!byte)
            return std::nullopt;
        out.push_back(*byte);
    }
    return out;
}

} // namespace ataricharset
