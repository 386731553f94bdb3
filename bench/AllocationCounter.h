// Counts heap allocations made by the benchmark process, so a benchmark can prove that steady
// frames allocate nothing.
#pragma once

#include <cstdint>

namespace scrap::bench {

/// Allocations since the process started.
uint64_t AllocationCount();

}  // namespace scrap::bench
