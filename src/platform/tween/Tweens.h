// The static entry points game code starts and stops tweens with. Each reaches the current
// scene's TweenManager, adding it on first use.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "platform/engine/MathTypes.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenId.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenValue.h"

namespace scrap {

class Object;
class Transform;

namespace tween_detail {
Tween NewCustom(Object* target, ValueKind kind, std::function<glm::dvec4()> getter,
                std::function<void(const glm::dvec4&)> setter, const glm::dvec4& end,
                float duration);
Tween NewCustomPunch(Object* target, std::function<glm::dvec4()> getter,
                     std::function<void(const glm::dvec4&)> setter, const Vector3& punch,
                     float duration, int vibrations, float elasticity);
}  // namespace tween_detail

/// Starting, finding and stopping tweens. Every tween runs in scaled game time (time scale 0
/// freezes it) and stops silently once its target object is destroyed. Transform tweens
/// target the Transform. Durations are in seconds; the default ease is OutQuad.
namespace Tweens {

/// The current scene's manager, added on first use; null without a scene.
TweenManager* Manager();

/// Tweens any value through a getter and a setter: float, int (rounded on every write),
/// Vector2, Vector3 or Color, chosen by what the getter returns. target (may be null) is
/// what the tween belongs to: when it is destroyed the tween stops and the accessors are
/// never called again.
template <class Getter, class Setter>
Tween To(Object* target, Getter getter, Setter setter,
         const std::decay_t<std::invoke_result_t<Getter&>>& end, float duration) {
  using T = std::decay_t<std::invoke_result_t<Getter&>>;
  using Traits = tween_detail::ValueTraits<T>;
  return tween_detail::NewCustom(
      target, Traits::kKind, [g = std::move(getter)]() mutable { return Traits::ToVec(g()); },
      [s = std::move(setter)](const glm::dvec4& v) mutable { s(Traits::FromVec(v)); },
      Traits::ToVec(end), duration);
}

/// Punches any Vector3 value (see PunchPosition).
template <class Getter, class Setter>
Tween Punch(Object* target, Getter getter, Setter setter, const Vector3& punch, float duration,
            int vibrations = 10, float elasticity = 1.0f) {
  using Traits = tween_detail::ValueTraits<Vector3>;
  return tween_detail::NewCustomPunch(
      target, [g = std::move(getter)]() mutable { return Traits::ToVec(g()); },
      [s = std::move(setter)](const glm::dvec4& v) mutable { s(Traits::FromVec(v)); }, punch,
      duration, vibrations, elasticity);
}

// World and local position.
Tween Move(Transform* t, const Vector3& end, float duration);
Tween MoveX(Transform* t, float x, float duration);
Tween MoveY(Transform* t, float y, float duration);
Tween MoveZ(Transform* t, float z, float duration);
Tween LocalMove(Transform* t, const Vector3& end, float duration);
Tween LocalMoveX(Transform* t, float x, float duration);
Tween LocalMoveY(Transform* t, float y, float duration);
Tween LocalMoveZ(Transform* t, float z, float duration);

/// Turns to Euler angles (degrees), each axis the shortest way round from the current angles.
Tween Rotate(Transform* t, const Vector3& euler, float duration);
Tween LocalRotate(Transform* t, const Vector3& euler, float duration);
/// Turns to a rotation along the shortest arc.
Tween Rotate(Transform* t, const Quaternion& rotation, float duration);
Tween LocalRotate(Transform* t, const Quaternion& rotation, float duration);

/// Local scale.
Tween Scale(Transform* t, const Vector3& end, float duration);
Tween Scale(Transform* t, float uniform, float duration);

/// Punches the local position by punch and swings back: `vibrations` oscillations that decay
/// to exactly the start; elasticity 0..1 is how far each swing-back passes the start.
Tween PunchPosition(Transform* t, const Vector3& punch, float duration, int vibrations = 10,
                    float elasticity = 1.0f);
Tween PunchScale(Transform* t, const Vector3& punch, float duration, int vibrations = 10,
                 float elasticity = 1.0f);
/// Punch of the local rotation by Euler degrees.
Tween PunchRotation(Transform* t, const Vector3& punch, float duration, int vibrations = 10,
                    float elasticity = 1.0f);

/// Shakes the local position: `vibrations` random points within strength per axis, each
/// turned up to `randomness` degrees (0..180) from straight back; shrinking with fadeOut.
/// Ends exactly at the start.
Tween ShakePosition(Transform* t, float duration, const Vector3& strength, int vibrations = 10,
                    float randomness = 90.0f, bool fadeOut = true);
Tween ShakePosition(Transform* t, float duration, float strength = 1.0f, int vibrations = 10,
                    float randomness = 90.0f, bool fadeOut = true);
Tween ShakeScale(Transform* t, float duration, const Vector3& strength, int vibrations = 10,
                 float randomness = 90.0f, bool fadeOut = true);
Tween ShakeScale(Transform* t, float duration, float strength = 1.0f, int vibrations = 10,
                 float randomness = 90.0f, bool fadeOut = true);
/// Shake of the local rotation, strength in Euler degrees.
Tween ShakeRotation(Transform* t, float duration, const Vector3& strength, int vibrations = 10,
                    float randomness = 90.0f, bool fadeOut = true);
Tween ShakeRotation(Transform* t, float duration, float strength = 90.0f, int vibrations = 10,
                    float randomness = 90.0f, bool fadeOut = true);

/// Moves to end in `jumps` arcs of height power (world or local position).
Tween Jump(Transform* t, const Vector3& end, float power, int jumps, float duration);
Tween LocalJump(Transform* t, const Vector3& end, float power, int jumps, float duration);

/// An empty sequence to Append / Join / Insert tweens into.
TweenSequence Sequence();

/// Is a tween (or a sequence holding one) on this target running, delays included?
bool IsTweening(const Object* target);
bool IsTweeningId(const TweenId& id);
/// Kills every tween on the target (and every sequence holding one); with complete each
/// first jumps to its end and fires OnComplete. OnKill fires either way. Returns the count.
int Kill(const Object* target, bool complete = false);
int KillId(const TweenId& id, bool complete = false);
int KillAll(bool complete = false);
/// Running tweens and sequences (tweens inside sequences not counted).
int ActiveCount();

}  // namespace Tweens
}  // namespace scrap
