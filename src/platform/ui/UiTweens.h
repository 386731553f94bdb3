// Tweens of UI values (graphic colour and alpha, image fill, canvas group alpha, effect factor),
// each owned by the component it changes so IsTweening / Kill by that component find it.
#pragma once

#include "platform/engine/MathTypes.h"
#include "platform/tween/TweenHandle.h"

namespace scrap {
class CanvasGroup;
class Graphic;
class Image;
class UIEffect;
}  // namespace scrap

namespace scrap::Tweens {

/// The graphic's whole colour (alpha included). A null graphic logs an error and returns an
/// inactive handle, as do the others below.
Tween Color(Graphic* graphic, const scrap::Color& end, float duration);
/// The graphic's colour alpha only (images and labels).
Tween Fade(Graphic* graphic, float alpha, float duration);
/// A canvas group's alpha.
Tween Fade(CanvasGroup* group, float alpha, float duration);
/// An image's fill amount.
Tween FillAmount(Image* image, float amount, float duration);
/// A UI effect's factor (0 normal, 1 full cooldown look).
Tween EffectFactor(UIEffect* effect, float factor, float duration);

inline Tween Color(Graphic& graphic, const scrap::Color& end, float duration) {
  return Color(&graphic, end, duration);
}
inline Tween Fade(Graphic& graphic, float alpha, float duration) {
  return Fade(&graphic, alpha, duration);
}
inline Tween Fade(CanvasGroup& group, float alpha, float duration) {
  return Fade(&group, alpha, duration);
}
inline Tween FillAmount(Image& image, float amount, float duration) {
  return FillAmount(&image, amount, duration);
}
inline Tween EffectFactor(UIEffect& effect, float factor, float duration) {
  return EffectFactor(&effect, factor, duration);
}

}  // namespace scrap::Tweens
