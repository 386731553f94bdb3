// What weapons, spawn points and the car ask of zombies, walls and barrels.
#pragma once

namespace scrap {

class Transform;

/// Walls and barrels: lose health, and break or explode at 0 or below.
class IDestructible {
 public:
  virtual ~IDestructible() = default;
  virtual void DealDamage(float damage) = 0;
};

/// Zombies, walls and barrels: one frame after the call, current health and contact damage are
/// multiplied.
class IModifiable {
 public:
  virtual ~IModifiable() = default;
  virtual void ApplyMult(float hpMult, float damageMult) = 0;
};

/// Zombies, walls and barrels: the point weapons and missiles aim at.
class ITargetable {
 public:
  virtual ~ITargetable() = default;
  virtual Transform* TargetPoint() = 0;
};

}  // namespace scrap
