// The offset curves of punch, shake and jump tweens, as pure functions of the progress.
#pragma once

#include <cstdint>

#include "platform/engine/MathTypes.h"

namespace scrap::tween_detail {

/// Multiplier of the punch vector at progress t in [0, 1]: swings out to +1, back past the
/// start by elasticity times the decaying amplitude, `vibrations` times, and is exactly 0 at
/// both ends.
float PunchCurve(float t, int vibrations, float elasticity);

/// Offset of a shake at progress t: `vibrations` random points, each turned away from the
/// opposite of the previous one by up to `randomness` degrees, scaled per axis by strength
/// (axes with zero strength never move), shrinking to nothing with fadeOut. Exactly zero at
/// both ends. The same seed gives the same shake.
Vector3 ShakeOffset(float t, const Vector3& strength, int vibrations, float randomness,
                    bool fadeOut, uint32_t seed);

/// Height above the straight line of a jump at progress t: `jumps` parabolic arcs of height
/// power, zero at both ends and between arcs.
float JumpHeight(float t, float power, int jumps);

}  // namespace scrap::tween_detail
