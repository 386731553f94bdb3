/*
 * Carries bullets and missiles from launch through contact to damage and back to the pool. A
 * bullet starts its lifetime timer when enabled. A missile waits until LaunchMissile gives it a
 * body and starts LaunchSequence, which speeds it up along the car's heading while
 * MissileTargetingSequence searches for a target and then steers. Both kinds end in Explode, where
 * hasExploded lets only the first call per activation act. Objects are reused, so OnEnable and
 * OnDisable must reset what a flight changed.
 */
#include "game/combat/Projectile.h"

#include <array>

#include "game/car/CameraManager.h"
#include "game/car/CarController.h"
#include "game/car/Smoke.h"
#include "game/combat/CarMotion.h"
#include "game/combat/Targeting.h"
#include "game/enemies/EnemyInterfaces.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieData.h"
#include "platform/Audio.h"
#include "platform/Pool.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Projectile);

namespace {
constexpr float kSmoothRotateFactor = 0.07f;
constexpr float kShakeDuration = 0.2f;
constexpr float kMissileDrag = 1.0f;
constexpr float kMissileAngularDrag = 0.2f;
// The throw out of the slot: ahead, up, and out to the slot's side.
constexpr float kLaunchForward = 3.0f;
constexpr float kLaunchUp = 6.0f;
constexpr float kLaunchSide = 3.0f;

// The scene's count of active projectiles, for the state dump.
struct ActiveProjectiles : SceneState {
  int count = 0;
};
}  // namespace

int Projectile::ActiveCount(Scene& scene) {
  return scene.State<ActiveProjectiles>().count;
}

void Projectile::Load(ContentReader& r) {
  r.Read("rb", rb);
  r.Read("trail", trail);
  r.Read("rotate", rotate);
  r.Read("trailFX", trailFX);
  r.Read("smoke", smoke);
  r.Read("missile", missile);
  r.Read("explosionSound", explosionSound);
  r.Read("missileSpeedMult", missileSpeedMult);
  r.Read("targetingLayers", targetingLayers);
}

void Projectile::Awake() {
  collider_ = gameObject()->GetComponent<Collider>();
  // A missile is not given a body here: a null rb is what keeps FixedUpdate from moving it while
  // it rides in its slot.
  if (!rb && !missile) rb = gameObject()->GetComponent<Rigidbody>();
  zombieLayer_ = Layers::NameToLayer("ZombieRagdoll");
  if (zombieLayer_ < 0) zombieLayer_ = 10;
}

void Projectile::Start() {
  // The sign is flipped so that a downward pull is positive: world gravity of -10 is stored as 10,
  // and FixedUpdate applies it along minus Up.
  gravity = -Physics::Gravity().y;
}

void Projectile::OnEnable() {
  if (!counted_) {
    ++gameObject()->GetScene()->State<ActiveProjectiles>().count;
    counted_ = true;
  }
  if (TrailRenderer* t = trail.Get()) t->Clear();
  hasExploded = false;
  // A missile's trail starts at launch, not while it rides in its slot.
  if (TrailRenderer* t = trail.Get(); t && missile) t->emitting = false;
  // Missiles get no lifetime here, since they may wait in a slot for long; the search timer in
  // MissileTargetingSequence limits them instead.
  if (!missile) StartSequence(DespawnAfterTime());
}

void Projectile::OnDisable() {
  if (counted_) {
    --gameObject()->GetScene()->State<ActiveProjectiles>().count;
    counted_ = false;
  }
  if (missile) DeactivateMissile();
  if (properties.bounce) bounces = 0;
}

Sequence Projectile::DespawnAfterTime() {
  co_await WaitForSeconds(kLifetime);
  Pool::Despawn(gameObject());
}

void Projectile::DeactivateMissile() {
  missileTarget = nullptr;
  smoothRotate = false;
  if (Collider* c = collider_.Get()) c->SetEnabled(false);
  // The body stays on the missile, switched off, for its next launch.
  if (Rigidbody* body = rb.Get()) body->SetEnabled(false);
  // LaunchSequence and FixedUpdate both stop on a null rb, so clearing it also ends their hold on
  // the body.
  rb = nullptr;
}

void Projectile::FixedUpdate() {
  Rigidbody* body = rb.Get();
  if (!body) return;
  if (gravity != 0) body->AddForce(-math::Up * gravity * properties.gravityMult);
  if (!rotate) return;
  const Vector3 v = body->Velocity();
  // A body that hardly moves has no usable heading, so it keeps its rotation.
  if (glm::length(v) <= math::kDirectionCutoff) return;
  if (smoothRotate) {
    const Quaternion look = math::LookRotation(v, math::Up);
    // Each physics step closes 7% of the remaining turn, so after ten steps about half of it is
    // left (0.93 to the tenth is 0.48).
    body->MoveRotation(glm::slerp(body->Rotation(), look, kSmoothRotateFactor));
  } else {
    body->MoveRotation(math::LookRotation(glm::normalize(v), transform()->Up()));
  }
}

