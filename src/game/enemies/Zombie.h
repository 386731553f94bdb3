// The road's enemy: idles until seen, walks at the car, attacks the nearest part, is hurt by the
// car, weapons, explosions and the shield, ragdolls on heavy hits and bursts apart on death.
#pragma once

#include <string>

#include <string_view>
#include <vector>

#include "game/enemies/EnemyInterfaces.h"
#include "platform/Anim.h"
#include "platform/Engine.h"
#include "platform/Nav.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/engine/SceneState.h"

namespace scrap {

class Projectile;
class HealthBar;
class CarController;

/// A zombie's life, stored as a 32-bit integer.
enum class ZombieState : int { Idle = 0, Moving = 1, Attacking = 2, Ragdoll = 3, Dead = 4 };

/// The state's name as the script dump shows it.
const char* ZombieStateName(ZombieState state);

/// On the root of a zombie template. The calls other subsystems make are the public ones below;
/// they are virtual so a test can stand in a recording zombie.
class Zombie : public Component,
               public IModifiable,
               public ITargetable,
               public AnimationEventReceiver {
 public:
  // Fetched before the first frame.
  Ref<NavAgent> agent;
  Ref<Animator> anim;
  // Editor fields.
  float impactDamage = 5;
  float impactForceMult = 1;
  float hitPoints = 10;
  float forceFieldKBMult = 1;
  float meleeKBMult = 1;
  float weaponKBMult = 1;
  float healthPercentToRagdoll = 0;
  /// The first renderer below the zombie: its visibility wakes it, the death burst takes its
  /// shape and material.
  Ref<Renderer> skinnedMesh;
  float damageCooldown = 1;
  ZombieState currentState = ZombieState::Idle;
  bool useNavigation = true;
  float attackDistance = 1;
  float attackCheckInterval = 0.2f;
  bool isExploding = false;
  TemplateRef explosionFX;
  LayerMask radialLayers = LayerMask::Nothing();
  int fxBurstCount = 30;
  int moneyReward = 0;
  /// Sounds (names of the sound table; empty: silent): waking, taking a hit, bursting, blowing up.
  std::string groanSound;
  std::string hitSound;
  std::string burstSound;
  std::string explodeSound;
  Ref<HealthBar> hpBar;
  // Gathered once per instance.
  std::vector<Ref<Collider>> colliders;
  std::vector<Ref<Rigidbody>> rigidbodies;
  std::vector<Quaternion> localRotationsOfRB;
  // Run-time state.
  float currentHP = 0;
  float currentDamage = 0;
  bool canRecieveDamage = true;
  /// The aiming point; the zombie's own transform when the template names none.
  Ref<Transform> targetPoint;

  /// Radius of the exploding zombie's blast.
  static constexpr float kRadialDamageRadius = 3.0f;
  /// Below this height a moving or ragdolled zombie is taken back without reward.
  static constexpr float kFallOutHeight = -100.0f;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnAnimationEvent(std::string_view function) override;

  /// Contact damage from the car's body, wheels and contact weapons entering a trigger volume.
  void ProcessDamage(Collider& other);
  /// A bone touched something: a ragdolled exploding zombie blows up unless it is its own.
  void ChildCollided(GameObject* objectCollided);
  void Explode(bool withDamage);
  /// Hurts every zombie and destructible within kRadialDamageRadius of TargetPoint.
  void RadialDamage();
  /// The attack animation's hit frame: damages the car part nearest to the zombie.
  void Attack();
  /// Direct damage with an optional push: the car's collision handler (byCar), zombie and
  /// barrel explosions (not byCar; a non-zero force ragdolls and pushes every bone).
  virtual void AdditionalHit(float hitForce, bool byCar, const Vector3& force);
  /// A projectile's hit, with the ragdoll test and the death or explosion at 0 health.
  virtual void WeaponsDamage(Projectile& proj);
  /// The shield touched the zombie; true when the shield shall show its impact effect.
  virtual bool ForceFieldImpact(const Vector3& shieldPos);
  /// Death burst, money reward, back to the pool two frames later.
  void Disperse(float spreadMult, float carVelocityMult);
  void SwitchToRagdoll();
  /// Blocks contact damage for damageCooldown seconds.
  void StartDamageCooldown();
  /// The transform of the zombie's id-th rigid body (0 is the main bone), or null.
  virtual Transform* GetLimb(int id);
  /// The object thrower hands over a body it carried: drop it from the zombie's lists.
  virtual void AttachedRigidbodyRemove(Rigidbody* rb);

  void ApplyMult(float hpMult, float damageMult) override;
  Transform* TargetPoint() override;

  /// The main bone (rigidbodies[0]), or null.
  Rigidbody* MainBody() const;
  /// The main bone's position, else the zombie's own.
  Vector3 MainPosition() const;
  /// Times Disperse paid its reward since the last spawn (tests, the dump).
  int disperseCount = 0;

  /// The zombies of the current scene that are out on the road (enabled), oldest first.
  static const std::vector<Zombie*>& Active();
  /// The rewards the zombies of a scene have paid at their deaths, all told.
  static int MoneyPaid(const Scene& scene);

 private:
  void RaiseFromDead();
  void HealthCheck();
  void UpdateBar(bool initial);
  void Popup(float damage);
  void SetAttack(bool attack);
  bool IsOwnObject(const GameObject* go) const;
  CarController* Car() const;
  Sequence AttackRoutine();
  Sequence DamageCooldown();
  Sequence DelayedMult(float hpMult, float damageMult);
  Sequence Despawn();

  std::vector<Vector3> localPositions_;
  std::vector<Collider*> radialHits_;
  std::vector<Zombie*> hitZombies_;
  // Where the agent was last sent (infinitely far: send it again).
  Vector3 sentTo_{kInfinity};
  int zombieLayer_ = 10;
  int launchedLayer_ = 12;
  // The animator's parameters by index (-1: the controller lacks it).
  int speedParam_ = -1, attackParam_ = -1, hitParam_ = -1;
  bool setUp_ = false;
  SequenceHandle attackRoutine_;
};

}  // namespace scrap
