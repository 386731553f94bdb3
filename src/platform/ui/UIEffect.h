// The cooldown look: greys out and darkens the graphic on its object by an effect factor.
#pragma once

#include "platform/engine/MathTypes.h"
#include "platform/ui/GraphicEffect.h"

namespace scrap {

/// Fades the graphic on its object towards a desaturated, darker version of itself.
/// At factor f each drawn colour becomes mix(rgb, luminance(rgb), f × desaturation) ×
/// (1 − f × darkness), alpha unchanged; a coloured sprite is greyed the same way (a greyscale
/// copy drawn over it at alpha f × desaturation). Factor 0 draws the graphic untouched.
/// Content fields: effectFactor, desaturation, darkness.
class UIEffect : public GraphicEffect {
 public:
  void Load(ContentReader& reader) override;
  void AfterEmit(OverlayWriter& out, Graphic& graphic, const UiRect& rect, float alpha,
                 const EmittedRange& range) override;

  /// 0 normal, 1 full effect (clamped when used). Tween it with Tweens::EffectFactor.
  float effectFactor = 0.0f;
  /// How far the full factor goes towards grey (1 = fully grey).
  float desaturation = 1.0f;
  /// How much the full factor darkens (0.5 = half brightness at factor 1).
  float darkness = 0.5f;

  /// The colour a graphic of colour c is drawn with at the current factor.
  Color Apply(const Color& c) const;
};

}  // namespace scrap
