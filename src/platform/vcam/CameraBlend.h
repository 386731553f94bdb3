// How the camera brain moves from one virtual camera to the next: a style, a duration, and
// per-pair overrides.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/ContentReader.h"

namespace scrap {

/// The shape of a blend over its duration.
enum class BlendStyle { Cut, EaseInOut, EaseIn, EaseOut, HardIn, HardOut, Linear };

/// One blend: style and length in seconds (a cut ignores the length).
struct BlendDefinition {
  BlendStyle style = BlendStyle::EaseInOut;
  float time = 2.0f;
  /// Progress of the blend at fraction t of its duration.
  float Evaluate(float t) const;
};

/// A blend for one pair of cameras, named by their objects; kAnyCamera matches any camera.
struct CustomBlend {
  std::string from;
  std::string to;
  BlendDefinition blend;
};

/// A list of per-pair blends, searched most specific first.
struct CameraBlendSettings {
  static constexpr const char* kAnyCamera = "**ANY CAMERA**";
  std::vector<CustomBlend> blends;
  /// The blend for from → to: an exact pair first, then (any → to), then (from → any);
  /// false when none matches.
  bool Find(const std::string& from, const std::string& to, BlendDefinition& out) const;
};

template <>
struct ContentValue<BlendDefinition> {
  static void Parse(ContentReader& r, const nlohmann::json& v, BlendDefinition& out);
};
template <>
struct ContentValue<CameraBlendSettings> {
  static void Parse(ContentReader& r, const nlohmann::json& v, CameraBlendSettings& out);
};

}  // namespace scrap
