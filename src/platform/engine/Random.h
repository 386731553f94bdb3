// The one seeded random source of the game.
#pragma once

#include <cstdint>

#include "platform/engine/MathTypes.h"

namespace scrap {

/// Deterministic pseudo-random numbers (xoshiro128**); the same seed replays the same run.
class Random {
 public:
  static void InitState(uint64_t seed);
  /// Uniform float in [min, max], both ends included.
  static float Range(float min, float max);
  /// Uniform int in [min, max): the upper end is excluded; min when max <= min.
  static int Range(int min, int max);
  /// Uniform float in [0, 1], both ends included.
  static float Value();
  /// A point inside the unit sphere.
  static Vector3 InsideUnitSphere();
  /// A point on the unit sphere.
  static Vector3 OnUnitSphere();
  /// A point inside the unit circle.
  static Vector2 InsideUnitCircle();
  /// Raw 32 random bits.
  static uint32_t NextUInt();
};

}  // namespace scrap
