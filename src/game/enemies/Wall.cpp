#include "game/enemies/Wall.h"

#include <algorithm>

#include "game/combat/CarMotion.h"
#include "game/combat/ForceField.h"
#include "game/core/EventManager.h"
#include "game/core/MainManager.h"
#include "game/enemies/CarContact.h"
#include "game/enemies/Destructibles.h"
#include "game/ui/MoneyManager.h"
#include "platform/Audio.h"
#include "platform/Pool.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Wall);

namespace {
constexpr const char* kWheelTag = "Wheel";
constexpr float kShieldPush = 1.5f;
constexpr float kOriginBack = 2.0f;
// Chunks up to 2 units from the blast get the whole push, none from 3.5 on.
constexpr float kFalloffStart = 3.5f;
constexpr float kFalloffWidth = -1.5f;
constexpr float kSpreadMin = 0.5f;
constexpr float kSpreadMax = 1.5f;
}  // namespace

void Wall::Load(ContentReader& r) {
  r.Read("fracturedParent", fracturedParent);
  r.Read("breakSound", breakSound);
  r.Read("mesh", mesh);
  r.Read("hitPoints", hitPoints);
  r.Read("hitDamage", hitDamage);
  r.Read("moneyReward", moneyReward);
  r.Require("targetPoint", targetPoint);
}

void Wall::Awake() {
  if (Transform* parent = fracturedParent.Get()) {
    std::vector<Rigidbody*> found;
    parent->gameObject()->GetComponentsInChildren<Rigidbody>(found, true);
    chunks.assign(found.begin(), found.end());
    parent->gameObject()->SetActive(false);
  }
  SaveChunksPositions();
  col = gameObject()->GetComponent<Collider>();
  obstacle = gameObject()->GetComponent<NavObstacle>();
  currentHitPoints = hitPoints;
  currentDamage = hitDamage;
}

void Wall::OnEnable() {
  Destructibles::Of(*this).Add(this);
  if (!subscribed_) {
    EventManager::OnRestart += GameAction::Bind(this, &Wall::Restore);
    subscribed_ = true;
  }
}

// Pooled walls come back whole: despawning (5 s after the break, or at a restart) restores.
void Wall::OnDisable() {
  Restore();
  EventManager::OnRestart -= GameAction::Bind(this, &Wall::Restore);
  subscribed_ = false;
  Destructibles::Of(*this).Remove(this);
}

void Wall::OnTriggerEnter(Collider& other) {
  // Two car parts entering in the same step must not break and pay twice.
  if (broken_) return;
  const int layer = other.gameObject()->Layer();
  if (layer == Layers::NameToLayer("Body")) {
    // The blow is the body's: a wheel rolls in first and the body meets the wall a moment
    // later. A wall that broke the front wheel left the car crawling to a stall.
    if (other.gameObject()->CompareTag(kWheelTag)) return;
    car_contact::HitCar(other, currentDamage);
    Explode(Vector3(0));
    return;
  }
  if (layer == Layers::NameToLayer("ForceField")) {
    if (ForceField* shield = other.gameObject()->GetComponentInParent<ForceField>())
      shield->PlayImpactEffect(other.ClosestPoint(transform()->Position()));
    Explode(CarMotion::Forward() * kShieldPush);
  }
}

void Wall::DealDamage(float damage) {
  if (broken_ || currentHitPoints <= 0.0f) return;
  currentHitPoints -= damage;
  if (currentHitPoints <= 0.0f) Explode(Vector3(0));
}

void Wall::ApplyMult(float hpMult, float damageMult) {
  StartSequence(ApplyMultLater(hpMult, damageMult));
}

Sequence Wall::ApplyMultLater(float hpMult, float damageMult) {
  co_await NextFrame();
  currentHitPoints *= hpMult;
  currentDamage *= damageMult;
}

Transform* Wall::TargetPoint() {
  return targetPoint.Get();
}

Vector3 Wall::BlastOrigin() const {
  const Transform* aim = targetPoint.Get();
  const Vector3 centre = aim ? aim->Position() : transform()->Position();
  return centre - transform()->Forward() - math::Forward * kOriginBack;
}

void Wall::Explode(const Vector3& additionalForce) {
  if (broken_) return;
  broken_ = true;
  if (!breakSound.empty()) Audio::Play(breakSound);
  // The origin is taken while the target point still stands where it was authored.
  const Vector3 origin = BlastOrigin();
  if (Transform* aim = targetPoint.Get()) aim->gameObject()->SetActive(false);
  if (Collider* c = col.Get()) c->SetEnabled(false);
  if (Transform* m = mesh.Get()) m->gameObject()->SetActive(false);
  if (Transform* parent = fracturedParent.Get()) parent->gameObject()->SetActive(true);
  if (NavObstacle* o = obstacle.Get()) o->SetEnabled(false);

  for (const Ref<Rigidbody>& ref : chunks) {
    Rigidbody* rb = ref.Get();
    if (!rb) continue;
    rb->SetIsKinematic(false);
    const Vector3 offset = rb->transform()->Position() - origin;
    const float d = glm::length(offset);
    const float falloff = std::clamp((d - kFalloffStart) / kFalloffWidth, 0.0f, 1.0f);
    const Vector3 dir = math::SafeNormalize(offset, math::kDirectionCutoff);
    const float spread = Random::Range(kSpreadMin, kSpreadMax);
    rb->AddForceAtPosition(additionalForce + falloff * dir * spread, origin, ForceMode::Impulse);
  }
  if (MoneyManager* money = MainManager::Find(&MainManager::moneyManager)) {
    money->ChangeCurrentAmount(moneyReward, 0.0f, false);
    Destructibles::Of(*this).wallMoney += moneyReward;
  }
  if (Pool::IsSpawned(gameObject())) Pool::Despawn(gameObject(), kDespawnDelay);
}

void Wall::Restore() {
  broken_ = false;
  if (Transform* aim = targetPoint.Get()) aim->gameObject()->SetActive(true);
  if (Collider* c = col.Get()) c->SetEnabled(true);
  // A reused wall starts from its template's values, so spawn multipliers never compound.
  currentHitPoints = hitPoints;
  currentDamage = hitDamage;
  if (NavObstacle* o = obstacle.Get()) o->SetEnabled(true);
  if (Transform* m = mesh.Get()) m->gameObject()->SetActive(true);
  if (Transform* parent = fracturedParent.Get()) parent->gameObject()->SetActive(false);
  RestoreChunkPositions();
}

void Wall::SaveChunksPositions() {
  chunkPositions.clear();
  chunkRotations.clear();
  for (const Ref<Rigidbody>& ref : chunks) {
    const Rigidbody* rb = ref.Get();
    chunkPositions.push_back(rb ? rb->transform()->LocalPosition() : Vector3(0));
    chunkRotations.push_back(rb ? rb->transform()->LocalRotation() : Quaternion(1, 0, 0, 0));
  }
}

void Wall::RestoreChunkPositions() {
  for (size_t i = 0; i < chunks.size() && i < chunkPositions.size(); ++i) {
    Rigidbody* rb = chunks[i].Get();
    if (!rb) continue;
    rb->SetIsKinematic(true);
    rb->SetVelocity(Vector3(0));
    rb->SetAngularVelocity(Vector3(0));
    // A chunk the cleanup volume switched off comes back with the rest.
    rb->gameObject()->SetActive(true);
    rb->transform()->SetLocalPose(chunkPositions[i], chunkRotations[i]);
  }
}

}  // namespace scrap
