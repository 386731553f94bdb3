/*
 * Keeps the first holder to wake as the scene's singleton and points the pool at its transform,
 * then undoes both when it is destroyed.
 */
#include "game/enemies/PoolHolder.h"

#include "platform/Pool.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(PoolHolder);

void PoolHolder::Awake() {
  Scene* scene = gameObject()->GetScene();
  if (scene->SingletonOf<PoolHolder>()) {
    scene->Destroy(gameObject());
    return;
  }
  scene->SetSingleton(this);
  if (PoolManager* pool = Pool::Manager()) pool->SetHolder(transform());
}

void PoolHolder::OnDestroy() {
  Scene* scene = gameObject()->GetScene();
  // A duplicate destroyed by Awake stops here, leaving the first holder registered.
  if (scene->SingletonOf<PoolHolder>() != this) return;
  scene->SetSingleton<PoolHolder>(nullptr);
  if (PoolManager* pool = Pool::Manager(); pool && pool->Holder() == transform()) {
    pool->SetHolder(nullptr);
  }
}

}  // namespace scrap
