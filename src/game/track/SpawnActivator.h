// A trigger volume that follows the car: ahead of it, it wakes spawn points; behind it, as a
// deactivator, it returns enemies that fell behind to the pool.
#pragma once

#include "platform/Engine.h"

namespace scrap {

/// Follows the car at the offset it had from the car before its first frame, along the world
/// axes: it does not turn with the car. One carried on the car leaves it then.
class SpawnActivator : public Component {
 public:
  bool deactivator = false;
  /// World offset from the car (its own world position when it follows nothing).
  Vector3 offset{0};
  Vector3 newVector{0};
  /// What it follows (the car's transform); set in content or by the car.
  Ref<Transform> car;

  void Load(ContentReader& reader) override;
  void Start() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace scrap
