// What the game sounds like from moment to moment: the engine loop following the car, the
// music of the garage and the road, and the wheels' thumps on landing.
#pragma once

#include <vector>

#include "platform/Engine.h"

namespace scrap {

/// One per scene (on the scene root's "Audio" object); reads the car and the screen each frame.
class GameAudio : public Component {
 public:
  /// A wheel must have been off the ground this long for its landing to thump.
  float minAirSeconds = 0.2f;
  /// Below this falling speed (m/s) a landing makes no sound; at fullFallSpeed it is loudest.
  float minFallSpeed = 1.5f;
  float fullFallSpeed = 8.0f;
  /// Ground within the wheel's radius plus this counts as touching.
  float groundMargin = 0.15f;

  void Load(ContentReader& reader) override;
  void Update() override;
  void FixedUpdate() override;

 private:
  std::vector<float> airTime_;
};

}  // namespace scrap
