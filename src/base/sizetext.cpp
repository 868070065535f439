/*
 * Picks MB from 1,048,576 bytes, KB from 1,024 bytes and plain bytes below that. std::to_chars
 * with the fixed format ignores the locale, so 1536 bytes give 1536 / 1024 = 1.5 and print as "1.5
 * KB".
 */
#include "base/sizetext.h"

#include <charconv>

namespace {

std::string oneDecimal(double value, const char *unit)
{
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr) + unit;
}

} // namespace

std::string sizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kKiB = 1024;
    constexpr std::uint64_t kMiB = 1024 * 1024;
    if (bytes >= kMiB)
        return oneDecimal(double(bytes) / kMiB, " MB");
    if (bytes >= kKiB)
        return oneDecimal(double(bytes) / kKiB, " KB");
    return std::to_string(bytes) + " B";
}
