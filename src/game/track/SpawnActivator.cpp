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
  offset = transform()->Position();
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
