/*
 * Samples the flight curve at fixed time steps and overwrites the line's points; the last, at 0.9
 * s, has 0.405 × gravity added.
 */
#include "game/combat/TrajectoryDrawer.h"

#include "platform/Render.h"

namespace scrap {

void TrajectoryDrawer::UpdateTrajectory(LineRenderer& line, const Vector3& origin,
                                        const Vector3& speed, const Vector3& gravity) {
  line.SetPositionCount(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    const float t = kStepSeconds * static_cast<float>(i);
    line.SetPosition(i, origin + speed * t + gravity * (t * t * 0.5f));
  }
}

}  // namespace scrap
