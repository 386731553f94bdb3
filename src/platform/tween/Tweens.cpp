/*
 * Turns calls such as "move this transform there in two seconds" into filled tween records and
 * hands back handles to them. The public functions in Tweens pick a property and a mode, then go
 * through a few file-local helpers that take a record from Create, set the fields that mode needs
 * and wrap the record's index in a handle. Nothing here advances a tween or writes to a transform.
 * Records live in the current scene's TweenManager, reached through Manager(), so without a scene
 * the starting functions return a default handle and the queries report false or 0.
 */
#include "platform/tween/Tweens.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TweenRecord.h"

namespace scrap {

using namespace tween_detail;

namespace {

// A fresh record in the current scene's manager, or null (logged) without a scene or target.
TweenRecord* Create(TweenManager*& manager, uint32_t& index, Object* target, bool needsTarget,
                    Property property, Mode mode, float duration) {
  manager = Tweens::Manager();
  if (!manager) return nullptr;
  // Checked before Allocate, so a refused call takes no record. By now the caller's manager is set
  // while its index is still 0, which is why callers test the returned record and not the manager:
  // carrying on would build a handle to index 0, a record that is not theirs.
  if (needsTarget && !target) {
    Log::Error("Tweens: no transform to tween");
    return nullptr;
  }
  TweenRecord* r = manager->Allocate(index);
  r->target = target;
  // Kept beside the reference so that a tween made without a target can be told from one whose
  // target has since been destroyed.
  r->hasTarget = target != nullptr;
  r->property = property;
  r->mode = mode;
  // -2, NaN and infinity all become 0, so a bad duration gives a zero-length tween rather than a
  // refusal.
  r->duration = SafeSeconds(duration);
  return r;
}

Tween Handle(TweenManager* m, uint32_t index) {
  return m ? m->MakeTween(index) : Tween();
}

// Common path of the plain moves, turns and scalings. The transform's current value is not read
// here; only where to end is stored. The axis matters just for the single-axis properties and
// stays 0 for the rest.
Tween TransformTo(Transform* t, Property property, Mode mode, const glm::dvec4& end, float duration,
                  uint8_t axis = 0) {
  TweenManager* m = nullptr;
  uint32_t index = 0;
  TweenRecord* r = Create(m, index, t, true, property, mode, duration);
  if (!r) return Tween();
  r->end = end;
  r->axis = axis;
  return Handle(m, index);
}

glm::dvec4 Vec(const Vector3& v) {
  return {v.x, v.y, v.z, 0};
}
// The value sits in x whichever axis it is meant for, and the record's axis field carries the
// direction: MoveY(t, 5, 1) stores end (5, 0, 0, 0) with axis 1.
glm::dvec4 Scalar(float v) {
  return {v, 0, 0, 0};
}

Tween Punch(Transform* t, Property property, const Vector3& punch, float duration, int vibrations,
            float elasticity) {
  TweenManager* m = nullptr;
  uint32_t index = 0;
  TweenRecord* r = Create(m, index, t, true, property, Mode::Punch, duration);
  if (!r) return Tween();
  r->strength = punch;
  // Zero and negative counts become 1.
  r->vibrations = std::max(1, vibrations);
  // std::clamp passes NaN through, because comparisons with it are false, so non-finite input is
  // replaced first. 1.7 gives 1 and -0.5 gives 0, but minus infinity gives 1.
  r->elasticity = std::clamp(std::isfinite(elasticity) ? elasticity : 1.0f, 0.0f, 1.0f);
  return Handle(m, index);
}

Tween Shake(Transform* t, Property property, float duration, const Vector3& strength,
            int vibrations, float randomness, bool fadeOut) {
  TweenManager* m = nullptr;
  uint32_t index = 0;
  TweenRecord* r = Create(m, index, t, true, property, Mode::Shake, duration);
  if (!r) return Tween();
  r->strength = strength;
  r->vibrations = std::max(1, vibrations);
  // Replaced, then clamped, as with elasticity in Punch: NaN gives 90, 200 gives 180 and -10 gives
  // 0.
  r->randomness = std::clamp(std::isfinite(randomness) ? randomness : 90.0f, 0.0f, 180.0f);
  r->fadeOut = fadeOut;
  // Drawn only once the record exists, so a refused call does not advance the random sequence.
  // Each shake takes one number, so changing the order in which shakes are created changes which
  // seed each gets.
  r->seed = Random::NextUInt();  // the game's seeded source: replays shake the same way
  return Handle(m, index);
}

Tween JumpTo(Transform* t, Property property, const Vector3& end, float power, int jumps,
             float duration) {
  TweenManager* m = nullptr;
  uint32_t index = 0;
  TweenRecord* r = Create(m, index, t, true, property, Mode::Jump, duration);
  if (!r) return Tween();
  r->end = Vec(end);
  // A non-finite height becomes 0, a jump without an arc; a negative one is kept as given.
  r->power = std::isfinite(power) ? power : 0.0f;
  r->jumps = std::max(1, jumps);
  return Handle(m, index);
}

}  // namespace

namespace tween_detail {

// Unlike the transform tweens, this accepts a null target, and hasTarget is then false. The
// accessors are only stored, not called, and are moved so that whatever they capture is not copied
// again. The kind has to match the type the accessors were wrapped for, since it decides rounding
// and how many components move.
Tween NewCustom(Object* target, ValueKind kind, std::function<glm::dvec4()> getter,
                std::function<void(const glm::dvec4&)> setter, const glm::dvec4& end,
                float duration) {
  TweenManager* m = nullptr;
  uint32_t index = 0;
  TweenRecord* r = Create(m, index, target, false, Property::Custom, Mode::To, duration);
  if (!r) return Tween();
  r->kind = kind;
  r->getter = std::move(getter);
  r->setter = std::move(setter);
  r->end = end;
  return Handle(m, index);
}

Tween NewCustomPunch(Object* target, std::function<glm::dvec4()> getter,
                     std::function<void(const glm::dvec4&)> setter, const Vector3& punch,
                     float duration, int vibrations, float elasticity) {
  TweenManager* m = nullptr;
  uint32_t index = 0;
  TweenRecord* r = Create(m, index, target, false, Property::Custom, Mode::Punch, duration);
  if (!r) return Tween();
  // Fixed, because the punch strength has three components and the template in the header wraps
  // its accessors for Vector3.
  r->kind = ValueKind::Vector3;
  r->getter = std::move(getter);
  r->setter = std::move(setter);
  r->strength = punch;
  // These limits repeat those in Punch above; change both together, or custom and transform
  // punches will treat the same arguments differently.
  r->vibrations = std::max(1, vibrations);
  r->elasticity = std::clamp(std::isfinite(elasticity) ? elasticity : 1.0f, 0.0f, 1.0f);
  return Handle(m, index);
}

}  // namespace tween_detail

namespace Tweens {

// Queries and kills come through here too, so even IsTweening adds the manager to a scene that has
// none, and logs an error when there is no scene.
TweenManager* Manager() {
  Scene* scene = Scene::Current();
  if (!scene) {
    Log::Error("Tweens: no scene to run tweens in");
    return nullptr;
  }
  TweenManager* m = scene->GetSubsystem<TweenManager>();
  return m ? m : scene->AddSubsystem<TweenManager>(*scene);
}

Tween Move(Transform* t, const Vector3& end, float duration) {
  return TransformTo(t, Property::Position, Mode::To, Vec(end), duration);
}
Tween MoveX(Transform* t, float x, float duration) {
  return TransformTo(t, Property::PositionAxis, Mode::To, Scalar(x), duration, 0);
}
Tween MoveY(Transform* t, float y, float duration) {
  return TransformTo(t, Property::PositionAxis, Mode::To, Scalar(y), duration, 1);
}
Tween MoveZ(Transform* t, float z, float duration) {
  return TransformTo(t, Property::PositionAxis, Mode::To, Scalar(z), duration, 2);
}
Tween LocalMove(Transform* t, const Vector3& end, float duration) {
  return TransformTo(t, Property::LocalPosition, Mode::To, Vec(end), duration);
}
Tween LocalMoveX(Transform* t, float x, float duration) {
  return TransformTo(t, Property::LocalPositionAxis, Mode::To, Scalar(x), duration, 0);
}
Tween LocalMoveY(Transform* t, float y, float duration) {
  return TransformTo(t, Property::LocalPositionAxis, Mode::To, Scalar(y), duration, 1);
}
Tween LocalMoveZ(Transform* t, float z, float duration) {
  return TransformTo(t, Property::LocalPositionAxis, Mode::To, Scalar(z), duration, 2);
}

// The angles stay as three separate degrees, so each axis turns on its own; the quaternion
// overload below follows a single arc instead.
Tween Rotate(Transform* t, const Vector3& euler, float duration) {
  return TransformTo(t, Property::Rotation, Mode::RotateEuler, Vec(euler), duration);
}
Tween LocalRotate(Transform* t, const Vector3& euler, float duration) {
  return TransformTo(t, Property::LocalRotation, Mode::RotateEuler, Vec(euler), duration);
}
// The components go in as x, y, z, w, the order the record keeps quaternions in. Putting w first
// would still compile but describe another rotation.
Tween Rotate(Transform* t, const Quaternion& q, float duration) {
  return TransformTo(t, Property::Rotation, Mode::RotateSlerp, {q.x, q.y, q.z, q.w}, duration);
}
Tween LocalRotate(Transform* t, const Quaternion& q, float duration) {
  return TransformTo(t, Property::LocalRotation, Mode::RotateSlerp, {q.x, q.y, q.z, q.w}, duration);
}

Tween Scale(Transform* t, const Vector3& end, float duration) {
  return TransformTo(t, Property::LocalScale, Mode::To, Vec(end), duration);
}
Tween Scale(Transform* t, float uniform, float duration) {
  return Scale(t, Vector3(uniform), duration);
}

Tween PunchPosition(Transform* t, const Vector3& punch, float duration, int vibrations,
                    float elasticity) {
  // The qualification is needed: inside this namespace a bare Punch finds the Tweens::Punch
  // template from the header, which hides the file-local helper. Shake and JumpTo have no such
  // namesake.
  return scrap::Punch(t, Property::LocalPosition, punch, duration, vibrations, elasticity);
}
Tween PunchScale(Transform* t, const Vector3& punch, float duration, int vibrations,
                 float elasticity) {
  return scrap::Punch(t, Property::LocalScale, punch, duration, vibrations, elasticity);
}
Tween PunchRotation(Transform* t, const Vector3& punch, float duration, int vibrations,
                    float elasticity) {
  return scrap::Punch(t, Property::LocalRotation, punch, duration, vibrations, elasticity);
}

Tween ShakePosition(Transform* t, float duration, const Vector3& strength, int vibrations,
                    float randomness, bool fadeOut) {
  return Shake(t, Property::LocalPosition, duration, strength, vibrations, randomness, fadeOut);
}
Tween ShakePosition(Transform* t, float duration, float strength, int vibrations, float randomness,
                    bool fadeOut) {
  // Building a Vector3 selects the per-axis overload; passing the float on would call this
  // function again without end. A strength of 2 becomes (2, 2, 2).
  return ShakePosition(t, duration, Vector3(strength), vibrations, randomness, fadeOut);
}
Tween ShakeScale(Transform* t, float duration, const Vector3& strength, int vibrations,
                 float randomness, bool fadeOut) {
  return Shake(t, Property::LocalScale, duration, strength, vibrations, randomness, fadeOut);
}
Tween ShakeScale(Transform* t, float duration, float strength, int vibrations, float randomness,
                 bool fadeOut) {
  return ShakeScale(t, duration, Vector3(strength), vibrations, randomness, fadeOut);
}
Tween ShakeRotation(Transform* t, float duration, const Vector3& strength, int vibrations,
                    float randomness, bool fadeOut) {
  return Shake(t, Property::LocalRotation, duration, strength, vibrations, randomness, fadeOut);
}
Tween ShakeRotation(Transform* t, float duration, float strength, int vibrations, float randomness,
                    bool fadeOut) {
  return ShakeRotation(t, duration, Vector3(strength), vibrations, randomness, fadeOut);
}

Tween Jump(Transform* t, const Vector3& end, float power, int jumps, float duration) {
  return JumpTo(t, Property::Position, end, power, jumps, duration);
}
Tween LocalJump(Transform* t, const Vector3& end, float power, int jumps, float duration) {
  return JumpTo(t, Property::LocalPosition, end, power, jumps, duration);
}

// Does not use Create, as a sequence starts with no target, property or duration of its own. Only
// the index is needed, so the record pointer from Allocate is dropped.
TweenSequence Sequence() {
  TweenManager* m = Manager();
  if (!m) return TweenSequence();
  uint32_t index = 0;
  m->Allocate(index);
  return m->MakeSequence(index);
}

bool IsTweening(const Object* target) {
  TweenManager* m = Manager();
  return m && m->IsTweening(target);
}
bool IsTweeningId(const TweenId& id) {
  TweenManager* m = Manager();
  return m && m->IsTweeningId(id);
}
// A result of 0 means either that nothing matched or that there is no scene; only the second is
// logged by Manager().
int Kill(const Object* target, bool complete) {
  TweenManager* m = Manager();
  return m ? m->Kill(target, complete) : 0;
}
int KillId(const TweenId& id, bool complete) {
  TweenManager* m = Manager();
  return m ? m->KillId(id, complete) : 0;
}
int KillAll(bool complete) {
  TweenManager* m = Manager();
  return m ? m->KillAll(complete) : 0;
}
int ActiveCount() {
  TweenManager* m = Manager();
  return m ? m->ActiveCount() : 0;
}

}  // namespace Tweens
}  // namespace scrap
