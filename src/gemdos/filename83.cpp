#include "gemdos/filename83.h"

#include "gemdos/ataricharset.h"
#include "gemdos/gemdosdirectory.h"

#include <algorithm>

namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtLength = 3;
constexpr std::uint8_t kDeletedMark = GEMDOSDirectory::kDeletedMark;
constexpr std::uint8_t kEscapedE5 = 0x05;

bool isForbidden(char32_t c)
{
    constexpr std::u32string_view forbidden = U" \"*+,./:;<=>?[\\]|";
    return forbidden.find(c) != std::u32string_view::npos;
}

bool isControl(char32_t c)
{
    return c < 0x20;
}

bool isStorable(char32_t c)
{
    return ataricharset::fromUnicode(c).has_value();
}

// Full Unicode upper case of the letters that matter here: every letter of the Latin-1,
// Latin Extended-A, Greek and Cyrillic blocks and the ligatures that expand.
std::u32string fullUpperCase(char32_t c)
{
    if (c >= U'a' && c <= U'z')
        return {char32_t(c - 0x20)};
    if (c < 0x80)
        return {c};
    switch (c) {
    case U'µ':
        return {U'Μ'};
    case U'ß':
        return U"SS";
    case U'ÿ':
        return {U'Ÿ'};
    case U'ı':
        return U"I";
    case U'ŉ':
        return U"ʼN";
    case U'ſ':
        return U"S";
    case U'ς':
        return {U'Σ'};
    case U'ά':
        return {U'Ά'};
    case U'ό':
        return {U'Ό'};
    case U'ϐ':
        return {U'Β'};
    case U'ϑ':
        return {U'Θ'};
    case U'ϕ':
        return {U'Φ'};
    case U'ϖ':
        return {U'Π'};
    case U'ϰ':
        return {U'Κ'};
    case U'ϱ':
        return {U'Ρ'};
    case U'ϵ':
        return {U'Ε'};
    case U'ﬀ':
        return U"FF";
    case U'ﬁ':
        return U"FI";
    case U'ﬂ':
        return U"FL";
    case U'ﬃ':
        return U"FFI";
    case U'ﬄ':
        return U"FFL";
    case U'ﬅ':
    case U'ﬆ':
        return U"ST";
    }
    if ((c >= U'à' && c <= U'þ' && c != U'÷') || (c >= U'α' && c <= U'ϋ') ||
        (c >= U'а' && c <= U'я'))
        return {char32_t(c - 0x20)};
    if (c >= U'έ' && c <= U'ί')
        return {char32_t(c - 0x25)};
    if (c >= U'ύ' && c <= U'ώ')
        return {char32_t(c - 0x3F)};
    if (c >= U'ѐ' && c <= U'џ')
        return {char32_t(c - 0x50)};
    // Latin Extended-A alternates upper and lower case, with the parity switching twice.
    const bool oddIsLower = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool evenIsLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((oddIsLower && c % 2 == 1) || (evenIsLower && c % 2 == 0))
        return {char32_t(c - 1)};
    return {c};
}

// A letter whose upper case the Atari cannot store keeps its own form when that is storable,
// as TOS itself does with accented lower-case letters.
std::u32string upperCase(std::u32string_view text)
{
    std::u32string result;
    for (char32_t c : text) {
        const std::u32string upper = fullUpperCase(c);
        if (std::all_of(upper.begin(), upper.end(), isStorable))
            result += upper;
        else
            result += c;
    }
    return result;
}

std::u32string keepStorable(std::u32string_view part, std::size_t maxLength)
{
    std::u32string kept;
    for (char32_t c : part) {
        if (kept.size() == maxLength)
            break;
        // DEL is left out too: no host name needs it, and it shows as a control character.
        if (!isForbidden(c) && !isControl(c) && c != U'\x7F' && isStorable(c))
            kept += c;
    }
    return kept;
}

bool isValidText(std::u32string_view text)
{
    return std::none_of(text.begin(), text.end(),
                        [](char32_t c) { return isForbidden(c) || isControl(c); });
}

// Fills the field with spaces after the name; false when a character has no Atari byte.
template <std::size_t N>
bool storeField(std::u32string_view text, std::array<std::uint8_t, N> &field)
{
    field.fill(' ');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = ataricharset::fromUnicode(text[i]);
        if (!byte)
            return false;
        field[i] = *byte;
    }
    return true;
}

template <std::size_t N> std::string readField(const std::array<std::uint8_t, N> &field)
{
    std::size_t begin = 0;
    std::size_t end = N;
    while (begin < end && field[begin] == ' ')
        ++begin;
    while (end > begin && field[end - 1] == ' ')
        --end;
    return ataricharset::decode(ByteView(field).subspan(begin, end - begin));
}

} // namespace

std::string Filename83::toUpper(std::string_view text)
{
    return ataricharset::toUTF8(upperCase(ataricharset::toCodePoints(text)));
}

std::string Filename83::sanitise(std::string_view hostName)
{
    const std::u32string upper = upperCase(ataricharset::toCodePoints(hostName));
    const std::size_t dot = upper.rfind(U'.');
    const std::u32string_view whole(upper);
    std::u32string base = keepStorable(whole.substr(0, dot), kBaseLength);
    const std::u32string ext =
        dot == std::u32string::npos ? U"" : keepStorable(whole.substr(dot + 1), kExtLength);
    if (base.empty())
        base = U"FILE";
    if (!ext.empty())
        base += U'.' + ext;
    return ataricharset::toUTF8(base);
}

bool Filename83::isValid(std::string_view name)
{
    return isValidText(ataricharset::toCodePoints(name));
}

std::optional<Filename83::Encoded> Filename83::encode(std::string_view name)
{
    const std::u32string upper = upperCase(ataricharset::toCodePoints(name));
    const std::size_t dot = upper.find(U'.');
    const std::u32string_view whole(upper);
    const std::u32string_view base = whole.substr(0, dot);
    const std::u32string_view ext =
        dot == std::u32string::npos ? std::u32string_view() : whole.substr(dot + 1);
    if (base.empty() || base.size() > kBaseLength || ext.size() > kExtLength)
        return std::nullopt;
    if (!isValidText(base) || !isValidText(ext))
        return std::nullopt;
    // Upper-casing turns the only character stored as 0xE5 (σ) into Σ, so no name written
    // here starts with the deleted mark.
    Encoded encoded{};
    if (!storeField(base, encoded.name) || !storeField(ext, encoded.ext))
        return std::nullopt;
    return encoded;
}

Filename83::Parsed Filename83::decode(const std::array<std::uint8_t, 8> &nameBytes,
                                      const std::array<std::uint8_t, 3> &extBytes)
{
    std::array<std::uint8_t, 8> name = nameBytes;
    if (name[0] == kEscapedE5)
        name[0] = kDeletedMark;
    return {readField(name), readField(extBytes)};
}
