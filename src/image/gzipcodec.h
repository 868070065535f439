#pragma once

#include "base/bytes.h"

#include <cstdint>

// The gzip wrapping of a whole container file.
namespace gzipcodec {

// The unpacked bytes of every member in turn. Throws DiskImageError::invalidFormat for data
// that is damaged, cut short or not gzip at all, and for data that would unpack to more than
// limit bytes: unpacking stops there.
Bytes unpack(ByteView packed, std::uint64_t limit);
// One gzip member holding data.
Bytes pack(ByteView data);

} // namespace gzipcodec
