// A weapon module on the car: links to its ability button, aims at the nearest target ahead and
// fires pooled projectiles in one of four styles (continuous fire, hold to aim, single shot
// with charge-up or salvo, missiles launched from pre-loaded slots).
#pragma once

#include <string>

#include <vector>

#include "game/combat/MissileSlot.h"
#include "game/combat/ProjectileProperties.h"
#include "game/core/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"

namespace scrap {

/// On every weapon module's object.
class WeaponSystem : public Component {
 public:
  WeaponType weaponType = WeaponType::Turret;
  /// The sound of a shot or a missile launch (a name of the sound table; empty: silent).
  std::string fireSound;
  AbilityType abilityType = AbilityType::Turret;
  /// The bullet, shell or missile spawned from the pool.
  TemplateRef projectile;
  /// Launch speed of bullets, units/s.
  float fireVelocity = 10;
  /// Half-width of the random spread, units/s; 0 is none.
  float spreadFactor = 0;
  /// Offset of the vertical spread range, units/s.
  float additionalVerticalSpread = 0;
  /// The explosion effect: at set-up, the scene's shared effect of this template (explosionFX).
  TemplateRef explosionFXprefab;
  Ref<ParticleSystem> muzzleFlash;
  Ref<Transform> firePoint;
  bool recoil = false;
  /// The barrel that aims and recoils; its parent is the pitch pivot of hold-to-aim.
  Ref<Transform> muzzle;
  float recoilStrength = 1;
  float recoilTime = 1;
  bool salvo = false;
  int numberOfBullets = 1;
  /// Handed to every projectile fired.
  ProjectileProperties projectilePropeties;
  std::vector<MissileSlot> missileSlots;
  bool charging = false;
  float chargingTime = 1;
  Ref<ParticleSystem> chargeFX;
  /// After a shot, tilt the pivot back and clear the aiming arc.
  bool holdForAngle = false;
  int ammoCapacity = 0;
  int ammoLeft = 0;
  float refireInterval = 0.1f;
  /// Reload time after the load is used up (the button runs it).
  float cooldown = 0;
  /// Rate factor of hold-to-aim.
  float angleAdjustTime = 1;
  /// Greatest upward tilt of the pivot, degrees.
  float maxAngle = 20;
  Ref<LineRenderer> lineRender;
  /// Search for targets and turn the muzzle; continuous fire needs it too.
  bool autoTargeting = false;
  /// Muzzle turning speed, degrees/s.
  float turretSpeed = 180;
  LayerMask targetLayers = LayerMask::Everything();

  Ref<Transform> currentTarget;
  SequenceHandle firingRoutine;
  Quaternion defaultMuzzleRotation{1, 0, 0, 0};
  Ref<ParticleSystem> explosionFX;
  bool adjustingAngle = false;
  Vector3 newRotationEuler{0};

  static constexpr float kTargetingInterval = 0.1f;
  static constexpr float kSearchRadius = 10.0f;
  static constexpr float kSearchDistance = 20.0f;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  /// One shot of this weapon's style.
  void Fire();
  void FireContinuous();
  void StopFireContinuous();
  /// Starts hold-to-aim: the pivot tilts up each frame until the release or maxAngle.
  void TrajectoryFire();
  void FireBullet(bool randomVelocity);
  /// Launches the first loaded missile; nothing when every slot is empty.
  void FireMissile();
  /// Stops this weapon's sequences and re-arms every slot.
  void PrepareMissiles();
  /// The turn of at most maxDegrees from a towards b.
  static Quaternion RotateTowards(const Quaternion& a, const Quaternion& b, float maxDegrees);
  /// The pitch pivot (the muzzle's parent), or null.
  Transform* Pivot() const;

 private:
  Sequence RearmMissile(size_t slotIndex, float reloadTime);
  Sequence DelayedFire();
  Sequence ContinuousFireSequence();
  Sequence TargetingSequence();
  void SearchTarget();
  void ResolveExplosionFX();

  std::vector<Ref<Transform>> slotRefs_;
  bool setUp_ = false;
  bool subscribed_ = false;
};

}  // namespace scrap
