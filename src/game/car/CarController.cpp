/*
 * Drives the car and tracks its parts, damage and death. Parts and wheels are gathered from the
 * hierarchy under moduleHolder into lists that FixedUpdate, the damage methods and the weight
 * sequence read, so the lists must be rebuilt after the loadout changes, UpdateParts before
 * UpdateEnginePower. Level start sets isMoving and starts SlowCheck, which calls StartBlowUp after
 * too long below the minimum speed; BlowUp breaks the parts one by one and raises OnPlayerDead.
 * Level end and restart brake through drag, and ResetCar restores the parts and clears isMoving
 * and isDead.
 */
#include "game/car/CarController.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "game/car/CameraManager.h"
#include "game/car/CarPart.h"
#include "game/combat/Repulsor.h"
#include "game/core/EventManager.h"
#include "game/core/MainManager.h"
#include "game/enemies/Zombie.h"
#include "game/ui/UIManager.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(CarController);

namespace {
constexpr float kDockDrag = 5.0f;
// What running into a zombie's bone costs it.
constexpr float kZombieHitForce = 10.0f;
constexpr float kDockFinishTime = 0.5f;
constexpr float kWheelRadiusMargin = 0.05f;  // the ray reaches a little past the tyre
constexpr float kHoverRayMargin = 0.1f;
constexpr float kBodyRayLength = 3.0f;
constexpr float kAlignDamping = 0.95f;
constexpr float kAlignGain = 0.01f;
constexpr float kTopSpeedPerTechLevel = 2.5f;
constexpr float kBlowUpDamage = 10000.0f;  // more than any part holds
constexpr float kImpactLiftPerForce = -0.2f;
constexpr float kImpactDefaultDown = -50.0f;
constexpr float kBoostDamageFactor = 0.5f;
constexpr float kHitShakeIntensity = 1.0f;
constexpr float kHitShakeDuration = 0.35f;
constexpr float kSparksLift = 0.1f;

// Degrees in [0, 360) to (-180, 180].
float Signed(float degrees) {
  // 350 becomes -10, while 180 stays 180.
  return degrees > 180.0f ? degrees - 360.0f : degrees;
}

// Only the x angle of an inertia rotation is kept: the car pitches, it must not roll or yaw
// through an oblique principal axis.
Quaternion KeepX(const Quaternion& q) {
  return math::Euler(math::EulerAngles(q).x, 0, 0);
}

void CollectWheels(Transform* t, std::vector<GameObject*>& out) {
  GameObject* go = t->gameObject();
  // An inactive object ends the walk for its whole subtree, so a wheel must be switched on before
  // the list is rebuilt.
  if (!go->ActiveInHierarchy()) return;
  if (go->CompareTag("Wheel") && !go->IsDestroyQueued()) out.push_back(go);
  for (Transform* c : t->Children()) CollectWheels(c, out);
}
}  // namespace

void CarController::Load(ContentReader& r) {
  r.Read("engineForce", engineForce);
  r.Read("maxSpeed", maxSpeed);
  r.Read("groundLayer", groundLayer);
  r.Read("sparkLayers", sparkLayers);
  r.Read("centerOfMassOfsset", centerOfMassOffset);
  r.Read("slowDeathTime", slowDeathTime);
  r.Read("slowDeathMinSpeed", slowDeathMinSpeed);
  r.Require("moduleHolder", moduleHolder);
  r.Read("bodyBlockDeadFX", bodyBlockDeadFX);
  r.Read("gumBallFX", gumBallFX);
  r.Read("sparksFX", sparksFX);
}

void CarController::Awake() {
  if (MainManager* main = MainManager::Instance()) main->carController = this;
  // UpdateEnginePower adds to this copy, so repeated calls do not pile bonus upon bonus in
  // maxSpeed.
  baseMaxSpeed = maxSpeed;
  mainRB = gameObject()->GetComponent<Rigidbody>();
  if (Rigidbody* rb = mainRB.Get()) {
    // Taken before docking raises the drag; UndockAndGo puts these values back.
    baseDrag = rb->Drag();
    baseAngularDrag = rb->AngularDrag();
  }
  if (!moduleHolder) moduleHolder = transform();
  // By name from the scene's layer table (physics.json); -1, so never met, when it has none.
  zombieLayer_ = Layers::NameToLayer("ZombieRagdoll");  // zombie bones
  dumpHook_ = ScriptHooks::AddDump("car", [this] { return Dump(); });
  blowUpCommand_ = AddBlowUpCommand();
}

