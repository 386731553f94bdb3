/*
 * Polls every frame for the effect's end; an object with no ParticleSystem counts as finished at
 * once.
 */
#include "game/enemies/ReturnToPoolFX.h"

#include "platform/Pool.h"
#include "platform/Render.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(ReturnToPoolFX);

void ReturnToPoolFX::Update() {
  const ParticleSystem* ps = gameObject()->GetComponent<ParticleSystem>();
  if (ps && ps->IsAlive()) return;
  if (Pool::IsSpawned(gameObject())) Pool::Despawn(gameObject());
}

}  // namespace scrap
