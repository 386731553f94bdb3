// The recycling heap's reserve: blocks made ready up front, topped up rather than added to, and
// large waiting blocks given back on request.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/engine/RecyclingHeap.h"

namespace scrap {
namespace {

TEST(RecyclingHeapTest, ReserveTopsTheListUpAndAllocationsTakeFromIt) {
  constexpr std::size_t kSize = 200;  // a class no other part of this test process uses much
  ASSERT_TRUE(recycling_heap::Reserve(kSize, 64));
  const std::size_t ready = recycling_heap::Waiting(kSize);
  EXPECT_GE(ready, 64u);
  // Reserving again, or reserving less, adds nothing: a second world costs no more memory.
  ASSERT_TRUE(recycling_heap::Reserve(kSize, 64));
  ASSERT_TRUE(recycling_heap::Reserve(kSize, 10));
  EXPECT_EQ(recycling_heap::Waiting(kSize), ready);

  // Blocks of any size in the class come off the list, aligned and distinct, and go back.
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < 40; ++i) {
    void* p = recycling_heap::Allocate(kSize - (i % 3) * 30, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    for (void* q : blocks) ASSERT_NE(p, q);
    blocks.push_back(p);
  }
  EXPECT_EQ(recycling_heap::Waiting(kSize), ready - 40);
  for (void* p : blocks) EXPECT_TRUE(recycling_heap::Free(p));
  EXPECT_EQ(recycling_heap::Waiting(kSize), ready);
}

// A session's peaks of large blocks go back to the system when asked, blocks still in use and
// small blocks' lists (the reserve that keeps steady steps from allocating) stay as they were.
TEST(RecyclingHeapTest, ReleasingWaitingBlocksGivesBackLargeOnesOnly) {
  constexpr std::size_t kSmall = 200, kLarge = 100 * 1024, kFrom = 32 * 1024;
  ASSERT_TRUE(recycling_heap::Reserve(kSmall, 16));
  ASSERT_TRUE(recycling_heap::Reserve(kLarge, 3));
  void* held = recycling_heap::Allocate(kLarge, 16);
  ASSERT_NE(held, nullptr);
  static_cast<char*>(held)[kLarge - 1] = 7;
  const std::size_t small = recycling_heap::Waiting(kSmall);
  const std::size_t large = recycling_heap::Waiting(kLarge);
  ASSERT_GE(large, 2u);

  EXPECT_GE(recycling_heap::ReleaseWaiting(kFrom), large * 128 * 1024);
  EXPECT_EQ(recycling_heap::Waiting(kLarge), 0u);
  EXPECT_EQ(recycling_heap::Waiting(kSmall), small);
  EXPECT_EQ(recycling_heap::ReleaseWaiting(kFrom), 0u) << "nothing waits any more";

  // The block in use is untouched, and freed it waits again like any other.
  EXPECT_EQ(static_cast<char*>(held)[kLarge - 1], 7);
  EXPECT_TRUE(recycling_heap::Free(held));
  EXPECT_EQ(recycling_heap::Waiting(kLarge), 1u);
  void* again = recycling_heap::Allocate(kLarge, 16);
  EXPECT_EQ(again, held);
  EXPECT_TRUE(recycling_heap::Free(again));
}

TEST(RecyclingHeapTest, SizesPastTheLargestClassAreNotReserved) {
  constexpr std::size_t kHuge = std::size_t{8} << 20;
  EXPECT_FALSE(recycling_heap::Reserve(kHuge, 1));
  EXPECT_EQ(recycling_heap::Waiting(kHuge), 0u);
}

}  // namespace
}  // namespace scrap