void Projectile::AdjustScale() {
  transform()->SetLocalScale(Vector3(properties.sizeMult));
  if (TrailRenderer* t = trail.Get()) {
    // The start width is taken once and the multiplier is always worked out from it, so repeated
    // calls on a reused projectile do not compound: 0.2 at size 1.5 gives 0.3 each time.
    if (initialTrailWidth == 0) initialTrailWidth = t->style.startWidth;
    t->style.widthMultiplier = initialTrailWidth * properties.sizeMult;
  }
}

void Projectile::OnCollisionEnter(const Collision& collision) {
  GameObject* other = collision.collider ? collision.collider->gameObject() : nullptr;
  if (!other) return;
  Contact(other, other->Layer() == zombieLayer_);
}

// Trigger contacts ignore the bounce rule and explode at once. With AOE no zombie is looked up,
// because AreaDamage finds those in range itself.
void Projectile::OnTriggerEnter(Collider& other) {
  if (hasExploded) return;
  GameObject* go = other.gameObject();
  Zombie* zombie = nullptr;
  if (!properties.AOE && go->CompareTag(ZombieData::tag))
    zombie = go->GetComponentInParent<Zombie>();
  Explode(zombie);
}

void Projectile::Contact(GameObject* other, bool zombieBone) {
  if (hasExploded) return;
  if (properties.bounce) {
    if (zombieBone) {
      Explode(nullptr);
      return;
    }
    // With a bounceCount of 3, two contacts bounce and the third explodes. A zombie bone ends the
    // flight at once, whatever the count.
    if (++bounces >= properties.bounceCount) Explode(nullptr);
    return;
  }
  Zombie* zombie = nullptr;
  if (!properties.AOE && zombieBone) zombie = other->GetComponentInParent<Zombie>();
  Explode(zombie);
}

void Projectile::Explode(Zombie* zombie) {
  // Ends the lifetime timer and the flight sequences, so none of them acts on the object once it
  // is back in the pool.
  StopAllSequences();
  if (hasExploded) return;
  hasExploded = true;
  if (!explosionSound.empty()) Audio::Play(explosionSound);
  if (ParticleSystem* fx = explosionFX.Get()) {
    Vector3 at = transform()->Position();
    // Steps back by one physics step of travel, so the effect sits before the surface that was
    // hit: at 50 units/s and a step of 0.02 s that is 1 unit.
    if (Rigidbody* body = rb.Get())
      at = body->Position() - body->Velocity() * Time::FixedDeltaTime();
    fx->transform()->SetPosition(at);
    fx->Play();
  }
  if (properties.AOE) {
    AreaDamage();
  } else if (zombie) {
    zombie->WeaponsDamage(*this);
  }
  if (Smoke* s = smoke.Get()) s->DecoupleAndStop();
  if (properties.shake) CameraShaker::Shake(properties.shakeForce, kShakeDuration);
  // This comes last because disabling a missile clears rb, which the effect's position needs.
  Pool::Despawn(gameObject());
}

void Projectile::AreaDamage() {
  // A copy: a zombie's death or a barrel's blast runs queries of its own.
  std::array<Collider*, 128> found{};
  // The array caps a blast at 128 colliders; further ones in range are not reached.
  const int n = Physics::OverlapSphereNonAlloc(transform()->Position(), properties.radius, found);
  for (int i = 0; i < n; ++i) {
    GameObject* go = found[i]->gameObject();
    if (go->CompareTag(ZombieData::tag)) {
      if (Zombie* z = go->GetComponentInParent<Zombie>()) z->WeaponsDamage(*this);
    } else if (IDestructible* d = Targeting::DestructibleOf(*found[i])) {
      // The random damage is rolled anew for each destructible collider, not once per blast.
      d->DealDamage(properties.damageRange
                        ? Random::Range(properties.damageMin, properties.damageMax)
                        : properties.damage);
    }
  }
}

