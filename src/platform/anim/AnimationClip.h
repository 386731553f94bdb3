// A keyframed clip: position, rotation and scale curves on object paths, loop or once, and
// the events it calls at given times.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/MathTypes.h"

namespace scrap {

/// Which part of a local pose a curve drives.
enum class CurveProperty { Position, Rotation, Scale };

/// Keys of one property of one object: times ascending; values for position and scale,
/// rotations (from Euler degrees) for rotation. Linear between keys, held beyond the ends.
struct ClipCurve {
  std::string path;  ///< object path below the animator's object ("" is the object itself)
  CurveProperty property = CurveProperty::Position;
  std::vector<float> times;
  std::vector<Vector3> values;
  std::vector<Quaternion> rotations;

  Vector3 SampleVector(float time) const;
  Quaternion SampleRotation(float time) const;
};

/// A named handler called when the clip passes time (seconds).
struct AnimationEvent {
  float time = 0;
  std::string function;
};

/// A clip file's content. Shared between animators; never changed after loading.
class AnimationClip {
 public:
  std::string file;
  float length = 1;
  bool loop = true;
  std::vector<ClipCurve> curves;
  std::vector<AnimationEvent> events;  ///< sorted by time

  /// The clip at path (content-relative), loaded once per content library and shared.
  /// Throws ContentError naming the file and the field at fault.
  static std::shared_ptr<const AnimationClip> Load(std::string_view path);
  /// Reads a clip from a parsed document; file names it in errors.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& json,
                                                 const std::string& file);
};

}  // namespace scrap
