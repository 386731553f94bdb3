// A bright band that sweeps across the image on its object while the component is enabled.
#pragma once

#include "platform/ui/GraphicEffect.h"

namespace scrap {

/// Sweeps a white band left to right across its object's Image, once per duration + loopDelay,
/// for as long as it is enabled; enabling starts a sweep from the left edge. The band is drawn
/// as extra overlay quads in the image's shape (the sprite's alpha), blended over the image with
/// alpha = brightness at its core, falling to 0 over its soft edges. Time is unscaled, so a
/// paused game still shines. Only Image graphics shine; other graphics are left alone.
/// Content fields: width, softness, brightness, duration, loopDelay.
class UIShiny : public GraphicEffect {
 public:
  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void Update() override;
  void AfterEmit(OverlayWriter& out, Graphic& graphic, const UiRect& rect, float alpha,
                 const EmittedRange& range) override;

  /// Band width as a fraction of the image width (0..1).
  float width = 0.25f;
  /// Fraction of the band that fades out towards its edges (0 hard edges, 1 no solid core).
  float softness = 1.0f;
  /// Alpha of the white at the band's core (0..1).
  float brightness = 1.0f;
  /// Seconds one sweep takes.
  float duration = 1.0f;
  /// Seconds between the end of one sweep and the start of the next.
  float loopDelay = 2.0f;

  /// Starts a sweep from the left edge now.
  void Play() { elapsed_ = 0.0f; }
  /// Sweep progress 0 (band just left of the image) to 1 (just past the right edge); below 0
  /// while waiting between sweeps.
  float Location() const;
  /// The band's centre and half width along the rectangle's x, in its local units, or false
  /// while no band is on the image.
  bool Band(const UiRect& rect, float& center, float& halfWidth) const;

 private:
  float elapsed_ = 0.0f;
};

}  // namespace scrap
