#include "platform/nav/NavHeap.h"

#include <DetourAlloc.h>

#include <cstdlib>

#include "platform/engine/RecyclingHeap.h"

namespace scrap::nav_detail {

namespace {

void* DetourAllocate(size_t size, dtAllocHint) {
  return recycling_heap::Allocate(size, 16);
}

void DetourFree(void* p) {
  // Every Detour block is the heap's: it is installed before the first one is made.
  recycling_heap::Free(p);
}

}  // namespace

void UseDetourHeap() {
  // The same hooks each time: calling again changes nothing.
  dtAllocSetCustom(&DetourAllocate, &DetourFree);
}

namespace {
[[maybe_unused]] const bool kDetourHeapFromStartUp = (UseDetourHeap(), true);
}  // namespace

}  // namespace scrap::nav_detail
