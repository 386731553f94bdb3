/*
 * Turns the car's arrival into the end of a stage, then holds the car at the checkpoint with
 * forces. The trigger raises OnLevelEnd; Init switches that trigger off, subscribes the handlers
 * and starts Park. Park ramps currentMagnetForce and currentTorqueForce over several frames, and
 * FixedUpdate applies them on physics steps while carParkMode is set. Deactivate removes the
 * handlers and also runs when the component is disabled.
 */
#include "game/core/PitStop.h"

#include <cmath>

#include "game/car/CarController.h"
#include "game/core/EventManager.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(PitStop);

namespace {
constexpr float kDockDelay = 1.0f;
constexpr float kRampRate = 0.5f;  // the hold reaches full strength in 2 s
constexpr float kBobHeight = 0.1f;
constexpr float kFlagFadeTime = 1.0f;

}  // namespace

void PitStop::Load(ContentReader& r) {
  r.Read("levitatFX", levitatFX);
  r.Read("finishFX", finishFX);
  r.Read("magnetForce", magnetForce);
  r.Read("torqueForce", torqueForce);
  r.Read("flagRenderer", flagRenderer);
  r.Read("apron", apron);
}

// Sets up the finish-line state: trigger on, flag shown, apron hidden. Init reverses all three.
void PitStop::Awake() {
  finishCollider = gameObject()->GetComponent<Collider>();
  if (Collider* c = finishCollider.Get()) c->SetEnabled(true);
  if (Renderer* flag = flagRenderer.Get()) flag->gameObject()->SetActive(true);
  if (GameObject* a = apron.Get()) a->SetActive(false);
}

void PitStop::OnDisable() {
  Deactivate();
}

void PitStop::OnTriggerEnter(Collider& other) {
  // One arrival ends the stage once: the first report switches the trigger off (the stage
  // finish makes this pit stop current), and the car's other colliders entering in the same
  // step are dropped here. Only the car finishes a stage.
  Collider* own = finishCollider.Get();
  if (own && !own->Enabled()) return;
  // With no car registered this filter is skipped, and whatever enters the trigger ends the stage.
  if (CarController* car = MainManager::Car()) {
    if (!other.transform()->IsChildOf(car->transform())) return;
  }
  EventManager::OnLevelEnd.Raise();
}

void PitStop::Init(bool initial) {
  // Keeps a repeated Init from adding the handlers twice; Deactivate clears the flag so that a
  // later Init subscribes again.
  if (!subscribed_) {
    EventManager::OnRestart += GameAction::Bind(this, &PitStop::StartFX);
    EventManager::OnLevelStart += GameAction::Bind(this, &PitStop::CancelParking);
    EventManager::OnLevelStart += GameAction::Bind(this, &PitStop::StopFX);
    subscribed_ = true;
  }
  if (Collider* c = finishCollider.Get()) c->SetEnabled(false);
  if (GameObject* a = apron.Get()) a->SetActive(true);
  if (Renderer* flag = flagRenderer.Get()) {
    if (initial) {
      flag->gameObject()->SetActive(false);
    } else {
      // Held as a Ref and looked up again on completion, because the flag may be gone by the time
      // the one-second fade ends.
      Ref<GameObject> flagObject = flag->gameObject();
      Tweens::MaterialFloat(flag->GetMaterial(), "_Transparency", 1.0f, kFlagFadeTime)
          .OnComplete([flagObject] {
            if (GameObject* go = flagObject.Get()) go->SetActive(false);
          });
    }
  }
  // A ramp still running from an earlier Init would write the same two force fields as the new
  // one.
  if (delayedParkRoutine) StopSequence(delayedParkRoutine);
  if (gameObject()->ActiveInHierarchy()) delayedParkRoutine = StartSequence(Park(initial));
}

Sequence PitStop::Park(bool initial) {
  if (ParticleSystem* fx = levitatFX.Get()) fx->Play();
  currentMagnetForce = 0.0f;
  currentTorqueForce = 0.0f;
  // On the initial stage the car is docked after a one-second wait, and the hold begins only then.
  // Otherwise the hold begins at once, at nearly zero strength.
  if (initial) {
    co_await WaitForSeconds(kDockDelay);
    if (CarController* car = MainManager::Car()) car->Dock();
  }
  carParkMode = true;
  float t = 0.0f;
  while (true) {
    // Grows by 0.5 per second: after one second k is 0.5 and a magnetForce of 50 pulls with 25.
    // The forces are set before the exit test, so the last pass leaves them at exactly full
    // strength.
    t += Time::DeltaTime() * kRampRate;
    const float k = math::Clamp01(t);
    currentMagnetForce = magnetForce * k;
    currentTorqueForce = torqueForce * k;
    if (t >= 1.0f) break;
    co_await NextFrame();
  }
  delayedParkRoutine = SequenceHandle();
}

void PitStop::FixedUpdate() {
  if (!carParkMode) return;
  CarController* car = MainManager::Car();
  Rigidbody* rb = car ? car->mainRB.Get() : nullptr;
  LevelManager* levels = MainManager::Find(&MainManager::levelManager);
  Transform* checkPoint = levels ? levels->checkPoint.Get() : nullptr;
  if (!rb || !checkPoint) return;
  // The target bobs 0.1 above and below the checkpoint, one cycle taking about 6.3 s of game time.
  const Vector3 goal =
      checkPoint->Position() + math::Up * (kBobHeight * std::sin(Time::GameTime()));
  // The pull grows with distance, like a spring: at strength 50, an offset of 0.1 gives an
  // acceleration of 5. Acceleration mode makes it independent of the car's mass.
  rb->AddForce(currentMagnetForce * (goal - rb->WorldCenterOfMass()), ForceMode::Acceleration);
  const Vector3 forward = rb->Rotation() * math::Forward;
  // The cross product is the axis that turns the car's nose towards world forward. It shrinks to
  // zero as the two line up, so an aligned car gets no torque.
  rb->AddTorque(currentTorqueForce * glm::cross(forward, math::Forward), ForceMode::Acceleration);
}

void PitStop::CancelParking() {
  if (!delayedParkRoutine) return;
  StopSequence(delayedParkRoutine);
  delayedParkRoutine = SequenceHandle();
  carParkMode = false;
  currentMagnetForce = magnetForce;
  currentTorqueForce = torqueForce;
}

void PitStop::Deactivate() {
  EventManager::OnRestart -= GameAction::Bind(this, &PitStop::StartFX);
  EventManager::OnLevelStart -= GameAction::Bind(this, &PitStop::CancelParking);
  EventManager::OnLevelStart -= GameAction::Bind(this, &PitStop::StopFX);
  subscribed_ = false;
}

void PitStop::StartFX() {
  if (ParticleSystem* fx = levitatFX.Get()) fx->Play();
}

void PitStop::StopFX() {
  if (ParticleSystem* fx = levitatFX.Get()) fx->Stop();
}

void PitStop::PlayFinishFX() {
  if (ParticleSystem* fx = finishFX.Get()) fx->Play();
}

void PitStop::EnableFinishCollider() {
  if (Collider* c = finishCollider.Get()) c->SetEnabled(true);
}

}  // namespace scrap
