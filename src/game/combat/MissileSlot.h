// One launch place of a missile launcher and the missile waiting in it.
#pragma once

#include "platform/Engine.h"

namespace scrap {

class Projectile;

/// The slot's local x gives the side the missile is thrown out to.
struct MissileSlot {
  Ref<Transform> slot;
  /// The missile waiting in the slot, or none.
  Ref<Projectile> missileLoaded;
};

}  // namespace scrap
