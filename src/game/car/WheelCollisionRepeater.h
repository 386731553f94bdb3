// Hands a wheel's collisions with zombie bones to the car.
#pragma once

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace scrap {

/// On a rolling wheel, which has its own body: a collision that begins with an object on the
/// zombie layer goes to the car's ZombieCollision, as the body's own collisions do.
class WheelCollisionRepeater : public Component {
 public:
  void Awake() override;
  void OnCollisionEnter(const Collision& collision) override;

 private:
  int zombieLayer_ = -1;
};

}  // namespace scrap
