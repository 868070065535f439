#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Stops the program: a broken invariant inside it, never a reaction to input.
[[noreturn]] void programError(const char *what);

// Accessors over on-disk structures. An offset outside the buffer is a program error: callers
// check lengths first, so no input can reach one.
std::uint8_t readUInt8(ByteView data, std::size_t offset);
std::uint16_t readUInt16LE(ByteView data, std::size_t offset);
std::uint16_t readUInt16BE(ByteView data, std::size_t offset);
std::uint32_t readUInt32LE(ByteView data, std::size_t offset);
std::uint32_t readUInt32BE(ByteView data, std::size_t offset);
void writeUInt16LE(std::span<std::uint8_t> data, std::uint16_t value, std::size_t offset);
void writeUInt16BE(std::span<std::uint8_t> data, std::uint16_t value, std::size_t offset);
void writeUInt32LE(std::span<std::uint8_t> data, std::uint32_t value, std::size_t offset);

// Latin-1 text with spaces and NULs trimmed at both ends, returned as UTF-8.
std::string readASCIIString(ByteView data, std::size_t offset, std::size_t length);
Bytes readBytes(ByteView data, std::size_t offset, std::size_t count);
