// How the player car moves, as the weapons read it: velocity, heading and top speed.
#pragma once

#include "platform/engine/MathTypes.h"

namespace scrap {

/// Reads the registry's car; a scene without one answers a car at rest facing the road.
struct CarMotion {
  /// The car's main body velocity.
  static Vector3 Velocity();
  /// The car's transform forward.
  static Vector3 Forward();
  static float MaxSpeed();
};

}  // namespace scrap
