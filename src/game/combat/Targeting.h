// Where weapons and missiles aim at what they found.
#pragma once

namespace scrap {

class Transform;

struct Targeting {
  /// The TargetPoint of the first ITargetable on found's object or a parent when it has one,
  /// else found itself.
  static Transform* AimPoint(Transform* found);
};

}  // namespace scrap
