// Tweens of named material properties, owned by the material so IsTweening / Kill find them.
#pragma once

#include <string>

#include "platform/engine/MathTypes.h"
#include "platform/tween/TweenHandle.h"

namespace scrap {
class Material;
}

namespace scrap::Tweens {

/// A named float property ("_CutoutFactor", "_Transparency"); an unset one starts from 0.
/// A null material logs an error and returns an inactive handle, as does MaterialColor.
Tween MaterialFloat(Material* material, std::string property, float end, float duration);
/// A named colour property ("_Color"); an unset one starts from white.
Tween MaterialColor(Material* material, std::string property, const scrap::Color& end,
                    float duration);

inline Tween MaterialFloat(Material& material, std::string property, float end, float duration) {
  return MaterialFloat(&material, std::move(property), end, duration);
}
inline Tween MaterialColor(Material& material, std::string property, const scrap::Color& end,
                           float duration) {
  return MaterialColor(&material, std::move(property), end, duration);
}

}  // namespace scrap::Tweens
