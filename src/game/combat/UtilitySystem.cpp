#include "game/combat/UtilitySystem.h"

#include "game/car/CarController.h"
#include "game/combat/AbilityManager.h"
#include "game/combat/ForceField.h"
#include "game/core/MainManager.h"
#include "platform/Physics.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(UtilitySystem);

void UtilitySystem::Load(ContentReader& r) {
  r.ReadEnum("utilityType", utilityType, {"Shield", "Booster"});
  r.ReadEnum("abilityType", abilityType, kAbilityTypeNames);
  r.Read("duration", duration);
  r.Read("cooldown", cooldown);
  r.Read("boosterForce", boosterForce);
  r.Read("shieldPrefab", shieldPrefab);
  r.Read("utilityFX", utilityFX);
  if (utilityType == UtilityType::Shield && !shieldPrefab)
    r.Fail("a shield needs its shieldPrefab");
}

void UtilitySystem::Awake() {
  if (AbilityManager* abilities = MainManager::Find(&MainManager::abilityManager))
    abilities->LinkUtility(*this);
  if (utilityType == UtilityType::Shield) {
    if (const Template* t = shieldPrefab.Get()) {
      GameObject* bubble = t->Instantiate(*gameObject()->GetScene());
      forceField = bubble ? bubble->GetComponent<ForceField>() : nullptr;
      if (!forceField) Log::Error("shield module: its bubble has no ForceField");
    }
  }
}

// The car the module sits on; the registered car when it hangs elsewhere (tests, garage).
CarController* UtilitySystem::Car() const {
  if (CarController* car = gameObject()->GetComponentInParent<CarController>()) return car;
  return MainManager::Find(&MainManager::carController);
}

// A booster destroyed or taken off mid-boost must not leave the car halving its damage: its
// sequences end with the object, so the flag is cleared here.
void UtilitySystem::OnDisable() {
  if (boostPush_ > 0.0f || boostRoutine_.IsRunning()) EndBoost();
}

void UtilitySystem::OnDestroy() {
  if (ForceField* field = forceField.Get()) {
    if (GameObject* bubble = field->gameObject()) bubble->GetScene()->Destroy(bubble);
  }
  if (AbilityManager* abilities = MainManager::Find(&MainManager::abilityManager))
    abilities->UnlinkUtility(*this);
}

void UtilitySystem::Activate(float overrideDuration) {
  const float d = overrideDuration != 0.0f ? overrideDuration : duration;
  if (utilityType == UtilityType::Shield) {
    if (ParticleSystem* fx = utilityFX.Get()) fx->main.duration = d;
    if (ForceField* field = forceField.Get()) field->ShieldOn(d);
  } else {
    // A second start replaces the running boost instead of stacking a second push on it.
    if (boostRoutine_.IsRunning()) StopSequence(boostRoutine_);
    boostPush_ = 0.0f;
    if (gameObject()->ActiveInHierarchy()) boostRoutine_ = StartSequence(TurboBoost(d));
  }
  if (ParticleSystem* fx = utilityFX.Get()) fx->Play();
}

// The sequence keeps the time and the strength; FixedUpdate applies it before each step, so a
// stop or a restart takes effect at the very next step with no push left queued.
Sequence UtilitySystem::TurboBoost(float timeLeft) {
  float force = boosterForce * 2.0f;
  if (CarController* car = Car()) car->boostMode = true;
  while (true) {
    if (timeLeft <= 0.0f) {
      EndBoost();
      co_return;
    }
    if (timeLeft < duration - kDoubleForceSeconds) force = boosterForce;
    boostPush_ = force;
    co_await NextPhysicsStep();
    timeLeft -= Time::FixedDeltaTime();
  }
}

void UtilitySystem::FixedUpdate() {
  if (boostPush_ <= 0.0f) return;
  CarController* car = Car();
  Rigidbody* rb = car ? car->mainRB.Get() : nullptr;
  if (rb) rb->AddForce(rb->Rotation() * math::Forward * boostPush_, ForceMode::Acceleration);
}

void UtilitySystem::EndBoost() {
  boostPush_ = 0.0f;
  if (CarController* car = Car()) car->boostMode = false;
  if (ParticleSystem* fx = utilityFX.Get()) fx->Stop();
}

void UtilitySystem::StopAbility() {
  if (ParticleSystem* fx = utilityFX.Get()) fx->Stop(true, true);
  if (utilityType == UtilityType::Booster) {
    StopAllSequences();
    boostPush_ = 0.0f;
    if (CarController* car = Car()) car->boostMode = false;
  } else if (ForceField* field = forceField.Get()) {
    field->ShieldReset();
  }
}

void UtilitySystem::TestRun() {
  Activate(kTestRunSeconds);
}

}  // namespace scrap
