/*
 * Tests the largeblocks allocator, which hands out big blocks from a limited number of slots, each
 * block starting on a 2 MiB boundary. A request that is too small, too large or finds every slot
 * taken yields nullptr, which leaves it to the ordinary allocator. release answers true only for a
 * block currently handed out. A released block is given again to a later request it is big enough
 * for.
 */
#include "cli/largeblocks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Every block handed out must start on a multiple of this 2 MiB boundary.
constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;

} // namespace

TEST(LargeBlocks, LargeRequestsGetAlignedBlocksOthersAreLeftAlone)
{
    EXPECT_EQ(largeblocks::allocate(largeblocks::kMinSize - 1), nullptr);
    // A size so large that rounding it up to whole pages would overflow must still come back as
    // nullptr.
    EXPECT_EQ(largeblocks::allocate(SIZE_MAX - 4096), nullptr);

    for (const std::size_t size :
         {largeblocks::kMinSize, std::size_t(1474560), std::size_t(kHugePage + 1)}) {
        SCOPED_TRACE(size);
        void *block = largeblocks::allocate(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kHugePage, 0u);
        // Filling every byte proves the whole requested length is usable, not just its first page.
        std::memset(block, 0xE5, size);
        EXPECT_EQ(static_cast<unsigned char *>(block)[size - 1], 0xE5);
        EXPECT_TRUE(largeblocks::release(block));
        // Releasing the same pointer a second time is refused.
        EXPECT_FALSE(largeblocks::release(block));
    }

    void *ordinary = std::malloc(64);
    void *block = largeblocks::allocate(largeblocks::kMinSize);
    // Memory the allocator never handed out, null included, is not claimed, so the caller still
    // frees it.
    EXPECT_FALSE(largeblocks::release(ordinary));
    EXPECT_FALSE(largeblocks::release(nullptr));
    EXPECT_TRUE(largeblocks::release(block));
    std::free(ordinary);
}

TEST(LargeBlocks, ReleasedBlocksAreGivenAgainToRequestsTheyHold)
{
    // Sizes no other test asks for, so that no block they keep fits better.
    void *large = largeblocks::allocate(7 * kHugePage);
    ASSERT_TRUE(largeblocks::release(large));

    // Six huge pages plus one byte still fits the released seven-page block, so that same block
    // returns; eight pages does not fit and needs another.
    void *again = largeblocks::allocate(6 * kHugePage + 1);
    EXPECT_EQ(again, large);
    void *larger = largeblocks::allocate(8 * kHugePage);
    EXPECT_NE(larger, nullptr);
    EXPECT_NE(larger, large);
    EXPECT_TRUE(largeblocks::release(again));
    EXPECT_TRUE(largeblocks::release(larger));
}

TEST(LargeBlocks, BeyondTheSlotsTheOrdinaryAllocatorServesAndSlotsAreReused)
{
    std::vector<void *> blocks;
    // Takes blocks until the slots run out, when nullptr comes back.
    while (void *block = largeblocks::allocate(largeblocks::kMinSize))
        blocks.push_back(block);
    ASSERT_GE(blocks.size(), 8u);
    EXPECT_EQ(largeblocks::allocate(largeblocks::kMinSize), nullptr);

    EXPECT_TRUE(largeblocks::release(blocks.back()));
    blocks.back() = largeblocks::allocate(largeblocks::kMinSize);
    EXPECT_NE(blocks.back(), nullptr);
    for (void *block : blocks)
        EXPECT_TRUE(largeblocks::release(block));
}

TEST(LargeBlocks, ThreadsNeverShareABlock)
{
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            for (int round = 0; round < 50; ++round) {
                auto *block =
                    static_cast<unsigned char *>(largeblocks::allocate(largeblocks::kMinSize));
                if (!block)
                    continue;
                // Each thread fills with its own index and then yields, so a shared block would
                // show another thread's bytes.
                std::memset(block, t, largeblocks::kMinSize);
                std::this_thread::yield();
                const auto end = block + largeblocks::kMinSize;
                if (std::any_of(block, end, [t](unsigned char byte) { return byte != t; }) ||
                    !largeblocks::release(block))
                    ++failures[std::size_t(t)];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}
