// The recycling heap's reserve: blocks made ready up front, topped up rather than added to.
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

TEST(RecyclingHeapTest, SizesPastTheLargestClassAreNotReserved) {
  constexpr std::size_t kHuge = std::size_t{8} << 20;
  EXPECT_FALSE(recycling_heap::Reserve(kHuge, 1));
  EXPECT_EQ(recycling_heap::Waiting(kHuge), 0u);
}

}  // namespace
}  // namespace scrap
