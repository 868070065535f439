#include "cli/largeblocks.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>

namespace largeblocks {

namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;
// Released blocks stay mapped up to this total, for the next image of a batch to reuse
// without faulting in its pages again.
constexpr std::size_t kMaxKeptBytes = 64 * 1024 * 1024;

struct Block
{
    void *address = nullptr; // null: the slot is free
    std::size_t length = 0;
    bool inUse = false;
};

// More blocks at once than there are slots are left to the ordinary allocator.
std::mutex g_mutex;
std::array<Block, 64> g_blocks;
std::size_t g_keptBytes = 0;

// length bytes starting on a huge page boundary, or null.
void *mapAligned(std::size_t length)
{
    void *mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::uintptr_t end = start + length + kHugePage; end > aligned + length)
        ::munmap(reinterpret_cast<void *>(aligned + length), end - aligned - length);
    void *address = reinterpret_cast<void *>(aligned);
    // Without huge pages the block still works, page by page.
    ::madvise(address, length, MADV_HUGEPAGE);
    return address;
}

void unmap(Block &block)
{
    ::munmap(block.address, block.length);
    block = {};
}

// The smallest kept block of at least length bytes, or null.
Block *keptBlock(std::size_t length)
{
    Block *best = nullptr;
    for (Block &block : g_blocks) {
        if (block.address && !block.inUse && block.length >= length &&
            (!best || block.length < best->length))
            best = &block;
    }
    return best;
}

// A free slot, made by unmapping a kept block when there is none; null when all are in use.
Block *freeSlot()
{
    Block *kept = nullptr;
    for (Block &block : g_blocks) {
        if (!block.address)
            return &block;
        if (!block.inUse)
            kept = &block;
    }
    if (kept) {
        g_keptBytes -= kept->length;
        unmap(*kept);
    }
    return kept;
}

} // namespace

void *allocate(std::size_t size) noexcept
{
    if (size < kMinSize || size > SIZE_MAX / 2)
        return nullptr;
    const std::size_t length = (size + kHugePage - 1) / kHugePage * kHugePage;
    const std::lock_guard lock(g_mutex);
    if (Block *kept = keptBlock(length)) {
        kept->inUse = true;
        g_keptBytes -= kept->length;
        return kept->address;
    }
    Block *slot = freeSlot();
    if (!slot)
        return nullptr;
    void *address = mapAligned(length);
    if (address)
        *slot = {address, length, true};
    return address;
}

bool release(void *address) noexcept
{
    // Every block starts on a huge page boundary, which the ordinary allocator's hardly ever do.
    if (!address || reinterpret_cast<std::uintptr_t>(address) % kHugePage != 0)
        return false;
    const std::lock_guard lock(g_mutex);
    for (Block &block : g_blocks) {
        if (block.address != address || !block.inUse)
            continue;
        if (g_keptBytes + block.length <= kMaxKeptBytes) {
            block.inUse = false;
            g_keptBytes += block.length;
        } else {
            unmap(block);
        }
        return true;
    }
    return false;
}

} // namespace largeblocks
