/*
 * Fires bullets, salvos, charged shots and missiles through one entry, Fire. A held shot starts in
 * TrajectoryFire, is tilted and drawn by Update and fired at the full angle; automatic fire
 * repeats Fire from a sequence. Bullets are spawned at the shot, but missiles are loaded into
 * their slots beforehand by RearmMissile, and Fire only releases one. Start must run before
 * missiles are armed, because it resolves the explosion effect handed to each projectile.
 */
#include "game/combat/WeaponSystem.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "game/combat/AbilityManager.h"
#include "game/combat/CarMotion.h"
#include "game/combat/Projectile.h"
#include "game/combat/Targeting.h"
#include "game/combat/TrajectoryDrawer.h"
#include "game/core/EventManager.h"
#include "game/core/MainManager.h"
#include "game/enemies/FXHandler.h"
#include "platform/Audio.h"
#include "platform/Pool.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(WeaponSystem);

namespace {
constexpr float kSalvoSpeedMin = 0.85f;
constexpr float kSalvoSpeedMax = 1.15f;
constexpr float kPivotRestX = 359.9f;
constexpr float kPivotReturnTime = 1.0f;
constexpr int kRecoilVibrations = 1;
constexpr float kRecoilElasticity = 1.0f;

void LoadProperties(ContentReader& r, ProjectileProperties& p) {
  // Without this block p keeps the values it came with.
  const nlohmann::json* v = r.Take("projectilePropeties");
  if (!v) return;
  if (!v->is_object()) r.Fail("projectilePropeties must be an object");
  ContentReader sub(r.Context(), *v, r.Where() + "/projectilePropeties");
  sub.Read("damage", p.damage);
  sub.Read("AOE", p.AOE);
  sub.Read("radius", p.radius);
  sub.Read("upwardsMult", p.upwardsMult);
  sub.Read("sizeMult", p.sizeMult);
  sub.Read("gravityMult", p.gravityMult);
  sub.Read("damageRange", p.damageRange);
  sub.Read("damageMin", p.damageMin);
  sub.Read("damageMax", p.damageMax);
  sub.Read("bounce", p.bounce);
  sub.Read("bounceCount", p.bounceCount);
  sub.Read("shake", p.shake);
  sub.Read("shakeForce", p.shakeForce);
  sub.CheckAllRead();
  if (p.radius < 0 || p.sizeMult <= 0)
    sub.Fail("radius cannot be negative, sizeMult must be above 0");
  if (p.damageRange && p.damageMin > p.damageMax) sub.Fail("damageMin is above damageMax");
}
}  // namespace

void WeaponSystem::Load(ContentReader& r) {
  r.ReadEnum("weaponType", weaponType, {"Turret", "Gun", "Blaster", "Missile"});
  r.ReadEnum("abilityType", abilityType, kAbilityTypeNames);
  r.Require("projectile", projectile);
  r.Read("fireVelocity", fireVelocity);
  r.Read("spreadFactor", spreadFactor);
  r.Read("additionalVerticalSpread", additionalVerticalSpread);
  r.Read("explosionFXprefab", explosionFXprefab);
  r.Read("fireSound", fireSound);
  r.Read("muzzleFlash", muzzleFlash);
  r.Require("firePoint", firePoint);
  r.Read("recoil", recoil);
  r.Read("muzzle", muzzle);
  r.Read("recoilStrength", recoilStrength);
  r.Read("recoilTime", recoilTime);
  r.Read("salvo", salvo);
  r.Read("numberOfBullets", numberOfBullets);
  LoadProperties(r, projectilePropeties);
  // References resolve after the whole file is built: the records are made at creation.
  r.Read("missileSlots", slotRefs_);
  r.Read("charging", charging);
  r.Read("chargingTime", chargingTime);
  r.Read("chargeFX", chargeFX);
  r.Read("holdForAngle", holdForAngle);
  r.Read("ammoCapacity", ammoCapacity);
  r.Read("refireInterval", refireInterval);
  r.Read("cooldown", cooldown);
  r.Read("angleAdjustTime", angleAdjustTime);
  r.Read("maxAngle", maxAngle);
  r.Read("lineRender", lineRender);
  r.Read("autoTargeting", autoTargeting);
  r.Read("turretSpeed", turretSpeed);
  r.Read("targetLayers", targetLayers);
  // This interval is the only pause in the endless loop of ContinuousFireSequence.
  if (refireInterval <= 0 && weaponType == WeaponType::Turret)
    r.Fail("a turret's refireInterval must be above 0");
  if (numberOfBullets < 0 || cooldown < 0)
    r.Fail("numberOfBullets and cooldown cannot be negative");
  if (ammoCapacity < 1) r.Fail("a weapon's ammoCapacity must be at least 1");
}

