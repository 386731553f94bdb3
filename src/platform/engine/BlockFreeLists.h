// Free lists of memory blocks by size class, for the engine's recycling allocators.
#pragma once

#include <cstddef>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace scrap {

/// Blocks waiting to be handed out again, one list per size class; thread-safe. A waiting
/// block is poisoned under AddressSanitizer past its link, so a use after free is still seen.
template <std::size_t Classes>
class BlockFreeLists {
 public:
  /// A waiting block of class c, usable over bytes again; null when none waits.
  void* Take(std::size_t c, std::size_t bytes) {
    Link* f = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      f = free_[c];
      if (f) {
        free_[c] = f->next;
        --waiting_[c];
      }
    }
    if (f) Unpoison(f, bytes);
    return f;
  }
  /// Keeps a block of class c and size bytes for a later Take.
  void Give(std::size_t c, void* block, std::size_t bytes) {
    auto* f = static_cast<Link*>(block);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      f->next = free_[c];
      free_[c] = f;
      ++waiting_[c];
    }
    Poison(static_cast<char*>(block) + sizeof(Link), bytes - sizeof(Link));
  }
  /// Hands every waiting block of class c to release (each usable over bytes) and keeps none.
  template <class Release>
  void TakeAll(std::size_t c, std::size_t bytes, Release release) {
    Link* f = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      f = free_[c];
      free_[c] = nullptr;
      waiting_[c] = 0;
    }
    while (f) {
      Link* next = f->next;
      Unpoison(f, bytes);
      release(static_cast<void*>(f));
      f = next;
    }
  }
  /// How many blocks of class c wait.
  std::size_t Waiting(std::size_t c) {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_[c];
  }

 private:
  struct Link {
    Link* next;
  };
  static void Poison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(p, n);
#endif
  }
  static void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
  }

  std::mutex mutex_;
  Link* free_[Classes] = {};
  std::size_t waiting_[Classes] = {};
};

}  // namespace scrap
