/*
 * Turns a found collider or transform into something to aim at or damage by testing components for
 * the game's interfaces.
 */
#include "game/combat/Targeting.h"

#include "game/enemies/EnemyInterfaces.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

namespace scrap {

Transform* Targeting::AimPoint(Transform* found) {
  for (Transform* t = found; t; t = t->Parent()) {
    for (const auto& c : t->gameObject()->Components()) {
      if (auto* target = dynamic_cast<ITargetable*>(c.get())) {
        Transform* point = target->TargetPoint();
        // The nearest targetable ends the climb even without a point of its own; parents further
        // up are not asked.
        return point ? point : found;
      }
    }
  }
  return found;
}

IDestructible* Targeting::DestructibleOf(const Collider& hit) {
  for (const auto& c : hit.gameObject()->Components()) {
    if (auto* d = dynamic_cast<IDestructible*>(c.get())) return d;
  }
  return nullptr;
}

}  // namespace scrap
