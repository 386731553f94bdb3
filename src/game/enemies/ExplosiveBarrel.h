// An explosive barrel: blows up on the car, on the road or at lethal damage, hurting zombies,
// walls and other barrels around it; the shield bats it away instead.
#pragma once

#include <string>

#include "game/enemies/EnemyInterfaces.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

namespace scrap {

class ForceField;

/// On the root of a barrel template, beside its rigid body and trigger collider.
class ExplosiveBarrel : public Component,
                        public IDestructible,
                        public IModifiable,
                        public ITargetable {
 public:
  /// Contact damage to the car part that touches the barrel.
  float explosionDamage = 100.0f;
  float explosionRadius = 3.0f;
  TemplateRef explosionFX;
  float gravityMult = 1.0f;
  bool stationary = false;
  float hitPoints = 30.0f;
  LayerMask radialDamageLayers = LayerMask::Everything();
  bool fromPool = true;
  int defaultLayer = 0;
  /// The layer a reflected barrel flies on (content: a layer name).
  int projectileLayer = -1;
  float currentHitPoints = 0.0f;
  float currentDamage = 0.0f;
  Ref<Transform> targetPoint;
  float gravity = 0.0f;
  Ref<Rigidbody> rb;
  Vector3 centerOfMass{0};

  /// What every zombie, wall and barrel within the radius takes, whatever explosionDamage is.
  static constexpr float kBlastDamage = 30.0f;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Collider& other) override;

  void DealDamage(float damage) override;
  void ApplyMult(float hpMult, float damageMult) override;
  Transform* TargetPoint() override;

  /// Effect, blast and back to the pool. A barrel explodes once per spawn: a blast that reaches
  /// a barrel already exploding (two barrels in each other's radius) does nothing.
  void Explode();
  /// The blast: zombies get a pushing hit, walls and barrels damage.
  void RadialDamage();
  /// A stationary barrel touched by the shield: a loose copy takes its place.
  ExplosiveBarrel* StationaryShieldHit();
  /// Batted away by the shield: flies off as a projectile of the car's side.
  void ShieldReflect(ForceField* shield);
  bool Exploded() const { return exploded_; }

 private:
  friend class Destructibles;
  Sequence ApplyMultLater(float hpMult, float damageMult);
  /// The part of Explode that the blast queue runs: blast, then away.
  void FinishExplosion();
  std::string projectileLayerName_;
  bool exploded_ = false;
};

}  // namespace scrap
