/*
 * Polls the particle system found in Awake and despawns the object once it is no longer alive, or
 * at once if there is none.
 */
#include "game/enemies/ReturnToPoolFX.h"

#include "platform/Pool.h"
#include "platform/Render.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(ReturnToPoolFX);

void ReturnToPoolFX::Awake() {
  effect_ = gameObject()->GetComponent<ParticleSystem>();
}

void ReturnToPoolFX::Update() {
  const ParticleSystem* ps = effect_.Get();
  if (ps && ps->IsAlive()) return;
  if (Pool::IsSpawned(gameObject())) Pool::Despawn(gameObject());
}

}  // namespace scrap
