#include "game/track/SpawnActivator.h"

#include "platform/Physics.h"
#include "platform/Pool.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(SpawnActivator);

namespace {
constexpr const char* kEnemyTag = "EnemyDamageReceiver";
}

void SpawnActivator::Load(ContentReader& r) {
  r.Read("deactivator", deactivator);
  r.Read("car", car);
}

void SpawnActivator::Start() {
  Transform* target = car.Get();
  if (!target) {
    offset = transform()->Position();
    return;
  }
  // The offset is taken in the upright car's frame and then held along the world axes: carried
  // on the car it would tilt with it on hills and sweep over or under spawn points.
  const Quaternion unturn = glm::inverse(target->Rotation());
  offset = unturn * (transform()->Position() - target->Position());
  const Quaternion rotation = unturn * transform()->Rotation();
  if (transform()->IsChildOf(target)) transform()->SetParent(nullptr);
  transform()->SetRotation(rotation);
  FixedUpdate();
}

void SpawnActivator::FixedUpdate() {
  Transform* target = car.Get();
  if (!target) return;
  newVector = target->Position() + offset;
  transform()->SetPosition(newVector);
}

void SpawnActivator::OnTriggerEnter(Collider& other) {
  if (!deactivator || !other.gameObject()->CompareTag(kEnemyTag)) return;
  GameObject* root = other.transform()->Root()->gameObject();
  Pool::Despawn(root);
}

}  // namespace scrap