void CarController::OnDestroy() {
  // Both callbacks capture this, so they must not outlive the component.
  if (dumpHook_) ScriptHooks::Remove(dumpHook_);
  dumpHook_ = 0;
  if (blowUpCommand_) ScriptHooks::Remove(blowUpCommand_);
  blowUpCommand_ = 0;
}

nlohmann::json CarController::Dump() const {
  auto vec = [](const Vector3& v) { return nlohmann::json::array({v.x, v.y, v.z}); };
  nlohmann::json list = nlohmann::json::array();
  for (const auto& ref : parts) {
    if (const CarPart* p = ref.Get()) {
      list.push_back({{"name", p->gameObject()->Name()},
                      {"partType", static_cast<int>(p->partType)},
                      {"hitPoints", p->hitPoints},
                      {"active", p->gameObject()->ActiveInHierarchy()}});
    }
  }
  const Rigidbody* rb = mainRB.Get();
  return {{"position", vec(transform()->Position())},
          {"rotation", vec(transform()->EulerAngles())},
          {"velocity", vec(rb ? rb->Velocity() : Vector3(0))},
          {"forwardVelocity", forwardVelocity},
          {"engineForce", engineForce},
          {"maxSpeed", maxSpeed},
          {"mass", rb ? rb->Mass() : 0.0f},
          {"isMoving", isMoving},
          {"isDead", isDead},
          {"boostMode", boostMode},
          {"sparks", sparksFX && sparksFX->IsPlaying()},
          {"parts", list}};
}

// Subscribed while enabled (not only at creation), so a car switched off and on again still
// hears the level events.
void CarController::OnEnable() {
  // A second subscription would make one event run its handler twice.
  if (subscribed_) return;
  EventManager::OnLevelStart += GameAction::Bind(this, &CarController::UndockAndGo);
  EventManager::OnLevelEnd += GameAction::Bind(this, &CarController::DockFinish);
  EventManager::OnRestart += GameAction::Bind(this, &CarController::Dock);
  subscribed_ = true;
}

void CarController::OnDisable() {
  EventManager::OnLevelStart -= GameAction::Bind(this, &CarController::UndockAndGo);
  EventManager::OnLevelEnd -= GameAction::Bind(this, &CarController::DockFinish);
  EventManager::OnRestart -= GameAction::Bind(this, &CarController::Dock);
  subscribed_ = false;
}

// Rebuilds both lists from the hierarchy. Parts with integrity 0 or less go into parts only: they
// count for mass and power, but GetClosestPart and BlowUp pass them by. Without a holder both
// lists stay empty.
void CarController::UpdateParts(bool resetPrepare) {
  parts.clear();
  destructibleParts.clear();
  Transform* holder = moduleHolder.Get();
  if (!holder) return;
  std::vector<CarPart*> found;
  holder->gameObject()->GetComponentsInChildren<CarPart>(found, resetPrepare);
  for (CarPart* p : found) {
    if (p->gameObject()->IsDestroyQueued()) continue;  // removed this frame
    parts.emplace_back(p);
    if (p->integrity > 0) destructibleParts.emplace_back(p);
  }
}

