// A gradient sky that keeps drifting between random colours.
#pragma once

#include <memory>

#include "platform/Engine.h"
#include "platform/Render.h"

namespace scrap {

/// Every frame the top colour ("_Color2"), and with topAndBottom the bottom one ("_Color1"),
/// move along their curve towards a random colour drawn once per duration.
class GradientSkybox : public Component {
 public:
  std::shared_ptr<Material> spaceMaterial;
  float topDuration = 10.0f;
  AnimationCurve topColorAnimationCurve;
  float bottomDuration = 10.0f;
  AnimationCurve bottomColorAnimationCurve;
  float topCounter = 0.0f;
  float topCurrentLerpTime = 0.0f;
  float bottomCounter = 0.0f;
  float bottomCurrentLerpTime = 0.0f;
  Color topOriginalColor, topDesiredColor, bottomOriginalColor, bottomDesiredColor;
  bool topAndBottom = false;

  void Load(ContentReader& reader) override;
  void Update() override;

 private:
  struct Channel {
    float& duration;
    AnimationCurve& curve;
    float& counter;
    float& lerpTime;
    Color& original;
    Color& desired;
    const char* property;
  };
  void UpdateChannel(Channel c);
};

}  // namespace scrap
