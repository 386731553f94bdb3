// Internal: the pooled record behind every tween and sequence handle.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenId.h"
#include "platform/tween/TweenValue.h"

namespace scrap::tween_detail {

/// A duration or delay as the tweens take it: negative and non-finite values count as zero.
inline float SafeSeconds(float s) {
  return std::isfinite(s) && s > 0 ? s : 0.0f;
}

inline constexpr uint32_t kNone = 0xffffffffu;

enum class State : uint8_t { Free, Alive, Dead };

/// How the value is produced from the progress.
enum class Mode : uint8_t { To, Punch, Shake, Jump, RotateEuler, RotateSlerp };

/// Where the value is read from and written to.
enum class Property : uint8_t {
  Custom,  // getter / setter
  Position,
  LocalPosition,
  PositionAxis,
  LocalPositionAxis,
  Rotation,
  LocalRotation,
  LocalScale,
};

/// One entry on a sequence's timeline.
struct SequenceItem {
  uint32_t tween = kNone;  // record index, or kNone for a callback or interval
  // Doubles, so a tween placed at `at` reaches exactly its end when the timeline does.
  double at = 0;
  double span = 0;
  double last = -2;  // last local time applied; -2: never reached, -1: before (zero span)
  TweenCallback callback;
};

struct TweenRecord {
  // Identity and life.
  uint32_t generation = 1;
  State state = State::Free;
  bool isSequence = false;
  bool started = false;
  bool paused = false;
  bool hasTarget = false;
  bool relative = false;
  bool fadeOut = true;
  uint32_t parent = kNone;
  uint64_t createdFrame = 0;
  Ref<Object> target;
  TweenId id;

  // Timing.
  float delay = 0;
  float duration = 0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  double elapsed = 0;
  int64_t cycle = 0;  // completed cycles (tweens) / current cycle (sequences)

  // Value.
  Mode mode = Mode::To;
  Property property = Property::Custom;
  ValueKind kind = ValueKind::Float;
  uint8_t axis = 0;
  // Start, end and change in doubles, so integer counters stay exact beyond float range.
  // Rotation modes keep Euler angles here, or quaternions as (x, y, z, w).
  glm::dvec4 start{0}, end{0}, change{0};
  Vector3 strength{0};
  int vibrations = 10;
  int jumps = 1;
  float elasticity = 1;
  float randomness = 90;
  float power = 1;
  uint32_t seed = 0;
  std::function<glm::dvec4()> getter;
  std::function<void(const glm::dvec4&)> setter;

  // Callbacks, indexed like TweenSettings::kOnStart ...
  TweenCallback callbacks[5];

  // Sequence timeline.
  std::vector<SequenceItem> items;
  double lastAt = 0;  // start of the last thing placed, for Join
  double seqDuration = 0;
  double seqPos = 0;
  bool seqFresh = true;  // the next move includes its starting point (callbacks at 0)
};

}  // namespace scrap::tween_detail
