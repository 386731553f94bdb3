// A bullet, shell, bolt or missile in flight: pooled, fired by a weapon, hurting what it hits.
#pragma once

#include "game/combat/ProjectileProperties.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"

namespace scrap {

class Smoke;
class Zombie;

/// On every projectile template. Bullets carry their rigid body in the template; a missile
/// waits in its launcher's slot with no body and its collider off until LaunchMissile.
class Projectile : public Component {
 public:
  /// The body in flight (a missile's is added at launch and removed when it is disabled).
  Ref<Rigidbody> rb;
  Ref<TrailRenderer> trail;
  /// The firing weapon's reusable explosion effect, moved to each explosion point.
  Ref<ParticleSystem> explosionFX;
  /// Magnitude of world gravity, taken before the first frame.
  float gravity = 0;
  /// Set by the weapon at each shot or re-arm.
  ProjectileProperties properties;
  /// Turn along the velocity.
  bool rotate = true;
  bool hasExploded = false;
  Ref<Transform> missileTarget;
  /// A missile's exhaust, started after the launch phase.
  Ref<ParticleSystem> trailFX;
  Ref<Smoke> smoke;
  bool missile = false;
  /// Missile speed relative to the car's top speed.
  float missileSpeedMult = 1.5f;
  LayerMask targetingLayers = LayerMask::Everything();
  bool smoothRotate = false;
  int bounces = 0;
  float initialTrailWidth = 0;

  /// Bullets go back to the pool this long after they were fired.
  static constexpr float kLifetime = 5.0f;
  /// Seconds of fruitless search after which a missile blows itself up.
  static constexpr float kSelfDestructTime = 3.0f;
  static constexpr float kSearchInterval = 0.1f;
  static constexpr float kSearchRadius = 20.0f;
  static constexpr float kLaunchPhase = 0.5f;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnTriggerEnter(Collider& other) override;

  /// Scale and trail width follow properties.sizeMult.
  void AdjustScale();
  /// Throws a loaded missile out of its slot towards the slot's side (slotX: its local x),
  /// then it speeds ahead of the car and homes in on the nearest target in front.
  void LaunchMissile(float slotX);
  /// The explosion: effect, damage (the zombie hit, or everything around for area shots),
  /// smoke, shake, back to the pool. A second call only stops the sequences.
  virtual void Explode(Zombie* zombie);
  /// Damage to every zombie collider and destructible within properties.radius.
  void AreaDamage();
  /// Projectiles of the scene that are active: in flight or loaded in a launcher.
  static int ActiveCount(Scene& scene);

 private:
  Sequence DespawnAfterTime();
  Sequence LaunchSequence();
  Sequence MissileTargetingSequence();
  void DeactivateMissile();
  /// Aims the missile's body at its target; false when it exploded instead.
  bool Steer(const Vector3& startVelocity, float t);
  void Contact(GameObject* other, bool zombieBone);

  Ref<Collider> collider_;
  bool counted_ = false;
  int zombieLayer_ = -1;
};

}  // namespace scrap
