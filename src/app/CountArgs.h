// Range-checked counts of frames, seconds and stages read from flags and script lines.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace scrap {

/// The most frames a flag or script line may ask for: what the frame counters hold (over a
/// year of play at 60 frames per second).
inline constexpr int64_t kMaxFrameCount = std::numeric_limits<int32_t>::max();
/// The most seconds a flag or script line may ask for: kMaxFrameCount frames, whole seconds.
inline constexpr int64_t kMaxSeconds = kMaxFrameCount / 60;

/// A whole decimal number in [low, high]: digits only (a leading minus when low < 0), no
/// sign, fraction, exponent or spaces. False when the text is not one or does not fit.
bool ParseWholeCount(std::string_view text, int64_t low, int64_t high, int64_t& out);
/// A finite decimal number in [low, high]; fractions and exponents are allowed, hex and
/// "inf" are not. False when the text is not one or does not fit.
bool ParseDecimal(std::string_view text, double low, double high, double& out);
/// "from LOW to HIGH", for the messages of refused counts.
std::string RangeText(int64_t low, int64_t high);

}  // namespace scrap
