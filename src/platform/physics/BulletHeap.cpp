// Bullet's allocations go through the engine's recycling heap, installed at start-up.
#include "platform/physics/BulletHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>

#include "platform/engine/RecyclingHeap.h"

namespace scrap::physics_detail {

namespace {

void* HeapAllocate(size_t size, int alignment) {
  return recycling_heap::Allocate(size, alignment > 0 ? static_cast<size_t>(alignment) : 16);
}

void HeapFree(void* payload) {
  if (recycling_heap::Free(payload)) return;
  // Made by Bullet's own allocator before the heap took over: its layout keeps the block's
  // start just before the payload.
  std::free(static_cast<void**>(payload)[-1]);
}

}  // namespace

void UseBulletHeap() {
  static const bool installed = [] {
    btAlignedAllocSetCustomAligned(&HeapAllocate, &HeapFree);
    return true;
  }();
  (void)installed;
}

namespace {
// At start-up, before any Bullet object exists.
[[maybe_unused]] const bool kHeapFromStartUp = (UseBulletHeap(), true);
}  // namespace

}  // namespace scrap::physics_detail
