// What a shot carries from its weapon: damage, area, knock-back, size, gravity, bounces, shake.
#pragma once

namespace scrap {

/// Set on a projectile by its weapon at each shot or re-arm.
struct ProjectileProperties {
  /// Damage of a direct hit, and of area damage when damageRange is off.
  float damage = 0;
  /// The explosion deals area damage instead of a direct hit.
  bool AOE = false;
  /// Radius of area damage, in units.
  float radius = 0;
  /// Upward factor of the knock-back on zombies and spread of their death burst.
  float upwardsMult = 1;
  /// Scale of the projectile and of its trail width.
  float sizeMult = 1;
  /// Factor of the projectile's extra gravity; also bends the cannon's aiming arc.
  float gravityMult = 1;
  /// Damage is drawn per target from [damageMin, damageMax].
  bool damageRange = false;
  float damageMin = 0;
  float damageMax = 0;
  /// The projectile bounces bounceCount contacts before exploding.
  bool bounce = false;
  int bounceCount = 3;
  /// Shake the camera by shakeForce when it explodes.
  bool shake = false;
  float shakeForce = 1;
};

}  // namespace scrap