void WeaponSystem::Awake() {
  // With no slots read from content, records already in missileSlots are kept.
  if (slotRefs_.empty()) return;
  missileSlots.clear();
  for (const Ref<Transform>& slot : slotRefs_) missileSlots.push_back({slot, nullptr});
}

void WeaponSystem::Start() {
  ResolveExplosionFX();
  if (AbilityManager* abilities = MainManager::Find(&MainManager::abilityManager))
    abilities->LinkWeapon(*this);
  if (weaponType == WeaponType::Missile) {
    PrepareMissiles();
    EventManager::OnRestart += GameAction::Bind(this, &WeaponSystem::PrepareMissiles);
    EventManager::OnLevelEnd += GameAction::Bind(this, &WeaponSystem::PrepareMissiles);
    // Only missile weapons subscribe, so OnDestroy must unsubscribe only when this was set; it
    // also covers a weapon destroyed before its Start.
    subscribed_ = true;
  }
  ammoLeft = ammoCapacity;
  // The rest pose Update turns the muzzle back to when there is no target.
  if (Transform* m = muzzle.Get()) defaultMuzzleRotation = m->LocalRotation();
  // Set last, so the first OnEnable, which comes before Start, does not arm the slots too early.
  setUp_ = true;
}

// The scene's shared effect of that template, reused by every projectile of every weapon that
// names it; a template the scene does not hold shows no explosion.
void WeaponSystem::ResolveExplosionFX() {
  const Template* fx = explosionFXprefab.Get();
  const FXHandler* effects = FXHandler::Instance();
  explosionFX = fx && effects ? effects->GetExplosionFX(*fx) : nullptr;
}

void WeaponSystem::OnEnable() {
  // A launcher that comes back (its part broke, the car was put back together) missed the
  // re-arm of the stage end while it was off, and the pool clear took its missiles.
  if (setUp_ && !missileSlots.empty()) PrepareMissiles();
  // Has to follow PrepareMissiles, whose StopAllSequences would end this sequence as well.
  if (autoTargeting) StartSequence(TargetingSequence());
}

void WeaponSystem::OnDestroy() {
  if (AbilityManager* abilities = MainManager::Find(&MainManager::abilityManager))
    abilities->UnlinkWeapon(*this);
  if (subscribed_) {
    EventManager::OnRestart -= GameAction::Bind(this, &WeaponSystem::PrepareMissiles);
    EventManager::OnLevelEnd -= GameAction::Bind(this, &WeaponSystem::PrepareMissiles);
    subscribed_ = false;
  }
}

// The aiming tilt goes on the muzzle's parent, while recoil and auto-aim move the muzzle itself,
// so they do not write to the same transform.
Transform* WeaponSystem::Pivot() const {
  Transform* m = muzzle.Get();
  return m ? m->Parent() : nullptr;
}

Sequence WeaponSystem::TargetingSequence() {
  for (;;) {
    co_await WaitForSeconds(kTargetingInterval);
    SearchTarget();
  }
}

void WeaponSystem::SearchTarget() {
  // The sweep follows the fixed forward axis, not the barrel, so a turret turned aside still
  // searches ahead. A miss clears the target, which sends the muzzle back to rest.
  Transform* from = muzzle ? muzzle.Get() : firePoint.Get();
  RaycastHit hit;
  if (from && Physics::SphereCast(from->Position(), kSearchRadius, math::Forward, hit,
                                  kSearchDistance, targetLayers)) {
    currentTarget = Targeting::AimPoint(hit.collider->transform());
  } else {
    currentTarget = nullptr;
  }
}

Quaternion WeaponSystem::RotateTowards(const Quaternion& a, const Quaternion& b, float maxDegrees) {
  // The absolute value treats a quaternion and its negative as the same rotation, and the cap at 1
  // keeps acos within its range.
  const float dot = std::min(std::abs(glm::dot(a, b)), 1.0f);
  // Within about 0.16 degrees the result snaps to b, which also keeps the division below away from
  // a zero angle.
  if (dot > 0.999999f) return b;
  const float angle = 2.0f * std::acos(dot) * math::kRad2Deg;
  // For rotations 30 degrees apart and a step of 3, t is 0.1; a step larger than the angle stops
  // at b instead of overshooting.
  const float t = std::min(1.0f, maxDegrees / angle);
  // The unclamped spherical interpolation takes the short way round.
  const Quaternion target = glm::dot(a, b) < 0 ? -b : b;
  return glm::normalize(glm::slerp(a, target, t));
}

