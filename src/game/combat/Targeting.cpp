#include "game/combat/Targeting.h"

#include "game/enemies/EnemyInterfaces.h"
#include "platform/Engine.h"

namespace scrap {

Transform* Targeting::AimPoint(Transform* found) {
  for (Transform* t = found; t; t = t->Parent()) {
    for (const auto& c : t->gameObject()->Components()) {
      if (auto* target = dynamic_cast<ITargetable*>(c.get())) {
        Transform* point = target->TargetPoint();
        return point ? point : found;
      }
    }
  }
  return found;
}

}  // namespace scrap
