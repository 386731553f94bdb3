/*
 * Runs a barrel from spawn to blast. OnEnable resets it and joins the scene's Destructibles; a
 * contact in OnTriggerEnter or lethal DealDamage leads to Explode, which starts sound and effect
 * and hands the barrel to the Destructibles queue. The queue calls FinishExplosion, which deals
 * the radial damage and then despawns the barrel or switches it off. A force field contact leads
 * to ShieldReflect instead, which moves the barrel to the projectile layer, if one is set, where
 * its next trigger contact sets it off.
 */
#include "game/enemies/ExplosiveBarrel.h"

#include <algorithm>
#include <array>

#include "game/combat/CarMotion.h"
#include "game/combat/ForceField.h"
#include "game/combat/Targeting.h"
#include "game/enemies/CarContact.h"
#include "game/enemies/Destructibles.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieData.h"
#include "platform/Audio.h"
#include "platform/Pool.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(ExplosiveBarrel);

namespace {
constexpr float kFxLift = 0.5f;
constexpr float kZombiePush = 10.0f;
constexpr float kReflectGravity = 0.5f;
constexpr float kImpactLift = 0.5f;
constexpr int kSpin = 40;
constexpr float kKnockForward = 8.0f;
constexpr float kKnockUp = 3.0f;
constexpr float kReflectUp = 5.0f;
// More colliders than any blast meets; the rest are left out.
constexpr size_t kMaxBlastColliders = 128;
}  // namespace

void ExplosiveBarrel::Load(ContentReader& r) {
  r.Read("explosionDamage", explosionDamage);
  r.Read("explosionRadius", explosionRadius);
  r.Read("explosionFX", explosionFX);
  r.Read("explosionSound", explosionSound);
  r.Read("gravityMult", gravityMult);
  r.Read("stationary", stationary);
  r.Read("hitPoints", hitPoints);
  r.Read("radialDamageLayers", radialDamageLayers);
  r.Read("fromPool", fromPool);
  r.Read("projectileLayer", projectileLayerName_);
  r.Read("centerOfMass", centerOfMass);
  r.Require("targetPoint", targetPoint);
  if (explosionRadius < 0) r.Fail("a barrel's explosionRadius cannot be negative");
}

void ExplosiveBarrel::Awake() {
  gravity = -Physics::Gravity().y;
  rb = gameObject()->GetComponent<Rigidbody>();
  defaultLayer = gameObject()->Layer();
  if (!projectileLayerName_.empty()) projectileLayer = Layers::NameToLayer(projectileLayerName_);
}

void ExplosiveBarrel::OnEnable() {
  if (Rigidbody* body = rb.Get(); body && !body->IsKinematic()) {
    body->SetVelocity(Vector3(0));
    body->SetAngularVelocity(Vector3(0));
  }
  // The extra pull of FixedUpdate stays off until ShieldReflect turns it on, so a barrel reused
  // after a reflection starts without it.
  gravityMult = 0.0f;
  currentHitPoints = hitPoints;
  currentDamage = explosionDamage;
  gameObject()->SetLayer(defaultLayer);
  exploded_ = false;
  Destructibles::Of(*this).Add(this);
}

void ExplosiveBarrel::OnDisable() {
  Destructibles::Of(*this).Remove(this);
}

void ExplosiveBarrel::FixedUpdate() {
  Rigidbody* body = rb.Get();
  // The pull is for a free body that the engine's own gravity leaves alone; with both, the two
  // would add up.
  if (!body || body->IsKinematic() || body->UseGravity() || gravityMult == 0.0f) return;
  body->AddForce(Vector3(0, -1, 0) * gravity * gravityMult, ForceMode::Force);
}

void ExplosiveBarrel::OnTriggerEnter(Collider& other) {
  if (exploded_) return;
  const int layer = other.gameObject()->Layer();
  // Tested first, so a reflected barrel goes off on whatever it touches, even the car or a force
  // field, and without the contact damage of HitCar.
  if (projectileLayer >= 0 && gameObject()->Layer() == projectileLayer) {
    Explode();
  } else if (layer == Layers::NameToLayer("Body")) {
    car_contact::HitCar(other, currentDamage);
    Explode();
  } else if (layer == Layers::NameToLayer("ForceField")) {
    // A stationary barrel may be swapped for a loose copy here. From then on the copy is the one
    // to reflect, and null means there is nothing to reflect.
    ExplosiveBarrel* loose = stationary ? StationaryShieldHit() : this;
    if (loose) loose->ShieldReflect(other.gameObject()->GetComponentInParent<ForceField>());
  } else if (layer == Layers::NameToLayer("Road")) {
    Explode();
  }
}

void ExplosiveBarrel::DealDamage(float damage) {
  if (exploded_ || currentHitPoints <= 0.0f) return;
  currentHitPoints -= damage;
  if (currentHitPoints <= 0.0f) Explode();
}

void ExplosiveBarrel::ApplyMult(float hpMult, float damageMult) {
  StartSequence(ApplyMultLater(hpMult, damageMult));
}

Sequence ExplosiveBarrel::ApplyMultLater(float hpMult, float damageMult) {
  co_await NextFrame();
  // Scales the current values, not the base ones, so calls stack: 30 hit points under 2 and then
  // 1.5 become 90, and the next OnEnable goes back to 30.
  currentHitPoints *= hpMult;
  currentDamage *= damageMult;
}

Transform* ExplosiveBarrel::TargetPoint() {
  return targetPoint.Get();
}

