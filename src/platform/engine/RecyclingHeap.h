// A recycling heap for a library's own allocations: small blocks come back through free lists.
#pragma once

#include <cstddef>

namespace scrap {

/// Blocks up to 4 MiB (header included) in power-of-two classes are kept on free lists when
/// freed and handed out again; larger or over-aligned blocks go to the system. Each block
/// carries a header, so freeing needs no size. Thread-safe; shared by the libraries routed here
/// (Bullet, Detour), which keep their high-water mark.
namespace recycling_heap {

/// A block of at least size bytes aligned to alignment (at least 16); null when out of memory.
void* Allocate(std::size_t size, std::size_t alignment);
/// Frees a block made by Allocate; false (nothing done) for any other pointer that carries no
/// header of this heap.
bool Free(void* payload);
/// Makes sure at least count blocks that fit size bytes wait on their free list, so a library
/// whose live blocks of that size reach a new peak takes them from the list instead of the
/// system; false when out of memory or size is not kept on a list.
bool Reserve(std::size_t size, std::size_t count);
/// How many blocks that fit size bytes wait on their free list (0 for sizes not kept).
std::size_t Waiting(std::size_t size);
/// Gives the system the waiting blocks of fromBytes and up (header included): a session's
/// peaks of large blocks (navigation tiles, collision trees of long roads) would otherwise stay
/// held for good. Returns the bytes given back.
std::size_t ReleaseWaiting(std::size_t fromBytes);

}  // namespace recycling_heap
}  // namespace scrap
