/*
 * Drives one or two colour channels of the sky material, each with its own duration, curve, timer
 * and pair of colours. Update passes a channel's members by reference, so the single blending
 * routine stores its progress back into the component.
 */
#include "game/core/GradientSkybox.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(GradientSkybox);

void GradientSkybox::Load(ContentReader& r) {
  r.Read("spaceMaterial", spaceMaterial);
  r.Read("topDuration", topDuration);
  r.Read("topColorAnimationCurve", topColorAnimationCurve);
  r.Read("bottomDuration", bottomDuration);
  r.Read("bottomColorAnimationCurve", bottomColorAnimationCurve);
  r.Read("topAndBottom", topAndBottom);
  if (topDuration <= 0 || bottomDuration <= 0) r.Fail("durations must be above 0");
}

void GradientSkybox::Update() {
  if (!spaceMaterial) return;
  UpdateChannel({topDuration, topColorAnimationCurve, topCounter, topCurrentLerpTime,
                 topOriginalColor, topDesiredColor, "_Color2"});
  if (topAndBottom) {
    UpdateChannel({bottomDuration, bottomColorAnimationCurve, bottomCounter, bottomCurrentLerpTime,
                   bottomOriginalColor, bottomDesiredColor, "_Color1"});
  }
}

void GradientSkybox::UpdateChannel(Channel c) {
  c.lerpTime += Time::DeltaTime();
  if (c.lerpTime > c.duration) c.lerpTime = 0.0f;
  // The counter is the game time of the next draw: with duration 10, a draw at 12 sets it to 22.
  // Starting from the material's present colour makes the new blend continue from what is shown.
  if (c.counter <= Time::GameTime()) {
    c.original = spaceMaterial->GetColor(c.property);
    const float red = Random::Value();
    const float green = Random::Value();
    const float blue = Random::Value();
    c.desired = {red, green, blue, 1.0f};
    c.counter = Time::GameTime() + c.duration;
  }
  const float w = math::Clamp01(c.curve.Evaluate(c.lerpTime / c.duration));
  spaceMaterial->SetColor(c.property, Lerp(c.original, c.desired, w));
}

}  // namespace scrap