void CarController::UpdateEnginePower() {
  std::vector<CarPart*> engines;
  for (auto& ref : parts) {
    if (CarPart* p = ref.Get(); p && p->partType == PartType::Engine) engines.push_back(p);
  }
  std::stable_sort(engines.begin(), engines.end(), [](const CarPart* a, const CarPart* b) {
    return a->engineTechLevel > b->engineTechLevel;
  });
  int force = 0;
  for (size_t i = 0; i < engines.size(); ++i) {
    // Engines are ranked by tech level, and the one at rank n gives its power divided by n in
    // whole numbers: powers 100, 90 and 80 in that order give 100 + 45 + 26 = 171.
    force += engines[i]->enginePower / static_cast<int>(i + 1);
  }
  engineForce = static_cast<float>(force);
  const int topTech = engines.empty() ? 0 : engines.front()->engineTechLevel;
  // The highest tech level alone sets the bonus: level 3 adds 7.5 to the base speed, and no engine
  // adds nothing.
  maxSpeed = baseMaxSpeed + kTopSpeedPerTechLevel * static_cast<float>(topTech);
  if (MainManager* main = MainManager::Instance()) {
    if (UIManager* ui = main->uiManager.Get()) ui->UpdateEnginePower(static_cast<int>(engineForce));
  }
}

// Sorts the objects tagged Wheel into two kinds: one with a Rigidbody rolls and is pushed itself,
// one without hovers and pushes the car's body. The list refers to the objects found now, so it
// must be rebuilt when a wheel is added or removed.
void CarController::UpdateWheels() {
  wheels.clear();
  wheelsBase.clear();
  Transform* holder = moduleHolder.Get();
  if (!holder) return;
  std::vector<GameObject*> tagged;
  CollectWheels(holder, tagged);
  for (GameObject* go : tagged) {
    if (Rigidbody* rb = go->GetComponent<Rigidbody>()) {
      auto* capsule = go->GetComponent<CapsuleCollider>();
      // This radius is also the length of the ground ray: a capsule of 0.4 gives 0.45.
      float radius = (capsule ? capsule->Radius() : 0.0f) + kWheelRadiusMargin;
      Transform* base = go->transform()->ChildCount() > 0 ? go->transform()->GetChild(0) : nullptr;
      wheels.push_back(Wheel::Rolling(rb, radius, base));
    } else {
      // A hover wheel without its module component hovers at 0.
      const Repulsor* repulsor = go->GetComponent<Repulsor>();
      float h = repulsor ? repulsor->hoverHeight : 0.0f;
      wheels.push_back(Wheel::Hover(h, go->transform()));
    }
  }
  for (Wheel& w : wheels) {
    if (Rigidbody* rb = w.rigidbody.Get()) {
      rb->SetInertiaTensor(Vector3(1));
      rb->SetInertiaTensorRotation(KeepX(rb->InertiaTensorRotation()));
    }
  }
}

void CarController::RecalculateWeight() {
  if (gameObject()->ActiveInHierarchy()) StartSequence(Weight());
}

// Sets mass, centre of mass and inertia across two physics steps. The parts list is read after the
// first wait, so changes made to it meanwhile are counted.
Sequence CarController::Weight() {
  co_await NextPhysicsStep();
  Rigidbody* rb = mainRB.Get();
  if (!rb) co_return;
  float total = 0.0f;
  for (auto& ref : parts) {
    if (CarPart* p = ref.Get()) total += p->mass;
  }
  // The resets must come before the offset: added to an already shifted centre, it would grow with
  // each recalculation.
  rb->ResetCenterOfMass();
  rb->ResetInertiaTensor();
  rb->SetCenterOfMass(rb->CenterOfMass() + transform()->Up() * centerOfMassOffset);
  // A car without parts keeps the body's own mass: a body cannot weigh nothing.
  if (total > 0.0f) rb->SetMass(total);
  co_await NextPhysicsStep();
  Rigidbody* body = mainRB.Get();
  if (!body) co_return;
  // Done one step after the new mass and centre were set. The body was fetched again above because
  // it may have gone during the wait.
  body->SetInertiaTensorRotation(KeepX(body->InertiaTensorRotation()));
  if (MainManager* main = MainManager::Instance()) {
    if (UIManager* ui = main->uiManager.Get()) ui->UpdateWeight(static_cast<int>(body->Mass()));
  }
}

