// A half-line in world space: what a camera casts through a screen point.
#pragma once

#include "platform/engine/MathTypes.h"

namespace scrap {

/// Origin and unit direction.
struct Ray {
  Vector3 origin{0};
  Vector3 direction{0, 0, 1};
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace scrap
