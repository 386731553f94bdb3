/*
 * Raises, lowers and flashes a shield bubble by animating floats of one material. ShieldOn tweens
 * the cut-out to 0, enables the collider and starts a timer that ends in ShieldOff. Lowering
 * disables the collider at once but leaves isActive set until the tween completes, so the bubble
 * keeps following the car while it fades. A zombie entering the trigger can lead to
 * PlayImpactEffect, which sets the glow that LateUpdate then fades back to the values read in
 * Start.
 */
#include "game/combat/ForceField.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "game/car/CarController.h"
#include "game/core/MainManager.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieData.h"
#include "game/garage/SlotManager.h"
#include "platform/Audio.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(ForceField);

namespace {
constexpr const char* kCutout = "_CutoutFactor";
constexpr const char* kFresnel = "_Fresnel_Power";
constexpr const char* kEdge = "_EdgeSpread";
constexpr float kFxBack = 0.75f;  // impact particles start a little inside the bubble
constexpr float kFxUp = 0.65f;
}  // namespace

void ForceField::Load(ContentReader& r) {
  r.Read("raiseSound", raiseSound);
  r.Read("hitSound", hitSound);
  r.Read("raiseTime", raiseTime);
  r.Read("lowerTime", lowerTime);
  r.Read("impactGlowStrength", impactGlowStrength);
  r.Require("rndr", rndr);
  r.Require("col", col);
  r.Read("impactFX", impactFX);
}

void ForceField::Awake() {
  // The bubble starts lowered: cut away, no collider.
  if (Material* m = Mat()) m->SetFloat(kCutout, 1.0f);
  if (Collider* c = col.Get()) c->SetEnabled(false);
  dumpHook_ = ScriptHooks::AddDump("shield", [this]() -> nlohmann::json {
    return {{"up", IsUp()}, {"cutout", Cutout()}, {"active", isActive}};
  });
}

// These are the resting values that each glow fade returns to, so they have to be read before a
// hit writes its own values into the material.
void ForceField::Start() {
  if (Material* m = Mat()) {
    baseFresnelPower = m->GetFloat(kFresnel);
    baseEdgeSpread = m->GetFloat(kEdge);
  }
}

void ForceField::OnDestroy() {
  // The dump callback captures this, so it must be removed before the component is gone.
  if (dumpHook_) ScriptHooks::Remove(dumpHook_);
  dumpHook_ = 0;
}

Material* ForceField::Mat() const {
  MeshRenderer* r = rndr.Get();
  return r ? r->GetMaterial(0) : nullptr;
}

bool ForceField::IsUp() const {
  const Collider* c = col.Get();
  return c && c->Enabled();
}

float ForceField::Cutout() const {
  const Material* m = Mat();
  return m ? m->GetFloat(kCutout) : 1.0f;
}

// One cut-out tween at a time: a raise during the lowering must not be switched off by the
// lowering's completion.
void ForceField::TweenCutout(float to, float time, bool lowering) {
  Material* m = Mat();
  // Without a material no tween runs and no completion comes, so a lowering clears the flag here.
  if (!m) {
    if (lowering) isActive = false;
    return;
  }
  Tweens::Kill(m);
  Tween t = Tweens::MaterialFloat(m, kCutout, to, time).SetEase(Ease::Linear);
  if (lowering) {
    // The completion runs later, when the component may be gone, so it goes through a Ref instead
    // of a captured this.
    Ref<ForceField> self(this);
    t.OnComplete([self] {
      if (ForceField* f = self.Get()) f->isActive = false;
    });
  }
}

void ForceField::ShieldOn(float duration) {
  if (!raiseSound.empty()) Audio::Play(raiseSound);
  TweenCutout(0.0f, raiseTime, false);
  if (Collider* c = col.Get()) c->SetEnabled(true);
  isActive = true;
  // A new raise replaces the running timer, so durations do not add up: raised for 10 s and again
  // for 10 s at second 4, the bubble lowers at second 14.
  if (timer_.IsRunning()) StopSequence(timer_);
  if (gameObject()->ActiveInHierarchy()) timer_ = StartSequence(ShieldTimer(duration));
}

Sequence ForceField::ShieldTimer(float duration) {
  co_await WaitForSeconds(duration);
  ShieldOff();
}

void ForceField::ShieldOff() {
  TweenCutout(1.0f, lowerTime, true);
  if (Collider* c = col.Get()) c->SetEnabled(false);
}

void ForceField::ShieldReset() {
  // The pending timer goes first, or its ShieldOff could cut short a later raise.
  StopAllSequences();
  TweenCutout(1.0f, 0.0f, true);
  if (Collider* c = col.Get()) c->SetEnabled(false);
}

void ForceField::LateUpdate() {
  // The index grows in seconds, so a fade takes about one second. With a base power of 3 and a
  // strength of 1, a hit sets 2 and half a second later the power is 2.5.
  if (fresnelLerpIndex < 1.0f) {
    const float k = math::Clamp01(fresnelLerpIndex);
    if (Material* m = Mat()) {
      m->SetFloat(kFresnel, lastFresnelPower + (baseFresnelPower - lastFresnelPower) * k);
      m->SetFloat(kEdge, lastEdgeSpread + (baseEdgeSpread - lastEdgeSpread) * k);
    }
    fresnelLerpIndex += Time::DeltaTime();
  }
  if (!isActive) return;
  MainManager* main = MainManager::Instance();
  CarController* car = main ? main->carController.Get() : nullptr;
  if (!car) return;
  locationPoint = car->transform()->Position();
  if (SlotManager* slots = main->slotManager.Get()) {
    if (Transform* core = slots->spawnedCoreObject.Get()) locationPoint.y = core->Position().y;
  }
  transform()->SetPosition(locationPoint);
}

void ForceField::OnTriggerEnter(Collider& other) {
  GameObject* go = other.gameObject();
  if (!go || !go->CompareTag(ZombieData::tag)) return;
  const Vector3 centre = transform()->Position();
  if (glm::distance(centre, other.transform()->Position()) <= kMinHitDistance) return;
  Zombie* zombie = go->GetComponentInParent<Zombie>();
  // The zombie decides whether the hit counts; if it answers false there is neither sound nor
  // flash.
  if (!zombie || !zombie->ForceFieldImpact(centre)) return;
  Transform* limb = zombie->GetLimb(0);
  PlayImpactEffect(limb ? limb->Position() : other.transform()->Position());
}

void ForceField::PlayImpactEffect(const Vector3& contactPos) {
  if (!hitSound.empty()) Audio::Play(hitSound, 0.6f);
  MeshRenderer* r = rndr.Get();
  const Vector3 centre = r ? r->transform()->Position() : transform()->Position();
  const Vector3 u = math::SafeNormalize(contactPos - centre, math::kDirectionCutoff);
  if (ParticleSystem* fx = impactFX.Get()) {
    Transform* t = fx->transform();
    t->SetPosition(contactPos - u * kFxBack + math::Up * kFxUp);
    // A contact at the centre gives no direction, so the effect then keeps its last rotation.
    if (u != Vector3(0)) t->SetRotation(math::LookRotation(centre - contactPos));
    fx->Emit(kImpactParticles);
  }
  // Measured from the base and not from the current value, so quick hits restart the flash without
  // deepening it.
  lastFresnelPower = baseFresnelPower - impactGlowStrength;
  lastEdgeSpread = kImpactEdgeSpread;
  if (Material* m = Mat()) {
    m->SetFloat(kFresnel, lastFresnelPower);
    m->SetFloat(kEdge, lastEdgeSpread);
  }
  fresnelLerpIndex = 0.0f;
}

}  // namespace scrap
