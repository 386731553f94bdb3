#include "platform/engine/HeapTuning.h"

#include "platform/engine/RecyclingHeap.h"

#include <cstdlib>  // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace scrap {

void KeepLargeBlocksOutOfTheHeap() {
#if defined(__GLIBC__)
  // glibc's threshold for mapping a block apart starts at 128 KiB and rises to the size of any
  // such block freed, up to 32 MiB. Past that, large short-lived blocks (the software
  // rasteriser makes some every frame) come from the heap, and the small long-lived allocations
  // made between them pin the holes they leave: a drawn session's heap grew about 0.7 MB a
  // stage with no more live data. A fixed threshold keeps them out (and stops the rise).
  mallopt(M_MMAP_THRESHOLD, kOwnPagesFromBytes);
#endif
}

size_t ReturnFreeMemory() {
  const size_t released = recycling_heap::ReleaseWaiting(kOwnPagesFromBytes);
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  return released;
}

HeapFigures ReadHeapFigures() {
  HeapFigures f;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  const struct mallinfo2 m = mallinfo2();
  f.inUse = m.uordblks;
  f.free = m.fordblks;
  f.mapped = m.hblkhd;
#endif
  return f;
}

}  // namespace scrap
