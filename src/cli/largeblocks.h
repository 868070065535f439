#pragma once

#include <cstddef>

// Memory for the buffers of a megabyte or so that hold disk images and their containers, each
// mapped on its own in 2 MiB huge pages where the system allows them, and kept mapped once
// released for the next image of a batch. Every new page of a buffer otherwise costs a page
// fault at its first touch, which under virtual machines with shadow page tables adds up to
// more than the rest of a command's work.
namespace largeblocks {

// Requests below this size are left to the ordinary allocator.
inline constexpr std::size_t kMinSize = 256 * 1024;

// A block of at least size bytes, or null when size is below kMinSize or no block can be
// mapped (then the ordinary allocator serves the request).
void *allocate(std::size_t size) noexcept;

// Takes back a block that allocate gave and returns true; false for any other address.
bool release(void *block) noexcept;

} // namespace largeblocks
