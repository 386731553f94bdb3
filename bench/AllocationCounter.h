// Counts every heap allocation made by the benchmark process (operator new in all its forms,
// malloc, calloc, realloc and the aligned C allocators), so "no allocations" covers Bullet,
// Recast, the text layout and the GL driver as well as our own code.
#pragma once

#include <cstdint>

namespace scrap::bench {

/// Allocations since the process started, on every thread.
uint64_t AllocationCount();

/// Allocations made between construction and PerIteration(n) / Count(). Read it before
/// writing any benchmark counter: reporting a counter allocates.
class AllocationScope {
 public:
  AllocationScope() : start_(AllocationCount()) {}
  uint64_t Count() const { return AllocationCount() - start_; }
  double PerIteration(int64_t iterations) const {
    return iterations > 0 ? static_cast<double>(Count()) / static_cast<double>(iterations) : 0;
  }

 private:
  uint64_t start_;
};

}  // namespace scrap::bench
