#include "game/enemies/Eraser.h"

#include "game/car/CarController.h"
#include "game/enemies/Wall.h"
#include "game/enemies/ZombieData.h"
#include "platform/Pool.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Eraser);

namespace {
/// The nearest object at or above go that the pool spawned, or null.
GameObject* PooledOwner(GameObject* go) {
  for (Transform* t = go->transform(); t; t = t->Parent()) {
    if (Pool::IsSpawned(t->gameObject())) return t->gameObject();
  }
  return nullptr;
}
}  // namespace

void Eraser::OnTriggerEnter(Collider& other) {
  GameObject* go = other.gameObject();
  if (go->IsDestroyQueued()) return;
  if (go->CompareTag(ZombieData::tag)) {
    GameObject* root = go->transform()->Root()->gameObject();
    if (Pool::IsSpawned(root)) {
      Pool::Despawn(root);
    } else {
      go->GetScene()->Destroy(root);
    }
    return;
  }
  // The player's car is never debris: it is put back on the road by the restart, and the
  // garage's modules live on it. (A car down here has stalled and lost the attempt.)
  if (go->GetComponentInParent<CarController>()) return;
  // Loose debris is its body: a shard collider under it takes the whole piece.
  if (Rigidbody* body = other.AttachedRigidbody()) go = body->gameObject();
  GameObject* owner = PooledOwner(go);
  if (owner == go) {
    Pool::Despawn(go);
  } else if (owner && owner->GetComponent<Wall>()) {
    // Destroying a chunk would leave its wall a piece short every time it came back; the wall
    // switches it on again when it is reassembled.
    go->SetActive(false);
  } else if (owner) {
    Pool::Despawn(owner);  // a loose limb of a pooled object takes the whole object back
  } else {
    go->GetScene()->Destroy(go);
  }
}

}  // namespace scrap