void WeaponSystem::Update() {
  if (Input::GetKeyDown(Key::F)) Fire();  // development: every weapon fires
  if (adjustingAngle) {
    if (Transform* pivot = Pivot()) {
      newRotationEuler = pivot->LocalEulerAngles();
      // angleAdjustTime acts as a rate: 2 with a maxAngle of 30 tilts 60 degrees a second, so the
      // full angle takes half a second.
      newRotationEuler.x -= angleAdjustTime * Time::DeltaTime() * maxAngle;
      pivot->SetLocalEulerAngles(newRotationEuler);
      if (LineRenderer* line = lineRender.Get()) {
        Transform* fp = firePoint.Get();
        // Uses the same muzzle and car velocity as FireBullet, leaving out the random spread; a
        // change to the launch velocity there has to be made here too.
        TrajectoryDrawer::UpdateTrajectory(*line, fp->Position(),
                                           fp->Forward() * fireVelocity + CarMotion::Velocity(),
                                           Physics::Gravity() * projectilePropeties.gravityMult);
      }
      // Tilting up from 0 reads back as an angle just below 360, so with maxAngle 30 the shot
      // leaves once x drops under 330.
      if (pivot->LocalEulerAngles().x < 360.0f - maxAngle) Fire();
    } else {
      Fire();  // nothing to tilt: the shot leaves at once
    }
  }
  if (autoTargeting) {
    if (Transform* m = muzzle.Get()) {
      const float step = turretSpeed * Time::DeltaTime();
      if (Transform* target = currentTarget.Get()) {
        const Vector3 to = target->Position() - m->Position();
        // A target right at the muzzle gives no direction to look along, so the rotation is left
        // alone.
        if (glm::length(to) > 0.0001f) {
          m->SetRotation(RotateTowards(m->Rotation(), math::LookRotation(to, m->Up()), step));
        }
      } else {
        // Done in local space, so the rest pose turns with the car.
        m->SetLocalRotation(RotateTowards(m->LocalRotation(), defaultMuzzleRotation, step));
      }
    }
  }
}

void WeaponSystem::Fire() {
  if (weaponType == WeaponType::Missile) {
    FireMissile();
  } else {
    // Salvo wins over charging when both are set.
    if (salvo) {
      for (int i = 0; i < numberOfBullets; ++i) FireBullet(true);
    } else if (charging) {
      StartSequence(DelayedFire());
    } else {
      FireBullet(false);
    }
    if (Transform* m = muzzle.Get(); m && recoil) {
      // The previous kick is ended first, so that under rapid fire two tweens never pull at the
      // same muzzle.
      Tweens::Kill(m, true);
      // Kicked back along the barrel, in the space its position lives in.
      Transform* parent = m->Parent();
      const Vector3 back = parent ? parent->InverseTransformDirection(m->Forward()) : m->Forward();
      Tweens::PunchPosition(m, -back * recoilStrength, recoilTime, kRecoilVibrations,
                            kRecoilElasticity);
    }
    if (holdForAngle) {
      if (LineRenderer* line = lineRender.Get()) {
        if (Transform* pivot = Pivot()) {
          Tweens::LocalRotate(pivot, Vector3(kPivotRestX, 0, 0), kPivotReturnTime);
        }
        // Zero points hide the aiming arc until the next tilt draws it again.
        line->SetPositionCount(0);
      }
    }
  }
  // Cleared on every path, so Update does not fire again next frame; a shot fired by other means
  // during the tilt ends the tilt too.
  adjustingAngle = false;
}

Sequence WeaponSystem::DelayedFire() {
  if (ParticleSystem* fx = chargeFX.Get()) fx->Play();
  // Sound: the blaster's charge-up starts here.
  co_await WaitForSeconds(chargingTime);
  // The fire point is read only now, after the wait, so the shot leaves from where the car has got
  // to.
  FireBullet(false);
}

void WeaponSystem::FireBullet(bool randomVelocity) {
  const Template* shot = projectile.Get();
  Transform* fp = firePoint.Get();
  if (!shot || !fp) return;
  // Every bullet, shell and bolt leaves here (one sound per bullet of a salvo).
  if (!fireSound.empty()) Audio::Play(fireSound);
  if (ParticleSystem* flash = muzzleFlash.Get()) flash->Play();
  // Spawned unrotated; the direction of the shot comes from the velocity set below.
  GameObject* go = Pool::Spawn(*shot, fp->Position(), Quaternion(1, 0, 0, 0));
  if (!go) return;  // the pool logged why
  Vector3 spread(0);
  if (spreadFactor != 0) {
    // The spread is a velocity, so faster shots scatter at a smaller angle. With spreadFactor 2
    // and additionalVerticalSpread 1, up runs from -1 to 3 and right from -2 to 2.
    const float up = Random::Range(additionalVerticalSpread - spreadFactor,
                                   spreadFactor + additionalVerticalSpread);
    const float right = Random::Range(-spreadFactor, spreadFactor);
    spread = fp->Up() * up + fp->Right() * right;
  }
  // Only the muzzle speed varies: at fireVelocity 100 a salvo bullet leaves at 85 to 115, with the
  // car's velocity and the spread added unscaled.
  const float speed = randomVelocity ? Random::Range(kSalvoSpeedMin, kSalvoSpeedMax) : 1.0f;
  Projectile* p = go->GetComponent<Projectile>();
  Rigidbody* body = p && p->rb ? p->rb.Get() : go->GetComponent<Rigidbody>();
  if (body)
    body->SetVelocity(fp->Forward() * fireVelocity * speed + CarMotion::Velocity() + spread);
  if (p) {
    p->explosionFX = explosionFX;
    // A pooled projectile may still carry the values of an earlier shot, so they are replaced each
    // time, and before AdjustScale, which reads sizeMult.
    p->properties = projectilePropeties;
    p->AdjustScale();
  }
}

