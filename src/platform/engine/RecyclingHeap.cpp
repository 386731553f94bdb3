/*
 * Serves allocations from per-size free lists and falls back to malloc. Allocate rounds a request
 * up to a block class, takes a waiting block or a new one, and stamps a header just before the
 * payload. Free reads that header to learn where the block belongs. Reserve fills a list ahead of
 * need, and ReleaseWaiting empties lists back to the system.
 */
#include "platform/engine/RecyclingHeap.h"

#include <cstdint>
#include <cstdlib>

#include "platform/engine/BlockFreeLists.h"

namespace scrap::recycling_heap {

namespace {

constexpr uint32_t kHeapMagic = 0x5C7A11EDu;
constexpr uint32_t kSystemBlock = 0xFFFFFFFFu;
constexpr std::size_t kHeaderSize = 16;  // keeps the payload 16-byte aligned
constexpr std::size_t kSmallestBlock = 32;
constexpr int kBlockClasses = 18;  // 32 B .. 4 MiB, header included

struct BlockHeader {
  uint32_t magic;
  uint32_t blockClass;  // kSystemBlock: from the system, base is what to free
  void* base;
};
static_assert(sizeof(BlockHeader) <= kHeaderSize);

using Lists = BlockFreeLists<kBlockClasses>;

// Never destroyed: library objects with static lifetime are freed after everything else.
Lists& Heap() {
  static Lists* heap = new Lists;
  return *heap;
}

// The smallest class that holds the bytes, or -1 above 4 MiB. A request of 100 bytes plus its
// header is 116, which goes into class 2 (128 bytes).
int BlockClass(std::size_t bytes) {
  std::size_t block = kSmallestBlock;
  for (int c = 0; c < kBlockClasses; ++c, block <<= 1) {
    if (bytes <= block) return c;
  }
  return -1;
}

void* Stamp(void* base, void* payload, uint32_t blockClass) {
  auto* header = reinterpret_cast<BlockHeader*>(static_cast<char*>(payload) - kHeaderSize);
  header->magic = kHeapMagic;
  header->blockClass = blockClass;
  header->base = base;
  return payload;
}

}  // namespace

void* Allocate(std::size_t size, std::size_t alignment) {
  const int c = alignment <= 16 ? BlockClass(size + kHeaderSize) : -1;
  if (c >= 0) {
    void* block = Heap().Take(static_cast<std::size_t>(c), kSmallestBlock << c);
    if (!block) block = std::malloc(kSmallestBlock << c);
    if (!block) return nullptr;
    return Stamp(block, static_cast<char*>(block) + kHeaderSize, static_cast<uint32_t>(c));
  }
  const std::size_t align = alignment > 16 ? alignment : 16;
  // The extra align bytes cover the worst rounding below. With align 64 and base 0x1010, the
  // payload starts at 0x1040 and its header at 0x1030.
  void* base = std::malloc(size + kHeaderSize + align);
  if (!base) return nullptr;
  auto at = reinterpret_cast<uintptr_t>(base) + kHeaderSize;
  // Rounds up by masking, which works only for a power-of-two alignment.
  at = (at + align - 1) & ~(static_cast<uintptr_t>(align) - 1);
  return Stamp(base, reinterpret_cast<void*>(at), kSystemBlock);
}

bool Free(void* payload) {
  if (!payload) return true;
  auto* header = reinterpret_cast<BlockHeader*>(static_cast<char*>(payload) - kHeaderSize);
  if (header->magic != kHeapMagic) return false;
  header->magic = 0;
  if (header->blockClass == kSystemBlock) {
    std::free(header->base);
    return true;
  }
  // The free list's link overwrites the header: read it first.
  const uint32_t c = header->blockClass;
  Heap().Give(c, header->base, kSmallestBlock << c);
  return true;
}

std::size_t Waiting(std::size_t size) {
  const int c = BlockClass(size + kHeaderSize);
  return c < 0 ? 0 : Heap().Waiting(static_cast<std::size_t>(c));
}

std::size_t ReleaseWaiting(std::size_t fromBytes) {
  std::size_t released = 0;
  for (int c = 0; c < kBlockClasses; ++c) {
    const std::size_t bytes = kSmallestBlock << c;
    // Whole block sizes are compared: a fromBytes of 100 keeps the 32 and 64 byte classes and
    // releases from 128 up.
    if (bytes < fromBytes) continue;
    Heap().TakeAll(static_cast<std::size_t>(c), bytes, [&](void* block) {
      std::free(block);
      released += bytes;
    });
  }
  return released;
}

bool Reserve(std::size_t size, std::size_t count) {
  const int c = BlockClass(size + kHeaderSize);
  if (c < 0) return false;
  const auto cls = static_cast<std::size_t>(c);
  const std::size_t bytes = kSmallestBlock << c;
  // Blocks already waiting count: with 3 waiting and a count of 5, two are allocated. They go on
  // the list without a header, which Allocate stamps when it hands them out.
  for (std::size_t n = Heap().Waiting(cls); n < count; ++n) {
    void* block = std::malloc(bytes);
    if (!block) return false;
    Heap().Give(cls, block, bytes);
  }
  return true;
}

}  // namespace scrap::recycling_heap
