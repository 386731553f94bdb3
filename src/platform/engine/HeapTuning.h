// Keeps a long session's heap flat: large short-lived blocks apart, free memory given back.
#pragma once

#include <cstddef>

namespace scrap {

/// Blocks of at least this many bytes get pages of their own, given back when freed.
constexpr int kOwnPagesFromBytes = 32 * 1024;

/// Call once at start-up, before anything allocates much. With glibc, blocks of
/// kOwnPagesFromBytes and more are mapped apart instead of carved from the heap; elsewhere it
/// does nothing (the platform allocator decides).
void KeepLargeBlocksOutOfTheHeap();

/// Gives the system back memory the heaps keep free: the recycling heap's waiting blocks of
/// kOwnPagesFromBytes and up, and (glibc) the free pages inside the process heap. For a moment
/// when much has just been freed (a level left behind), not for every frame: large blocks are
/// mapped again when next needed. Returns the recycling heap's bytes given back.
size_t ReturnFreeMemory();

/// What the allocator holds, in bytes (all zero where the platform does not say).
struct HeapFigures {
  size_t inUse = 0;   // live blocks in the heap and arenas
  size_t free = 0;    // free space kept in the heap and arenas
  size_t mapped = 0;  // blocks with pages of their own
};
HeapFigures ReadHeapFigures();

}  // namespace scrap
