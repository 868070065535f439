#pragma once

#include "base/bytes.h"

#include <optional>
#include <span>

// The run-length code of MSA tracks. 0xE5 is the marker: the four bytes 0xE5, v, hi, lo stand
// for v repeated hi * 256 + lo times; every other byte stands for itself.

// The code of a track: runs of five or more and every 0xE5 become markers.
Bytes rleCompress(ByteView track);
// Encodes into out and returns the length used, or nothing when the code does not fit in out.
std::optional<std::size_t> rleCompressInto(ByteView track, std::span<std::uint8_t> out);

// Throws DiskImageError::invalidFormat when data is cut short or does not decode to exactly
// expectedSize bytes.
Bytes rleDecompress(ByteView data, std::size_t expectedSize);
// Decodes into out, which must be filled exactly.
void rleDecompressInto(ByteView data, std::span<std::uint8_t> out);
