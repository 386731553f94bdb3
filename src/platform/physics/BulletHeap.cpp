// Bullet's recycling heap: blocks up to 8 KiB in power-of-two classes, kept on free lists when
// Bullet frees them and handed out again; larger or over-aligned blocks go to the system.
#include "platform/physics/BulletHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>

#include "platform/engine/BlockFreeLists.h"

namespace scrap::physics_detail {

namespace {

constexpr uint32_t kHeapMagic = 0x5C7A11EDu;
constexpr uint32_t kSystemBlock = 0xFFFFFFFFu;
constexpr size_t kHeaderSize = 16;  // keeps the payload 16-byte aligned
constexpr size_t kSmallestBlock = 32;
constexpr int kBlockClasses = 9;  // 32 B .. 8 KiB, header included

struct BlockHeader {
  uint32_t magic;
  uint32_t blockClass;  // kSystemBlock: from the system, base is what to free
  void* base;
};
static_assert(sizeof(BlockHeader) <= kHeaderSize);

using RecyclingHeap = BlockFreeLists<kBlockClasses>;

// Never destroyed: Bullet objects with static lifetime are freed after everything else.
RecyclingHeap& Heap() {
  static RecyclingHeap* heap = new RecyclingHeap;
  return *heap;
}

int BlockClass(size_t bytes) {
  size_t block = kSmallestBlock;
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

void* HeapAllocate(size_t size, int alignment) {
  const int c = alignment <= 16 ? BlockClass(size + kHeaderSize) : -1;
  if (c >= 0) {
    void* block = Heap().Take(static_cast<size_t>(c), kSmallestBlock << c);
    if (!block) block = std::malloc(kSmallestBlock << c);
    if (!block) return nullptr;
    return Stamp(block, static_cast<char*>(block) + kHeaderSize, static_cast<uint32_t>(c));
  }
  const size_t align = alignment > 16 ? static_cast<size_t>(alignment) : 16;
  void* base = std::malloc(size + kHeaderSize + align);
  if (!base) return nullptr;
  auto at = reinterpret_cast<uintptr_t>(base) + kHeaderSize;
  at = (at + align - 1) & ~(static_cast<uintptr_t>(align) - 1);
  return Stamp(base, reinterpret_cast<void*>(at), kSystemBlock);
}

void HeapFree(void* payload) {
  if (!payload) return;
  auto* header = reinterpret_cast<BlockHeader*>(static_cast<char*>(payload) - kHeaderSize);
  if (header->magic != kHeapMagic) {
    // Made by Bullet's own allocator before the heap took over: its layout keeps the block's
    // start just before the payload.
    std::free(static_cast<void**>(payload)[-1]);
    return;
  }
  header->magic = 0;
  if (header->blockClass == kSystemBlock) {
    std::free(header->base);
    return;
  }
  // The free list's link overwrites the header: read it first.
  const uint32_t c = header->blockClass;
  Heap().Give(c, header->base, kSmallestBlock << c);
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
