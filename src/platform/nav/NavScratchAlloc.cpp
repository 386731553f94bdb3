/*
 * Bump-allocates scratch blocks with Detour's heap as fallback; the buffer grows only in reset,
 * because growing during a build would move blocks already handed out.
 */
#include "platform/nav/NavScratchAlloc.h"

#include <DetourAlloc.h>

namespace scrap {

NavScratchAlloc::~NavScratchAlloc() {
  reset();
}

void NavScratchAlloc::reset() {
  for (void* p : overflow_) dtFree(p);
  overflow_.clear();
  if (needed_ > buffer_.size()) buffer_.resize(needed_);
  used_ = needed_ = 0;
}

void* NavScratchAlloc::alloc(const size_t size) {
  // Rounds up to a multiple of 16: 20 becomes 32.
  const size_t bytes = (size + kAlign - 1) & ~(kAlign - 1);
  needed_ += bytes;
  if (used_ + bytes <= buffer_.size()) {
    void* p = buffer_.data() + used_;
    used_ += bytes;
    return p;
  }
  void* p = dtAlloc(bytes, DT_ALLOC_TEMP);
  if (p) overflow_.push_back(p);
  return p;
}

}  // namespace scrap