void CarController::CalculateWheelRotation(Wheel& wheel, float speed) {
  Transform* base = wheel.wheelBase.Get();
  if (!base || wheel.radius <= 0.0f) return;
  // A step of 0.02 s at speed 10 on radius 0.5 gives 0.2 radians, about 11.5 degrees.
  float radians = Time::DeltaTime() * speed / wheel.radius * 0.5f;
  base->Rotate(Vector3(0, radians * math::kRad2Deg, 0), Space::Self);
}

void CarController::FixedUpdate() {
  Rigidbody* rb = mainRB.Get();
  if (!rb) return;
  const Quaternion rotation = rb->Rotation();
  localVelocity = glm::inverse(rotation) * rb->Velocity();
  // Kept current even while the car is not driving, since Impact and Dump read it too.
  forwardVelocity = localVelocity.z;
  if (!isMoving) return;

  hoversCount = 0;
  // Above maxSpeed the drive is halved, not cut. The force is shared by the listed wheels,
  // airborne ones included: 400 over four wheels is 100 each, or 50 above the limit, and a wheel
  // off the ground does not hand its share to the others.
  const float k = forwardVelocity > maxSpeed ? 0.5f : 1.0f;
  const float perWheel =
      wheels.empty() ? 0.0f : engineForce / static_cast<float>(wheels.size()) * k;
  const Vector3 force = rotation * math::Forward * perWheel;
  const Vector3 down(0, -1, 0);
  RaycastHit hit;
  for (Wheel& w : wheels) {
    if (w.isHover) {
      Transform* t = w.transform.Get();
      if (!t) continue;
      if (Physics::Raycast(t->Position(), down, hit, w.hoverHeight + kHoverRayMargin,
                           groundLayer)) {
        // A hover wheel has no body of its own, so its share goes to the car's body.
        rb->AddForce(force, ForceMode::Force);
      }
      ++hoversCount;
    } else {
      Rigidbody* wheelBody = w.rigidbody.Get();
      if (!wheelBody || !wheelBody->gameObject()->ActiveInHierarchy()) continue;
      if (Physics::Raycast(wheelBody->Position(), down, hit, w.radius, groundLayer)) {
        wheelBody->AddForce(force, ForceMode::Force);
        CalculateWheelRotation(w, forwardVelocity);
      } else {
        // Off the ground the wheel gets no force and spins at twice the rate.
        CalculateWheelRotation(w, 2.0f * forwardVelocity);
      }
    }
  }

  if (hoversCount > 0 && Physics::Raycast(rb->Position(), down, hit, kBodyRayLength, groundLayer)) {
    // Levels the car to the ground: each step keeps 95 percent of the spin, then adds a hundredth
    // of the tilt between the car's up axis and the ground normal, so 10 degrees adds 0.1 to the
    // angular velocity.
    rb->SetAngularVelocity(rb->AngularVelocity() * kAlignDamping);
    Vector3 e = math::EulerAngles(math::FromToRotation(rotation * math::Up, hit.normal));
    // Every angle is taken signed: a slight tilt the other way is a small correction, not a
    // near-full turn.
    rb->SetAngularVelocity(rb->AngularVelocity() +
                           kAlignGain * Vector3(Signed(e.x), Signed(e.y), Signed(e.z)));
  }
}

void CarController::UndockAndGo() {
  // Engine power only follows engine changes; a loadout that never held an engine would
  // otherwise start on the default force.
  UpdateParts(false);
  UpdateEnginePower();
  isMoving = true;
  if (Rigidbody* rb = mainRB.Get()) {
    rb->SetDrag(baseDrag);
    rb->SetAngularDrag(baseAngularDrag);
  }
  // A check left from an earlier start would share slowDeathTimer and count the time twice.
  if (slowCheckRoutine) StopSequence(slowCheckRoutine);
  if (gameObject()->ActiveInHierarchy()) slowCheckRoutine = StartSequence(SlowCheck());
}

