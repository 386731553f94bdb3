/*
 * Forwards static pool calls to the manager of a scene. Spawn and DespawnAll use the current scene
 * and log an error without one, while Despawn and IsSpawned follow the object to its own scene.
 * The manager is added to a scene the first time one is needed.
 */
#include "platform/Pool.h"

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace scrap {

PoolManager* Pool::Manager() {
  Scene* scene = Scene::Current();
  if (!scene) return nullptr;
  if (PoolManager* p = scene->GetSubsystem<PoolManager>()) return p;
  return scene->AddSubsystem<PoolManager>(*scene);
}

namespace {
PoolManager* ManagerOrComplain() {
  PoolManager* p = Pool::Manager();
  if (!p) Log::Error("Pool: used without a scene");
  return p;
}
}  // namespace

GameObject* Pool::Spawn(const Template& source, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  PoolManager* p = ManagerOrComplain();
  return p ? p->Spawn(source, position, rotation, parent) : nullptr;
}

void Pool::Despawn(GameObject* object, float delay) {
  if (!object) return;
  // The object's own scene holds its pool, whichever scene is current.
  Scene* scene = object->GetScene();
  PoolManager* p = scene->GetSubsystem<PoolManager>();
  if (!p) p = scene->AddSubsystem<PoolManager>(*scene);
  p->Despawn(object, delay);
}

void Pool::DespawnAll() {
  if (PoolManager* p = ManagerOrComplain()) p->DespawnAll();
}

// Asks without adding a manager: a scene that has none has spawned nothing through the pool, so
// the answer is false.
bool Pool::IsSpawned(const GameObject* object) {
  if (!object) return false;
  PoolManager* p = object->GetScene()->GetSubsystem<PoolManager>();
  return p && p->IsSpawned(object);
}

}  // namespace scrap
