// A colour gradient: colour keys along 0..1, blended or stepped, read from content.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/engine/ContentReader.h"
#include "platform/engine/MathTypes.h"

namespace scrap {

/// One key of a Gradient: its colour at a time in [0, 1].
struct GradientKey {
  float time = 0;
  Color color;
  bool operator==(const GradientKey&) const = default;
};

/// Keys sorted by time. Before the first key the first colour, after the last the last colour;
/// between two keys a linear blend (Blend) or the left key's colour (Fixed). No keys is white.
class Gradient {
 public:
  enum class Mode { Blend, Fixed };

  Gradient() = default;
  Gradient(std::initializer_list<GradientKey> keys, Mode mode = Mode::Blend);
  /// From a at 0 to b at 1.
  static Gradient Between(const Color& a, const Color& b);

  /// The colour at t, t clamped to [0, 1].
  Color Evaluate(float t) const;

  const std::vector<GradientKey>& Keys() const { return keys_; }
  Mode GetMode() const { return mode_; }
  /// Replaces all keys; they are sorted by time (stable).
  void SetKeys(std::vector<GradientKey> keys, Mode mode = Mode::Blend);

 private:
  std::vector<GradientKey> keys_;
  Mode mode_ = Mode::Blend;
};

/// Gradients in content files:
///   {"keys": [[time, colour], ...], "mode": "blend" | "fixed"}
/// with colours as everywhere else ("#RRGGBBAA" or [r, g, b, a]); times must lie in [0, 1].
/// A bare colour is a gradient of that one colour.
template <>
struct ContentValue<Gradient> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Gradient& out);
};

}  // namespace scrap
