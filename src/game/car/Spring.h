// A visible suspension spring stretched between a wheel and the body it hangs from.
#pragma once

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace scrap {

/// Scales its object along y with the distance between the two bodies.
class Spring : public Component {
 public:
  Ref<Rigidbody> wheel;
  /// The body the spring hangs from; empty: the first body above the wheel.
  Ref<Rigidbody> wheelBase;
  float baseSpringDistance = 0.0f;
  Vector3 newVector{1};

  void Load(ContentReader& reader) override;
  void Start() override;
  void FixedUpdate() override;
};

}  // namespace scrap
