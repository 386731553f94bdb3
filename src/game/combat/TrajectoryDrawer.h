// The cannon's aiming arc: where a shell fired now would fly.
#pragma once

#include "platform/engine/MathTypes.h"

namespace scrap {

class LineRenderer;

struct TrajectoryDrawer {
  static constexpr int kPoints = 10;
  static constexpr float kStepSeconds = 0.1f;

  /// Ten world points along origin + speed × t + gravity × t² / 2, t = 0, 0.1 ... 0.9 s.
  static void UpdateTrajectory(LineRenderer& lineRender, const Vector3& origin,
                               const Vector3& speed, const Vector3& gravity);
};

}  // namespace scrap
