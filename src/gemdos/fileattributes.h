#pragma once

#include <cstdint>

// The attribute byte of a directory entry. Bits without a member pass through unchanged.
struct FileAttributes
{
    static constexpr std::uint8_t readOnly = 0x01;
    static constexpr std::uint8_t hidden = 0x02;
    static constexpr std::uint8_t system = 0x04;
    static constexpr std::uint8_t volumeLabel = 0x08;
    static constexpr std::uint8_t directory = 0x10;
    static constexpr std::uint8_t archive = 0x20;
    // Read-only, hidden, system and label at once: a long-name piece of another system.
    static constexpr std::uint8_t longNamePiece = 0x0F;

    std::uint8_t rawValue = 0;

    bool contains(std::uint8_t bits) const { return (rawValue & bits) == bits; }
    bool isDirectory() const { return rawValue & directory; }
    // A label, or a long-name piece of another system.
    bool isLabel() const { return (rawValue & 0x18) == volumeLabel; }
    bool isLongNamePiece() const { return rawValue == longNamePiece; }
    // Neither a folder nor a label.
    bool isFile() const { return (rawValue & 0x18) == 0; }
    bool operator==(const FileAttributes &) const = default;
};