void WeaponSystem::FireContinuous() {
  // A call while the routine is running is ignored, so two loops never fire side by side.
  if (!autoTargeting || firingRoutine) return;
  firingRoutine = StartSequence(ContinuousFireSequence());
}

void WeaponSystem::StopFireContinuous() {
  if (firingRoutine) StopSequence(firingRoutine);
  // An empty handle is what lets FireContinuous start again.
  firingRoutine = {};
}

// The first shot leaves at once. The loop counts ammoLeft down but does not end at zero, so the
// caller has to stop it through StopFireContinuous.
Sequence WeaponSystem::ContinuousFireSequence() {
  for (;;) {
    Fire();
    --ammoLeft;
    co_await WaitForSeconds(refireInterval);
  }
}

void WeaponSystem::TrajectoryFire() {
  if (Transform* pivot = Pivot()) {
    // The return to rest begun by the last shot may still be running and would fight the tilt.
    Tweens::Kill(pivot);
    pivot->SetLocalEulerAngles(Vector3(0));
  }
  adjustingAngle = true;
}

void WeaponSystem::PrepareMissiles() {
  // Drops reloads still waiting, so a slot is not armed twice. It ends continuous fire too, hence
  // the handle is cleared next.
  StopAllSequences();
  firingRoutine = {};
  for (size_t i = 0; i < missileSlots.size(); ++i) StartSequence(RearmMissile(i, 0));
}

Sequence WeaponSystem::RearmMissile(size_t slotIndex, float reloadTime) {
  if (reloadTime > 0) {
    co_await WaitForSeconds(reloadTime);
  } else {
    co_await NextFrame();  // after a pool clear raised by the same event
  }
  if (slotIndex >= missileSlots.size()) co_return;
  // Taken after the wait, so no reference into the vector is held while the sequence is suspended.
  MissileSlot& slot = missileSlots[slotIndex];
  Transform* at = slot.slot.Get();
  const Template* shot = projectile.Get();
  if (!at || !shot) co_return;
  // A missile still waiting in its slot (a load not fired before the cooldown ended) stays:
  // a second one would sit in the same place for good.
  Projectile* waiting = slot.missileLoaded.Get();
  if (!waiting || !Pool::IsSpawned(waiting->gameObject()) || waiting->transform()->Parent() != at) {
    GameObject* go = Pool::Spawn(*shot, at->Position(), at->Rotation(), at);
    waiting = go ? go->GetComponent<Projectile>() : nullptr;
  }
  if (!waiting) co_return;
  // Runs for a missile that stayed in its slot as well, so it picks up the weapon's current
  // properties.
  waiting->explosionFX = explosionFX;
  waiting->properties = projectilePropeties;
  waiting->AdjustScale();
  slot.missileLoaded = waiting;
}

void WeaponSystem::FireMissile() {
  // One call launches at most one missile, from the first slot that holds a usable one; stale
  // records met on the way are emptied and passed over.
  for (MissileSlot& slot : missileSlots) {
    Projectile* missile = slot.missileLoaded.Get();
    if (!missile) continue;
    slot.missileLoaded = nullptr;
    // Cleared with the pool, or handed out since to another launcher's slot.
    if (!Pool::IsSpawned(missile->gameObject()) || missile->transform()->Parent() != slot.slot.Get())
      continue;
    if (!fireSound.empty()) Audio::Play(fireSound);
    if (ParticleSystem* flash = muzzleFlash.Get()) {
      // The slots share one flash, so it is moved to the slot that fires.
      if (Transform* at = slot.slot.Get()) flash->transform()->SetPosition(at->Position());
      flash->Play();
    }
    missile->LaunchMissile(slot.slot ? slot.slot->LocalPosition().x : 0.0f);
    return;
  }
}

}  // namespace scrap
