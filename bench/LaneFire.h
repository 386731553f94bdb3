// The benchmarks' stream of shots down a lane: each bullet or missile slot is fired again once
// its last shot has gone back to the pool.
#pragma once

#include "game/combat/Projectile.h"
#include "platform/Engine.h"
#include "platform/Pool.h"

namespace scrap::bench {

/// Refills one slot when its shot is no longer out: a bullet from (x, 1.5, z) at 40 along +z
/// with a light drop, or a homing area-damage missile launched from 0.7 to the right of it.
inline void RefireLane(GameObject*& slot, const Template& bullet, const Template& missile,
                       bool isMissile, float x, float z) {
  if (slot && Pool::IsSpawned(slot)) return;
  slot = Pool::Spawn(isMissile ? missile : bullet, Vector3(x + (isMissile ? 0.7f : 0.0f), 1.5f, z),
                     Quaternion(1, 0, 0, 0));
  Projectile* p = slot->GetComponent<Projectile>();
  p->properties.damage = 1;
  p->properties.gravityMult = isMissile ? 0.0f : 0.1f;
  if (isMissile) {
    p->properties.AOE = true;
    p->properties.radius = 3;
    p->LaunchMissile(1);
  } else {
    p->rb->SetVelocity(Vector3(0, 0.5f, 40));
  }
}

}  // namespace scrap::bench
