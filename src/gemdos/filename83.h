#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Rules for GEMDOS 8.3 names. Text is UTF-8; stored bytes are in the Atari ST character set.
struct Filename83
{
    struct Parsed
    {
        std::string name;
        std::string ext;
        bool operator==(const Parsed &) const = default;
    };

    struct Encoded
    {
        std::array<std::uint8_t, 8> name;
        std::array<std::uint8_t, 3> ext;
    };

    // Upper case as names are stored: full case mapping (ß gives SS), except that a letter
    // whose capital the Atari set lacks keeps its own form.
    static std::string toUpper(std::string_view text);
    // Any host name to an acceptable 8.3 name; never empty, never holds a space.
    static std::string sanitise(std::string_view hostName);
    static bool isValid(std::string_view name);
    // Nothing when the name is not an acceptable, storable 8.3 name.
    static std::optional<Encoded> encode(std::string_view name);
    static Parsed decode(const std::array<std::uint8_t, 8> &nameBytes,
                         const std::array<std::uint8_t, 3> &extBytes);
};
