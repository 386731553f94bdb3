/*
 * Keeps one process-wide tally of allocation requests and leaves the real work to glibc. The C
 * functions and the operator new forms bump the tally before they ask for memory, so a request
 * that then fails is still counted, while releases leave it alone. AllocationCount reads the
 * running total, so a stretch of code is measured by subtracting two readings. Aligned or not,
 * each block comes from glibc's heap, which is why __libc_free can serve free and all the delete
 * forms alike.
 */
#include "AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

// glibc's own allocator entry points. Defining malloc and friends here replaces them for the
// whole process (shared libraries included, which glibc supports), and each replacement counts
// and forwards; operator new goes straight to them so one allocation counts once.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

// Initialised at compile time, because malloc can run before this file's dynamic initialisers
// would.
constinit std::atomic<uint64_t> g_allocations{0};

inline void Count() {
  // Relaxed is enough: the add is atomic, so no thread's count is lost, and no other data is
  // ordered by it.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
}

void* NewOrThrow(std::size_t size) {
  Count();
  // operator new must not return null for a zero size, which malloc(0) may do, so 0 asks for 1
  // byte.
  if (void* p = __libc_malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AlignedNewOrThrow(std::size_t size, std::align_val_t align) {
  Count();
  auto a = static_cast<std::size_t>(align);
  // Raises small alignments to pointer size: with 8-byte pointers, 4 becomes 8 and 32 stays 32.
  if (void* p = __libc_memalign(a < sizeof(void*) ? sizeof(void*) : a, size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace scrap::bench {
uint64_t AllocationCount() {
  return g_allocations.load(std::memory_order_relaxed);
}
}  // namespace scrap::bench

extern "C" {

void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) {
  // Counts one per call, even when the block is resized in place.
  Count();
  return __libc_realloc(p, size);
}

void free(void* p) {
  __libc_free(p);
}

void* memalign(size_t align, size_t size) {
  Count();
  return __libc_memalign(align, size);
}

void* aligned_alloc(size_t align, size_t size) {
  Count();
  return __libc_memalign(align, size);
}

int posix_memalign(void** out, size_t align, size_t size) {
  // A power of two shares no bit with itself minus one: 24 & 23 is 16, so 24 is refused. Refused
  // calls are not counted.
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
  Count();
  void* p = __libc_memalign(align, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

}  // extern "C"

void* operator new(std::size_t size) {
  return NewOrThrow(size);
}
void* operator new[](std::size_t size) {
  return NewOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Count();
  return __libc_malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  Count();
  return __libc_malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) {
  return AlignedNewOrThrow(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return AlignedNewOrThrow(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  // The function is noexcept, so a bad_alloc that escaped would end the process; it becomes the
  // null that nothrow callers test for.
  try {
    return AlignedNewOrThrow(size, align);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return AlignedNewOrThrow(size, align);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  __libc_free(p);
}
void operator delete[](void* p) noexcept {
  __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  __libc_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  __libc_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  __libc_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  __libc_free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  __libc_free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  __libc_free(p);
}
