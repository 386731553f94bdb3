// The GL share of a frame: time spent inside GL calls, as the benchmark binary's timed GL
// entry points (GlCallTiming.cpp) count it, so the engine's own time (a frame's time outside
// GL) can be told apart from the driver's. The monotonic clock is read (about 20 ns, no system
// call); run the software driver without worker threads (LP_NUM_THREADS=0, see
// SoftwareDriverOnCallingThread) so its work happens inside the calls and nothing else shares
// the benchmark's core.
#pragma once

#include <time.h>

#include <cstdint>

namespace scrap::bench {

/// Monotonic seconds.
inline double NowSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// Makes Mesa's software rasteriser do its work on the thread that calls GL (call before the
/// window opens).
void SoftwareDriverOnCallingThread();

/// Seconds the calling thread spent inside GL calls so far, and how many it made.
double GlSeconds();
uint64_t GlCalls();
/// Heap allocations made inside GL calls (the driver's) on the calling thread so far.
uint64_t GlAllocations();

/// Adds the time of its lifetime to the GL share (one per GL call).
class GlCallScope {
 public:
  GlCallScope();
  ~GlCallScope();
  GlCallScope(const GlCallScope&) = delete;
  GlCallScope& operator=(const GlCallScope&) = delete;

 private:
  double start_;
  uint64_t allocations_;
};

}  // namespace scrap::bench
