// A trigger along a stage that releases its enemies or obstacles when the car's activator
// sweeps over it.
#pragma once

#include "platform/Engine.h"

namespace scrap {

/// Fires once per activation: spawns numberToSpawn objects from the pool, then deactivates.
class SpawnPoint : public Component {
 public:
  TemplateRef prefabToSpawn;
  int numberToSpawn = 1;
  bool alignToGround = false;
  bool alignRotation = false;
  Color textColor{0, 1, 0, 1};
  LayerMask alignLayer = LayerMask::Nothing();
  bool overrideStats = false;
  float damageMult = 1.0f;
  float healthMult = 1.0f;
  /// Fired since it was last woken (run-time state).
  bool fired = false;

  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnTriggerEnter(Collider& other) override;
  /// Releases the objects as if an activator had arrived.
  void Fire();
};

}  // namespace scrap
