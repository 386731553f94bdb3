// Counters that stop at the int limits instead of wrapping round.
#pragma once

#include <cstdint>
#include <limits>

namespace scrap {

/// a + b clamped to the 32-bit int range: a balance or a count near the top never turns into a
/// large negative one (and is never saved that way).
constexpr int SaturatingAdd(int a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + static_cast<int64_t>(b);
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

}  // namespace scrap
