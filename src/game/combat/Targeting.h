// What weapons and blasts make of a collider they found: the point to aim at, the destructible
// to damage.
#pragma once

namespace scrap {

class Collider;
class IDestructible;
class Transform;

struct Targeting {
  /// The TargetPoint of the first ITargetable on found's object or a parent when it has one,
  /// else found itself.
  static Transform* AimPoint(Transform* found);
  /// The IDestructible the collider's own object carries (a wall, a barrel), or null. Area
  /// shots, zombie blasts and barrel blasts all damage through this.
  static IDestructible* DestructibleOf(const Collider& hit);
};

}  // namespace scrap
