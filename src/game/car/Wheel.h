// The car's record of one wheel: a rolling wheel on its own jointed body, or a hover pad.
#pragma once

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace scrap {

/// Plain record, rebuilt by CarController::UpdateWheels.
struct Wheel {
  /// The visible wheel that spins (rolling wheels).
  Ref<Transform> wheelBase;
  /// The wheel's own body, jointed to the car body (rolling wheels).
  Ref<Rigidbody> rigidbody;
  /// The hover pad's transform (hover wheels).
  Ref<Transform> transform;
  float radius = 0.0f;
  bool isHover = false;
  float hoverHeight = 0.0f;

  static Wheel Rolling(Rigidbody* body, float radius, Transform* wheelBase) {
    Wheel w;
    w.rigidbody = body;
    w.radius = radius;
    w.wheelBase = wheelBase;
    return w;
  }
  static Wheel Hover(float hoverHeight, Transform* t) {
    Wheel w;
    w.isHover = true;
    w.hoverHeight = hoverHeight;
    w.transform = t;
    return w;
  }
};

}  // namespace scrap
