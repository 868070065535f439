#include "cli/largeblocks.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <sys/mman.h>

namespace largeblocks {

namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;

// The blocks in use; more at once than this are left to the ordinary allocator.
struct Slot
{
    std::atomic<bool> taken{false};
    std::atomic<void *> block{nullptr};
    std::size_t length = 0;
};
std::array<Slot, 64> g_slots;
// Blocks in use, so that releasing memory of the ordinary allocator need not look through
// the slots while there are none.
std::atomic<int> g_inUse{0};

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
    void *block = reinterpret_cast<void *>(aligned);
    // Without huge pages the block still works, page by page.
    ::madvise(block, length, MADV_HUGEPAGE);
    return block;
}

} // namespace

void *allocate(std::size_t size) noexcept
{
    if (size < kMinSize || size > SIZE_MAX / 2)
        return nullptr;
    for (Slot &slot : g_slots) {
        if (slot.taken.exchange(true, std::memory_order_acquire))
            continue;
        const std::size_t length = (size + kHugePage - 1) / kHugePage * kHugePage;
        void *block = mapAligned(length);
        if (!block) {
            slot.taken.store(false, std::memory_order_release);
            return nullptr;
        }
        slot.length = length;
        g_inUse.fetch_add(1, std::memory_order_acq_rel);
        slot.block.store(block, std::memory_order_release);
        return block;
    }
    return nullptr;
}

bool release(void *block) noexcept
{
    // Every block starts on a huge page boundary, which the ordinary allocator's hardly ever do.
    if (!block || reinterpret_cast<std::uintptr_t>(block) % kHugePage != 0 ||
        g_inUse.load(std::memory_order_acquire) == 0)
        return false;
    for (Slot &slot : g_slots) {
        if (slot.block.load(std::memory_order_acquire) != block)
            continue;
        ::munmap(block, slot.length);
        slot.block.store(nullptr, std::memory_order_relaxed);
        g_inUse.fetch_sub(1, std::memory_order_acq_rel);
        slot.taken.store(false, std::memory_order_release);
        return true;
    }
    return false;
}

} // namespace largeblocks
