#include "game/combat/ObjectThrower.h"

#include <glm/geometric.hpp>
#include <limits>

#include "game/car/CarController.h"
#include "game/combat/CarMotion.h"
#include "game/combat/Projectile.h"
#include "game/core/MainManager.h"
#include "game/enemies/ExplosiveBarrel.h"
#include "game/enemies/Zombie.h"
#include "game/garage/SlotManager.h"
#include "platform/Pool.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(ObjectThrower);

namespace {
constexpr std::string_view kThrowEvent = "Throw";
}  // namespace

void ObjectThrower::Load(ContentReader& r) {
  r.Require("objectToThrowRB", objectToThrowRB);
  r.Require("leftHand", leftHand);
  r.Require("rightHand", rightHand);
  r.Read("throwForceMult", throwForceMult);
  r.Read("torqueVector", torqueVector);
}

GameObject* ObjectThrower::Carried() const {
  const Rigidbody* rb = objectToThrowRB.Get();
  return rb ? rb->gameObject() : nullptr;
}

// After every Awake, so the zombie has gathered its bodies: the carried one is not a bone.
void ObjectThrower::Start() {
  lineRenderer = gameObject()->GetComponent<LineRenderer>();
  if (Zombie* zombie = gameObject()->GetComponent<Zombie>())
    zombie->AttachedRigidbodyRemove(objectToThrowRB.Get());
}

// A thrower back from the pool holds a new barrel.
void ObjectThrower::OnEnable() {
  if (GameObject* carried = Carried()) carried->SetActive(true);
}

void ObjectThrower::Update() {
  GameObject* carried = Carried();
  if (!carried || !carried->ActiveSelf() || !leftHand || !rightHand) return;
  carried->transform()->SetPosition((leftHand->Position() + rightHand->Position()) * 0.5f);
}

void ObjectThrower::OnAnimationEvent(std::string_view function) {
  if (function == kThrowEvent) Throw();
}

void ObjectThrower::Throw() {
  GameObject* carried = Carried();
  if (!carried || !carried->ActiveSelf()) return;
  const Template* source = carried->SourceTemplate();
  if (!source) {
    Log::Error("object thrower: the carried object \"" + carried->Name() +
               "\" has no template to copy");
    return;
  }
  Transform* held = carried->transform();
  GameObject* copy = Pool::Spawn(*source, held->Position(), held->Rotation(), held->Parent());
  if (!copy) return;
  if (auto* barrel = copy->GetComponent<ExplosiveBarrel>()) barrel->fromPool = true;
  const Vector3 target = CalculatePredictedVector();
  const Vector3 u = math::SafeNormalize(target - held->Position(), math::kDirectionCutoff);
  if (auto* rb = copy->GetComponent<Rigidbody>()) {
    rb->SetIsKinematic(false);
    rb->SetUseGravity(false);
    rb->AddForce(u * throwForceMult, ForceMode::VelocityChange);
    rb->AddTorque(torqueVector, ForceMode::VelocityChange);
  }
  copy->transform()->SetParent(nullptr, true);
  // A throw that misses flies on straight with nothing to stop it: it goes back to the pool
  // after a bullet's lifetime (a blast or the road takes it back sooner).
  Pool::Despawn(copy, Projectile::kLifetime);
  carried->SetActive(false);
}

Vector3 ObjectThrower::CalculatePredictedVector() const {
  MainManager* main = MainManager::Instance();
  CarController* car = main ? main->carController.Get() : nullptr;
  GameObject* carried = Carried();
  if (!car || !carried) return transform()->Position();
  Vector3 target = car->transform()->Position();
  if (SlotManager* slots = main->slotManager.Get()) {
    if (Transform* core = slots->spawnedCoreObject.Get()) target = core->Position();
  }
  const Vector3 velocity = CarMotion::Velocity();
  const Rigidbody* carriedBody = objectToThrowRB.Get();
  return PredictAim(carried->transform()->Position(), carriedBody->Position(), target, velocity,
                    throwForceMult, Time::FixedDeltaTime());
}

Vector3 ObjectThrower::PredictAim(const Vector3& held, const Vector3& bodyPos,
                                  const Vector3& target, const Vector3& velocity, float speed,
                                  float dt) {
  const Vector3 u0 = math::SafeNormalize(target - bodyPos, math::kDirectionCutoff);
  float best = std::numeric_limits<float>::infinity();
  int k = 1;
  // The gap shrinks while the throw closes in and grows after; the first step that is no
  // closer is the answer. The cap ends a search after a car that outruns the throw.
  for (; k < kMaxAimSteps; ++k) {
    const float t = dt * static_cast<float>(k);
    const float gap = glm::length(held + u0 * speed * t - (target + velocity * t));
    if (gap >= best) break;
    best = gap;
  }
  return target + velocity * dt * static_cast<float>(k);
}

}  // namespace scrap
