// Keeps large short-lived blocks out of the process heap, so a long session's heap stays flat.
#pragma once

namespace scrap {

/// Blocks of at least this many bytes get pages of their own, given back when freed.
constexpr int kOwnPagesFromBytes = 32 * 1024;

/// Call once at start-up, before anything allocates much. With glibc, blocks of
/// kOwnPagesFromBytes and more are mapped apart instead of carved from the heap; elsewhere it
/// does nothing (the platform allocator decides).
void KeepLargeBlocksOutOfTheHeap();

}  // namespace scrap
