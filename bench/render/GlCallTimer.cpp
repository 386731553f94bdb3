/*
 * Keeps per-thread totals of the time, calls and heap allocations spent in GL. GlCallScope objects
 * feed them, and a shared depth counter lets only the outermost scope on a thread record its span.
 */
#include "render/GlCallTimer.h"

#include <cstdlib>

#include "AllocationCounter.h"

namespace scrap::bench {
namespace {
thread_local double t_glSeconds = 0;
thread_local uint64_t t_glCalls = 0;
thread_local uint64_t t_glAllocations = 0;
thread_local int t_depth = 0;  // a GL call made from inside another counts once
}  // namespace

void SoftwareDriverOnCallingThread() {
  setenv("LP_NUM_THREADS", "0", 1);
}

double GlSeconds() {
  return t_glSeconds;
}

uint64_t GlCalls() {
  return t_glCalls;
}

uint64_t GlAllocations() {
  return t_glAllocations;
}

GlCallScope::GlCallScope()
    : start_(t_depth == 0 ? NowSeconds() : 0), allocations_(t_depth == 0 ? AllocationCount() : 0) {
  ++t_depth;
}

GlCallScope::~GlCallScope() {
  // Nested scopes add nothing, as their time already lies within the outer span.
  if (--t_depth == 0) {
    t_glSeconds += NowSeconds() - start_;
    t_glAllocations += AllocationCount() - allocations_;
    ++t_glCalls;
  }
}

}  // namespace scrap::bench
