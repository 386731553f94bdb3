// The pose and lens one virtual camera (or a blend of two) asks the real camera to take.
#pragma once

#include "platform/engine/MathTypes.h"

namespace scrap {

/// What a virtual camera produces each frame.
struct CameraState {
  Vector3 position{0};
  Quaternion rotation{1, 0, 0, 0};
  float fieldOfView = 60.0f;

  /// Blend between two states, t in [0, 1] (rotation along the shortest arc).
  static CameraState Lerp(const CameraState& a, const CameraState& b, float t);
};

}  // namespace scrap
