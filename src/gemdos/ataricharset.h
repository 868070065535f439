#pragma once

#include "base/bytes.h"

#include <optional>
#include <string>
#include <string_view>

// Names and labels on the volume are in the Atari ST character set; the program works in UTF-8.
namespace ataricharset {

char32_t toUnicode(std::uint8_t byte);
std::optional<std::uint8_t> fromUnicode(char32_t codePoint);
// Stands in for every malformed UTF-8 sequence.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// UTF-8 to code points and back; malformed sequences become kReplacementCharacter.
std::u32string toCodePoints(std::string_view utf8);
std::string toUTF8(std::u32string_view codePoints);

// Every byte maps to one character.
std::string decode(ByteView bytes);
// Empty when a character has no Atari byte.
std::optional<Bytes> encode(std::string_view utf8);

} // namespace ataricharset