// Brakes over 0.5 s by raising both drags to 5. The slow check stops first, or the braked car
// could be blown up as stalled. The tweens hold a Ref, so once the body is gone they read 0 and
// write nothing.
void CarController::DockFinish() {
  if (slowCheckRoutine) StopSequence(slowCheckRoutine);
  Rigidbody* rb = mainRB.Get();
  if (!rb) return;
  Ref<Rigidbody> body = rb;
  Tweens::To(
      rb, [body] { return body ? body->Drag() : 0.0f; },
      [body](float v) {
        if (Rigidbody* b = body.Get()) b->SetDrag(v);
      },
      kDockDrag, kDockFinishTime);
  Tweens::To(
      rb, [body] { return body ? body->AngularDrag() : 0.0f; },
      [body](float v) {
        if (Rigidbody* b = body.Get()) b->SetAngularDrag(v);
      },
      kDockDrag, kDockFinishTime);
}

void CarController::Dock() {
  if (Rigidbody* rb = mainRB.Get()) {
    // Undoes the freeze BlowUp leaves on a wrecked car.
    rb->SetIsKinematic(false);
    rb->SetDrag(kDockDrag);
    rb->SetAngularDrag(kDockDrag);
  }
}

Sequence CarController::SlowCheck() {
  slowDeathTimer = 0.0f;
  while (true) {
    co_await NextFrame();
    // The speed is signed, so with a minimum of 0 or more, rolling backwards counts as slow. One
    // frame at or above the minimum clears the whole count.
    if (forwardVelocity < slowDeathMinSpeed) {
      slowDeathTimer += Time::DeltaTime();
      if (slowDeathTimer > slowDeathTime) {
        StartBlowUp();
        co_return;
      }
    } else if (slowDeathTimer != 0.0f) {
      slowDeathTimer = 0.0f;
    }
  }
}

// One blow-up at a time: a stall blow-up that reaches the cabin core would otherwise start a
// second one and the car would die twice (two losses reported, two death screens).
void CarController::StartBlowUp() {
  if (isDead || blowUpRoutine.IsRunning()) return;
  if (gameObject()->ActiveInHierarchy()) blowUpRoutine = StartSequence(BlowUp());
}

// Part by part, evenly over about one second, then the wreck stops and the car is dead.
Sequence CarController::BlowUp() {
  if (slowCheckRoutine) StopSequence(slowCheckRoutine);
  // A copy, because UpdateParts can rebuild destructibleParts during the waits and would break the
  // loop. Four parts give an interval of 0.25 s.
  const std::vector<Ref<CarPart>> copy = destructibleParts;
  const float interval = copy.empty() ? 0.0f : 1.0f / static_cast<float>(copy.size());
  for (const Ref<CarPart>& ref : copy) {
    const CarPart* part = ref.Get();
    if (!part || part->IsDestroyed()) continue;  // taken along earlier: no wait
    co_await WaitForSeconds(interval);
    if (CarPart* p = ref.Get()) p->GetHit(kBlowUpDamage);
  }
  if (Rigidbody* rb = mainRB.Get()) rb->SetIsKinematic(true);
  // Set before the event, so a listener that asks for another blow-up is refused.
  isDead = true;
  EventManager::OnPlayerDead.Raise();
}

// Pushes the body at the hit point, then passes the damage on. A positive forceMult sets the
// strength: 10 pushes 10 backwards and 2 against the car's up axis. Otherwise the car's own
// forward speed is the backward push and 50 goes against the up axis. Boost halves the damage, not
// the push.
void CarController::Impact(const Vector3& position, float damage, float forceMult) {
  if (Rigidbody* rb = mainRB.Get()) {
    const Vector3 forward = transform()->Forward();
    const Vector3 up = transform()->Up();
    if (forceMult > 0.0f) {
      rb->AddForceAtPosition(-forward * forceMult, position, ForceMode::Impulse);
      rb->AddForceAtPosition(up * forceMult * kImpactLiftPerForce, position, ForceMode::Impulse);
    } else {
      rb->AddForceAtPosition(-forward * forwardVelocity, position, ForceMode::Impulse);
      rb->AddForceAtPosition(up * kImpactDefaultDown, position, ForceMode::Impulse);
    }
  }
  if (boostMode) damage *= kBoostDamageFactor;
  if (damage > 0.0f) DamagePart(position, damage);
}

