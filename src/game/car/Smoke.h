// A smoke trail that outlives the projectile it follows: it lets go when the projectile
// explodes and comes back once its last particle has died.
#pragma once

#include "platform/Engine.h"
#include "platform/Render.h"

namespace scrap {

/// On a smoke trail effect under a projectile.
class Smoke : public Component {
 public:
  Ref<Transform> originalParent;
  Vector3 localPos{0};
  Ref<ParticleSystem> ps;

  /// How often a detached trail looks whether its particles are gone.
  static constexpr float kReturnCheckSeconds = 0.2f;

  void Start() override;
  /// Stops emitting and stays in the world where it is; returns to the projectile later.
  void DecoupleAndStop();

 private:
  void Remember();
  Sequence ReturnWhenDone();
  bool remembered_ = false;
};

}  // namespace scrap
