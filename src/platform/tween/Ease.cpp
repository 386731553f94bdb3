/*
 * Maps linear progress to eased progress with closed-form curves, and converts between eases and
 * their names through one table. The checks for both ends come first, so the formulas only see t
 * strictly between 0 and 1.
 */
#include "platform/tween/Ease.h"

#include <cmath>

namespace scrap {

namespace {
constexpr float kPi = 3.14159265358979323846f;
// In the same order as the Ease enumerators: both lookups cast between table index and enumerator,
// so reordering one without the other gives wrong names.
constexpr std::string_view kNames[] = {"Linear",   "InSine",    "OutSine",   "InOutSine",
                                       "InQuad",   "OutQuad",   "InOutQuad", "InCubic",
                                       "OutCubic", "InOutCubic"};
}  // namespace

float ApplyEase(Ease ease, float t) {
  // NaN falls into the first branch: a broken clock never produces a broken value.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
      return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
      return 0.5f * (1.0f - std::cos(kPi * t));
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      // The halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
      return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      float u = 1.0f - t;
      return 1.0f - 4.0f * u * u * u;
    }
  }
  // Reached only by a value outside the enumerators, which then moves linearly.
  return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (size_t i = 0; i < std::size(kNames); ++i) {
    if (kNames[i] == name) return static_cast<Ease>(i);
  }
  return std::nullopt;
}

std::string_view EaseName(Ease ease) {
  auto i = static_cast<size_t>(ease);
  return i < std::size(kNames) ? kNames[i] : std::string_view("?");
}

}  // namespace scrap