void Projectile::LaunchMissile(float slotX) {
  transform()->SetParent(nullptr, true);
  // The body first, so the collider joins it rather than the world as a static shape.
  Rigidbody* body = gameObject()->GetComponent<Rigidbody>();
  if (!body) body = gameObject()->AddComponent<Rigidbody>();
  body->SetEnabled(true);
  body->SetAngularVelocity(Vector3(0));  // a reused body starts as a new one would
  if (Collider* c = collider_.Get()) c->SetEnabled(true);
  body->SetUseGravity(false);
  body->SetDrag(kMissileDrag);
  body->SetAngularDrag(kMissileAngularDrag);
  body->SetCollisionDetection(CollisionDetectionMode::Continuous);
  body->SetInterpolation(RigidbodyInterpolation::Interpolate);
  // Starting from the car's velocity makes the throw relative to the moving car. The impulse is
  // added along world axes, and a slotX of 0 counts as the right side.
  body->SetVelocity(CarMotion::Velocity());
  const Vector3 side = slotX >= 0 ? math::Right * kLaunchSide : math::Right * -kLaunchSide;
  body->AddForce(math::Forward * kLaunchForward + math::Up * kLaunchUp + side, ForceMode::Impulse);
  rb = body;
  if (TrailRenderer* t = trail.Get()) {
    t->Clear();
    t->emitting = true;
  }
  // Sound: a missile's launch happens here.
  StartSequence(LaunchSequence());
}

Sequence Projectile::LaunchSequence() {
  smoothRotate = true;
  co_await WaitForSeconds(kLaunchPhase);
  smoothRotate = false;
  if (ParticleSystem* fx = trailFX.Get()) fx->Play();
  Rigidbody* body = rb.Get();
  if (!body) co_return;
  // Read after the launch phase, so the ramp begins at the speed the throw has left. It gains 2 *
  // dt per step and so reaches the desired velocity in half a second.
  const Vector3 start = body->Velocity();
  const Vector3 desired = missileSpeedMult * CarMotion::MaxSpeed() * CarMotion::Forward();
  float t = 0;
  StartSequence(MissileTargetingSequence());
  // The search sets missileTarget, which ends this loop and leaves the velocity to Steer;
  // otherwise both sequences would write it.
  while (!missileTarget) {
    body = rb.Get();
    if (!body) co_return;
    if (t < 1) {
      body->SetVelocity(start + (desired - start) * math::Clamp01(t));
      t += 2 * Time::FixedDeltaTime();
    } else {
      body->SetVelocity(desired);
    }
    co_await NextPhysicsStep();
  }
}

Sequence Projectile::MissileTargetingSequence() {
  float timer = kSelfDestructTime;
  while (!missileTarget) {
    co_await WaitForSeconds(kSearchInterval);
    const Vector3 here = transform()->Position();
    Transform* chosen = nullptr;
    float best = 0;
    for (Collider* c : Physics::OverlapSphere(here, kSearchRadius, targetingLayers)) {
      Transform* t = c->transform();
      const Vector3 p = t->Position();
      if (p.z < here.z) continue;  // nothing behind
      const float d = glm::distance(p, here);
      if (!chosen || d < best) {
        chosen = t;
        best = d;
      }
    }
    timer -= kSearchInterval;
    // The timer is checked before the find is used, so the last search explodes the missile even
    // if it found something. With a limit of 3 and an interval of 0.5, that would be the sixth
    // search.
    if (timer <= 0) {
      Explode(nullptr);
      co_return;
    }
    if (chosen) missileTarget = chosen;
  }
  // The search yields a collider's transform, which is swapped here for the point to aim at; if
  // that is null, Steer explodes the missile.
  missileTarget = Targeting::AimPoint(missileTarget.Get());
  Rigidbody* body = rb.Get();
  const Vector3 start = body ? body->Velocity() : Vector3(0);
  float t = 0;
  if (!Steer(start, t)) co_return;
  for (;;) {
    co_await NextPhysicsStep();
    Transform* target = missileTarget.Get();
    if (!target || !target->gameObject()->ActiveInHierarchy()) {
      missileTarget = nullptr;
      // LaunchSequence has ended by now, so nothing sets the velocity until a new target is found;
      // without drag the missile coasts at its speed. The new search starts with a full timer.
      if (Rigidbody* b = rb.Get()) b->SetDrag(0);
      StartSequence(MissileTargetingSequence());
      co_return;
    }
    if (t < 1) t += 2 * Time::FixedDeltaTime();
    if (!Steer(start, t)) co_return;
  }
}

// Blends from the start direction at length 1 to the target direction at length 2, so the missile
// turns and doubles its speed together. With a missileSpeedMult of 1.5 and a top speed of 20, it
// goes from 30 at t = 0 to 60 at t = 1. A false result means it has exploded, and the caller must
// stop.
bool Projectile::Steer(const Vector3& startVelocity, float t) {
  Rigidbody* body = rb.Get();
  Transform* target = missileTarget.Get();
  if (!body || !target) {
    Explode(nullptr);
    return false;
  }
  const Vector3 ns = math::SafeNormalize(startVelocity, math::kDirectionCutoff);
  const Vector3 nt =
      math::SafeNormalize(target->Position() - body->Position(), math::kDirectionCutoff);
  body->SetVelocity(missileSpeedMult * CarMotion::MaxSpeed() *
                    (ns + (2.0f * nt - ns) * math::Clamp01(t)));
  return true;
}

}  // namespace scrap
