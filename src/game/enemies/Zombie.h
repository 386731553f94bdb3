// The road's enemy: idles until seen, walks at the car, attacks the nearest part, is hurt by the
// car, weapons, explosions and the shield, ragdolls on heavy hits and bursts apart on death.
#pragma once

#include "game/enemies/EnemyInterfaces.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

namespace scrap {

class Projectile;

/// A zombie's life, stored as a 32-bit integer.
enum class ZombieState : int { Idle = 0, Moving = 1, Attacking = 2, Ragdoll = 3, Dead = 4 };

/// On the root of a zombie template. The calls other subsystems make are the public ones below;
/// they are virtual so a test can stand in a recording zombie.
class Zombie : public Component, public IModifiable, public ITargetable {
 public:
  ZombieState currentState = ZombieState::Idle;
  bool isExploding = false;

  /// Direct damage with an optional push: the car's collision handler (byCar), zombie and
  /// barrel explosions (not byCar; a non-zero force ragdolls and pushes every bone).
  virtual void AdditionalHit(float hitForce, bool byCar, const Vector3& force);
  /// A projectile's hit, with the ragdoll test and the death or explosion at 0 health.
  virtual void WeaponsDamage(Projectile& proj);
  /// The shield touched the zombie; true when the shield shall show its impact effect.
  virtual bool ForceFieldImpact(const Vector3& shieldPos);
  /// The transform of the zombie's id-th rigid body (0 is the main bone), or null.
  virtual Transform* GetLimb(int id);
  /// The object thrower hands over a body it carried: drop it from the zombie's lists.
  virtual void AttachedRigidbodyRemove(Rigidbody* rb);

  void ApplyMult(float hpMult, float damageMult) override;
  Transform* TargetPoint() override;
};

}  // namespace scrap
