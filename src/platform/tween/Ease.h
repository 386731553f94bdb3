// Easing curves that shape a tween's progress over its duration.
#pragma once

#include <optional>
#include <string_view>

namespace scrap {

/// How a tween's value moves from start to end. OutQuad is the default of every tween.
enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
};

/// The eased progress for linear progress t; t is clamped to [0, 1] and both ends map exactly
/// onto themselves, so a finished tween lands exactly on its end value.
float ApplyEase(Ease ease, float t);

/// The ease named like the enumerator ("OutQuad"), or nothing for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);
/// The enumerator's name.
std::string_view EaseName(Ease ease);

}  // namespace scrap
