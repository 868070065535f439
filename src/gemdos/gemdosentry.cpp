/*
 * Generates random 128-bit entry identities, converts them to and from UUID text, and formats an
 * entry's name and size for listing. Each thread has its own 64-bit Mersenne Twister, seeded once
 * from six random_device draws, which supplies both halves of every id. toString and fromString
 * share the same hyphen positions, so the text one writes is read back to the same id.
 */
#include "gemdos/gemdosentry.h"

#include "base/sizetext.h"

#include <random>

namespace {

std::mt19937_64 &generator()
{
    // thread_local gives each thread its own engine with no locking; the lambda runs once per
    // thread, on first use.
    thread_local std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return engine;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";
// Where the hyphens of the text form go.
constexpr std::size_t kHyphens[] = {8, 13, 18, 23};
constexpr std::size_t kUuidLength = 36;

bool isHyphenPosition(std::size_t i)
{
    for (std::size_t h : kHyphens)
        if (i == h)
            return true;
    return false;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

EntryId EntryId::random()
{
    // Braced initialisation evaluates left to right, so the first draw becomes high and the second
    // becomes low.
    EntryId id{generator()(), generator()()};
    // Version 4, variant 1: a well-formed random UUID.
    id.high = (id.high & ~0xF000ULL) | 0x4000ULL;
    id.low = (id.low & ~(0xC0ULL << 56)) | (0x80ULL << 56);
    return id;
}

std::string EntryId::toString() const
{
    std::string text;
    text.reserve(kUuidLength);
    for (int nibble = 0; nibble < 32; ++nibble) {
        // The test uses the text length, hyphens included: after eight digits the length is 8, so
        // a hyphen goes in; after twelve digits plus that hyphen it is 13.
        if (isHyphenPosition(text.size()))
            text += '-';
        const std::uint64_t half = nibble < 16 ? high : low;
        // Nibble 0 takes bits 60 to 63 of high and nibble 15 takes bits 0 to 3; nibble 16 starts
        // again at bits 60 to 63 of low.
        text += kHexDigits[(half >> (60 - 4 * (nibble % 16))) & 0xF];
    }
    return text;
}

// Accepts upper or lower case. The length must be exactly 36 and the four hyphens must sit at
// their positions, which leaves exactly 32 digits, sixteen shifted into each half.
std::optional<EntryId> EntryId::fromString(std::string_view text)
{
    if (text.size() != kUuidLength)
        return std::nullopt;
    EntryId id;
    int nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            continue;
        }
        const int value = hexValue(text[i]);
        if (value < 0)
            return std::nullopt;
        std::uint64_t &half = nibble < 16 ? id.high : id.low;
        half = half << 4 | std::uint64_t(value);
        ++nibble;
    }
    return id;
}

std::string GEMDOSEntry::displayName() const
{
    // No dot is added when the extension is empty.
    return name83.ext.empty() ? name83.name : name83.name + "." + name83.ext;
}

std::string GEMDOSEntry::sizeString() const
{
    // A directory shows "<DIR>" whatever its size field holds.
    return attributes.isDirectory() ? "<DIR>" : sizeText(fileSize);
}
