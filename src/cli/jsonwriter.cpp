/*
 * Writes JSON straight to a stream and places the commas itself. Every method that writes an item
 * first calls beginValue, which keeps one flag per open object or array and puts a comma before
 * every item after the first, except for the value right after a key. quoted turns bytes into a
 * JSON string literal: well-formed UTF-8 passes through unchanged, control characters, quotes and
 * backslashes are escaped, and each byte that starts no valid sequence becomes an escaped U+FFFD.
 */
#include "cli/jsonwriter.h"

#include <cstdio>
#include <ostream>

namespace {

// Length of the UTF-8 sequence at text[i], or 0 when it is not well formed.
std::size_t sequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned value = 0;
    // An ASCII byte is a whole sequence.
    if (lead < 0x80)
        return 1;
    // C0 and C1 are left out because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as not well formed.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (byte(i + k) & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    // Overlong forms, surrogates and values past U+10FFFF are refused: E0 80 80 decodes to 0,
    // below 0x800; ED A0 80 gives 0xD800; F4 90 80 80 gives 0x110000.
    return value < minimum || value > 0x10FFFF || surrogate ? 0 : length;
}

} // namespace

std::string JsonWriter::quoted(std::string_view text)
{
    std::string result = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const std::size_t length = sequenceLength(text, i);
        // Only the one bad byte is replaced and scanning goes on at the next, so a cut-off E2 82
        // at the end gives two U+FFFD: one for E2, then one for 82, which is no lead byte.
        if (length == 0) {
            result += "\\ufffd";
            ++i;
            continue;
        }
        if (length > 1) {
            result.append(text.substr(i, length));
        } else if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (c == '\n') {
            result += "\\n";
        } else if (c == '\t') {
            result += "\\t";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            result += escaped;
        } else {
            result += c;
        }
        i += length;
    }
    return result + "\"";
}

void JsonWriter::beginValue()
{
    // The value after a key follows the colon directly and is not counted again, since the key
    // already was.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasItems.empty()) {
        if (m_hasItems.back())
            m_out << ',';
        // The first item sets the flag and every later one gets a comma first, so beginArray,
        // number(1), number(2) writes "[1,2".
        m_hasItems.back() = true;
    }
}

JsonWriter &JsonWriter::beginObject()
{
    beginValue();
    m_out << '{';
    m_hasItems.push_back(false);
    return *this;
}

JsonWriter &JsonWriter::endObject()
{
    // Calls must pair up with beginObject; the matching flag is dropped and no comma logic runs
    // for a closing brace.
    m_hasItems.pop_back();
    m_out << '}';
    return *this;
}

JsonWriter &JsonWriter::beginArray()
{
    beginValue();
    m_out << '[';
    m_hasItems.push_back(false);
    return *this;
}

JsonWriter &JsonWriter::endArray()
{
    m_hasItems.pop_back();
    m_out << ']';
    return *this;
}

JsonWriter &JsonWriter::key(std::string_view name)
{
    beginValue();
    // The key counts as the object's item, so it takes the comma and its value takes none.
    m_out << quoted(name) << ':';
    m_afterKey = true;
    return *this;
}

JsonWriter &JsonWriter::string(std::string_view text)
{
    beginValue();
    m_out << quoted(text);
    return *this;
}

JsonWriter &JsonWriter::number(std::int64_t value)
{
    beginValue();
    m_out << value;
    return *this;
}

JsonWriter &JsonWriter::boolean(bool value)
{
    beginValue();
    m_out << (value ? "true" : "false");
    return *this;
}
