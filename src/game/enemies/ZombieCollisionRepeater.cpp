/*
 * Looks up the bone's zombie once in Awake and passes later contacts on to it, dropping them when
 * none was found.
 */
#include "game/enemies/ZombieCollisionRepeater.h"

#include "game/enemies/Zombie.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(ZombieCollisionRepeater);

void ZombieCollisionRepeater::Awake() {
  zombie = gameObject()->GetComponentInParent<Zombie>();
}

void ZombieCollisionRepeater::OnCollisionEnter(const Collision& collision) {
  // A collision without a collider is dropped too; the trigger handler receives a reference, so it
  // tests only the zombie.
  if (zombie && collision.collider) zombie->ChildCollided(collision.gameObject());
}

void ZombieCollisionRepeater::OnTriggerEnter(Collider& other) {
  if (zombie) zombie->ChildCollided(other.gameObject());
}

}  // namespace scrap
