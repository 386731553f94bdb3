// A bullet, shell, bolt or missile in flight: pooled, fired by a weapon, hurting what it hits.
#pragma once

#include "game/combat/ProjectileProperties.h"
#include "platform/Engine.h"

namespace scrap {

class Zombie;

/// On every projectile template. So far only what the targets read.
class Projectile : public Component {
 public:
  /// Set by the weapon at each shot or re-arm.
  ProjectileProperties properties;
};

}  // namespace scrap
