// Development aid: key T launches a test projectile that reaches the target after a set time.
#pragma once

#include "platform/Engine.h"

namespace scrap {

/// On a launcher object of a development scene.
class BalisticsTest : public Component {
 public:
  /// What is launched (it needs a rigid body).
  TemplateRef projectile;
  Ref<Transform> target;
  /// Seconds of flight to the target.
  float time = 5.0f;

  void Load(ContentReader& reader) override;
  void Update() override;

  /// The launch velocity from origin that reaches target after t seconds under world gravity.
  static Vector3 CalculateTrajectoryVelocity(const Vector3& origin, const Vector3& target, float t);
};

}  // namespace scrap