void ExplosiveBarrel::Explode() {
  if (exploded_) return;
  // Set before the blast is queued, so damage or contact that arrives while the barrel waits its
  // turn cannot set it off twice.
  exploded_ = true;
  if (!explosionSound.empty()) Audio::Play(explosionSound);
  if (const Template* fx = explosionFX.Get()) {
    Pool::Spawn(*fx, transform()->Position() + transform()->Up() * kFxLift, Quaternion(1, 0, 0, 0));
  }
  Destructibles::Of(*this).Blast(this);
}

void ExplosiveBarrel::FinishExplosion() {
  // Damage goes first, while the barrel is still active and in place.
  RadialDamage();
  if (fromPool && Pool::IsSpawned(gameObject())) {
    Pool::Despawn(gameObject());
  } else {
    gameObject()->SetActive(false);
  }
}

void ExplosiveBarrel::RadialDamage() {
  // Own buffer: a blast this one sets off runs its own query before this loop is done.
  std::array<Collider*, kMaxBlastColliders> found{};
  const Vector3 centre = transform()->Position();
  const int count =
      Physics::OverlapSphereNonAlloc(centre, explosionRadius, found, radialDamageLayers);
  // Zombies are pushed away from the aim point where there is one, while the sphere itself is
  // centred on the barrel's own position.
  const Transform* aim = targetPoint.Get();
  const Vector3 from = aim ? aim->Position() : centre;
  std::array<IDestructible*, kMaxBlastColliders> hit{};
  size_t hitCount = 0;
  for (int i = 0; i < count; ++i) {
    Collider* c = found[static_cast<size_t>(i)];
    if (!c || !c->IsActiveAndEnabled()) continue;  // taken away by a blast of this chain
    GameObject* go = c->gameObject();
    if (go->transform()->IsChildOf(transform())) continue;
    if (go->CompareTag(ZombieData::tag)) {
      if (Zombie* zombie = go->GetComponentInParent<Zombie>()) {
        const Vector3 dir =
            math::SafeNormalize(c->transform()->Position() - from, math::kDirectionCutoff);
        zombie->AdditionalHit(kBlastDamage, false, dir * kZombiePush);
      }
      continue;
    }
    IDestructible* target = Targeting::DestructibleOf(*c);
    if (!target || target == static_cast<IDestructible*>(this)) continue;
    // One blast damages each object once, however many colliders it has in reach.
    if (std::find(hit.begin(), hit.begin() + hitCount, target) != hit.begin() + hitCount) continue;
    // This cannot overrun: each collider adds at most one entry, and both arrays have the same
    // size.
    hit[hitCount++] = target;
    target->DealDamage(kBlastDamage);
  }
}

ExplosiveBarrel* ExplosiveBarrel::StationaryShieldHit() {
  const Template* source = gameObject()->SourceTemplate();
  if (!source) {
    // Not built from a template: this barrel itself comes loose.
    if (Rigidbody* body = rb.Get()) body->SetIsKinematic(false);
    return this;
  }
  Transform* parent = transform()->Parent();
  GameObject* copy = Pool::Spawn(*source, transform()->Position(), transform()->Rotation(), parent);
  if (!copy) return nullptr;
  if (Rigidbody* body = copy->GetComponent<Rigidbody>()) body->SetIsKinematic(false);
  // The copy is spawned under the same parent and then detached, so later movement of that parent
  // no longer carries it along.
  copy->transform()->SetParent(nullptr);
  if (Pool::IsSpawned(gameObject())) {
    Pool::Despawn(gameObject());
  } else {
    gameObject()->SetActive(false);
  }
  return copy->GetComponent<ExplosiveBarrel>();
}

void ExplosiveBarrel::ShieldReflect(ForceField* shield) {
  if (shield) shield->PlayImpactEffect(transform()->Position() + transform()->Up() * kImpactLift);
  gravityMult = kReflectGravity;
  Rigidbody* body = rb.Get();
  Vector3 base(0);
  if (stationary) {
    if (body) {
      body->SetAngularVelocity(Vector3(static_cast<float>(Random::Range(-kSpin, kSpin)),
                                       static_cast<float>(Random::Range(-kSpin, kSpin)),
                                       static_cast<float>(Random::Range(-kSpin, kSpin))));
      body->SetCenterOfMass(centerOfMass);
      body->SetIsKinematic(false);
    }
    base = math::Forward * kKnockForward + math::Up * kKnockUp;
  } else if (body) {
    body->SetAngularVelocity(-body->AngularVelocity());
    const Vector3 v = body->Velocity();
    // Reverses only the forward part of the velocity. With forward along +z, (2, 1, -10) becomes
    // (2, 1, 10), and the next line drops the sideways 2, leaving (0, 1, 10).
    const Vector3 mirrored = v - 2.0f * glm::dot(v, math::Forward) * math::Forward;
    base = Vector3(0, mirrored.y, mirrored.z);
  }
  // From here on OnTriggerEnter takes its projectile branch, until OnEnable puts the default layer
  // back.
  if (projectileLayer >= 0) gameObject()->SetLayer(projectileLayer);
  if (body) {
    // The car's velocity is added so the barrel's flight is relative to the moving car. A
    // stationary barrel gets 8 forward and 3 + 5 = 8 up on top of it.
    body->SetVelocity(base + CarMotion::Velocity() + math::Up * kReflectUp);
  }
}

}  // namespace scrap
