// Bullet's allocations go through the engine's recycling heap, installed at start-up.
#include "platform/physics/BulletHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdlib>
#include <utility>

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
  // The same hooks each time: calling again changes nothing.
  btAlignedAllocSetCustomAligned(&HeapAllocate, &HeapFree);
}

void ReservePairBlocks() {
  // Payload size, blocks: the busy-stage benchmark's world holds about 2,200 / 500 / 2,000 /
  // 1,500 of these after its hazards' cycles (content car, 100 walkers, 20 ragdolls, 140 wall
  // chunks, 34 projectiles); about 1 MiB in all.
  constexpr std::pair<std::size_t, std::size_t> kBlocks[] = {
      {16, 3072}, {48, 768}, {112, 3072}, {240, 2048}};
  for (auto [payload, count] : kBlocks) recycling_heap::Reserve(payload, count);
}

namespace {
// At start-up, before any Bullet object exists.
[[maybe_unused]] const bool kHeapFromStartUp = (UseBulletHeap(), true);
}  // namespace

}  // namespace scrap::physics_detail
