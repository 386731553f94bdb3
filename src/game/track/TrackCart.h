// The moving marker of the track development scene: rolls along +z at a steady speed, riding
// the endless road it is followed by.
#pragma once

#include "platform/Engine.h"

namespace scrap {

class ProceduralSpline;

/// Moves its object forward and keeps it on the road of the track generator.
class TrackCart : public Component {
 public:
  /// World units per second along +z.
  float speed = 12.0f;
  /// Height of the object's pivot above the road.
  float heightAboveRoad = 0.5f;
  Ref<ProceduralSpline> track;

  void Load(ContentReader& reader) override;
  void Update() override;
};

}  // namespace scrap