void CarController::DamagePart(const Vector3& limbPos, float damage) {
  // A car with nothing left to break (all destroyed or indestructible) takes the blow unhurt.
  if (CarPart* part = GetClosestPart(limbPos)) part->GetHit(damage);
  // Outside the condition, so the camera shakes even when no part takes the blow.
  CameraShaker::Shake(kHitShakeIntensity, kHitShakeDuration);
}

CarPart* CarController::GetClosestPart(const Vector3& pos) const {
  CarPart* best = nullptr;
  float bestDistance = 0.0f;
  for (const Ref<CarPart>& ref : destructibleParts) {
    CarPart* p = ref.Get();
    // Destroyed parts can stay listed until the next UpdateParts, so they are skipped here.
    if (!p || p->IsDestroyed() || p->gameObject()->IsDestroyQueued()) continue;
    const float d = glm::distance(p->transform()->Position(), pos);
    if (!best || d < bestDistance) {  // strict: the earlier part keeps a tie
      best = p;
      bestDistance = d;
    }
  }
  return best;
}

// Debug script command "blowup": the car comes apart as if it had stalled.
int CarController::AddBlowUpCommand() {
  return ScriptHooks::AddCommand("blowup", [this](const std::vector<std::string>&, std::string&) {
    StartBlowUp();
    return 1;
  });
}

void CarController::OnCollisionEnter(const Collision& collision) {
  GameObject* other = collision.gameObject();
  if (other && other->Layer() == zombieLayer_) ZombieCollision(collision);
}

void CarController::ZombieCollision(const Collision& collision) {
  GameObject* other = collision.gameObject();
  if (Zombie* zombie = other ? other->GetComponentInParent<Zombie>() : nullptr) {
    zombie->AdditionalHit(kZombieHitForce, true, Vector3(0));
  }
}

void CarController::OnCollisionStay(const Collision& collision) {
  GameObject* other = collision.gameObject();
  if (!other || !sparkLayers.Contains(other->Layer()) || collision.contactCount == 0) return;
  const Vector3 contact = collision.GetContact(0).point;
  // Only the height and the place along z follow the contact; x is held at 0.
  sparksFXpos = Vector3(0, contact.y + kSparksLift, contact.z);
  if (ParticleSystem* fx = sparksFX.Get()) {
    fx->transform()->SetPosition(sparksFXpos);
    if (!fx->IsPlaying()) fx->Play();
  }
}

void CarController::OnCollisionExit(const Collision& collision) {
  GameObject* other = collision.gameObject();
  if (!other || !sparkLayers.Contains(other->Layer())) return;
  if (ParticleSystem* fx = sparksFX.Get()) fx->Stop();
}

void CarController::ResetVelocity() {
  if (Rigidbody* rb = mainRB.Get()) {
    rb->SetVelocity(Vector3(0));
    rb->SetAngularVelocity(Vector3(0));
  }
}

// Restores the car for another run. Running sequences stop first, since a later stop would also
// cancel the weight sequence started below. UpdateWheels must come after the parts are switched
// on, because CollectWheels skips inactive objects.
void CarController::ResetCar() {
  StopAllSequences();
  if (ParticleSystem* fx = sparksFX.Get()) fx->Stop(true, true);
  UpdateParts(true);
  isMoving = false;
  isDead = false;
  for (auto& ref : parts) {
    if (CarPart* p = ref.Get()) {
      p->gameObject()->SetActive(true);
      p->hitPoints = p->integrity;
    }
  }
  RecalculateWeight();
  UpdateWheels();
  UpdateEnginePower();
  ResetVelocity();
  Vector3 p = transform()->Position();
  // Only x and the rotation are reset; y and z stay where the car is.
  transform()->SetPositionAndRotation(Vector3(0, p.y, p.z), Quaternion(1, 0, 0, 0));
  if (slowCheckRoutine) StopSequence(slowCheckRoutine);
}

void CarController::SwitchInterpolation(bool enable) {
  if (Rigidbody* rb = mainRB.Get()) {
    rb->SetInterpolation(enable ? RigidbodyInterpolation::Interpolate
                                : RigidbodyInterpolation::None);
  }
}

}  // namespace scrap
