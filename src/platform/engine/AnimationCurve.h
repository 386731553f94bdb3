// A curve of keyframes with tangents, evaluated by cubic Hermite segments with clamped ends:
// the level length, the difficulty tables and the sky blends read their numbers from these.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/engine/ContentReader.h"

namespace scrap {

/// One key of an AnimationCurve: the value at a time and the slopes arriving and leaving.
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope (value per time) arriving at the key
  float outTangent = 0;  // slope leaving the key
  bool operator==(const Keyframe&) const = default;
};

/// Keys sorted by time. Between two keys the value follows the Hermite cubic of their values
/// and tangents; before the first key it is the first value, after the last the last value.
/// An infinite tangent on either side of a segment holds the left key's value (a step).
class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  /// A straight line from (t0, v0) to (t1, v1), flat beyond.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// One value everywhere.
  static AnimationCurve Constant(float value);
  /// An S-shaped ease from (t0, v0) to (t1, v1) with flat tangents.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  /// The value at time; 0 for a curve without keys.
  float Evaluate(float time) const;

  const std::vector<Keyframe>& Keys() const { return keys_; }
  int Length() const { return static_cast<int>(keys_.size()); }
  /// Inserts a key at its place by time (after keys of the same time); returns its index.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
  void RemoveKey(int index);
  /// Replaces all keys; they are sorted by time (stable).
  void SetKeys(std::vector<Keyframe> keys);

 private:
  std::vector<Keyframe> keys_;
};

/// Curves in content files:
///   {"keys": [[time, value, inTangent, outTangent], ...], "tangents": "flat"}
/// A key may also be [time, value] or {"time", "value", "inTangent", "outTangent"}; tangents a
/// key leaves out come from "tangents": "flat" (0, the default), "linear" (the slopes of the
/// neighbouring segments) or "smooth" (the slope between the two neighbours). A bare number is
/// a constant curve. Keys are sorted by time.
template <>
struct ContentValue<AnimationCurve> {
  static void Parse(ContentReader& r, const nlohmann::json& v, AnimationCurve& out);
};

}  // namespace scrap
