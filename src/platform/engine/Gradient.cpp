/*
 * Evaluates a colour along time-sorted keys and parses such keys from content JSON. Key lists from
 * the constructor, Between and the parser all pass through SetKeys, whose sort the binary search
 * in Evaluate depends on.
 */
#include "platform/engine/Gradient.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

namespace scrap {

Gradient::Gradient(std::initializer_list<GradientKey> keys, Mode mode) {
  SetKeys(std::vector<GradientKey>(keys), mode);
}

Gradient Gradient::Between(const Color& a, const Color& b) {
  return Gradient({{0, a}, {1, b}});
}

void Gradient::SetKeys(std::vector<GradientKey> keys, Mode mode) {
  // Stability decides the sides of a hard edge: with red then blue both at 0.5, times just below
  // blend towards red and 0.5 itself gives blue.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const GradientKey& x, const GradientKey& y) { return x.time < y.time; });
  keys_ = std::move(keys);
  mode_ = mode;
}

Color Gradient::Evaluate(float t) const {
  if (keys_.empty()) return Color::White();
  t = math::Clamp01(t);
  if (t <= keys_.front().time) return keys_.front().color;
  if (t >= keys_.back().time) return keys_.back().color;
  // The last key at or before t: equal times keep the later key (a hard edge).
  auto right = std::upper_bound(keys_.begin(), keys_.end(), t,
                                [](float v, const GradientKey& k) { return v < k.time; });
  // A t strictly between the first and last times has a key on each side, so right is neither
  // begin() nor end().
  const GradientKey& b = *right;
  const GradientKey& a = *(right - 1);
  if (mode_ == Mode::Fixed) return a.color;
  float span = b.time - a.time;
  // Keys at 0.2 and 0.6 with t = 0.3 give a blend factor of 0.1 / 0.4 = 0.25.
  return span > 0 ? Lerp(a.color, b.color, (t - a.time) / span) : b.color;
}

void ContentValue<Gradient>::Parse(ContentReader& r, const nlohmann::json& v, Gradient& out) {
  // A leading number marks a bare colour array; an empty array falls through and fails the object
  // check below.
  if (v.is_string() || (v.is_array() && !v.empty() && v[0].is_number())) {
    Color c;
    ContentValue<Color>::Parse(r, v, c);
    out.SetKeys({{0, c}});
    return;
  }
  if (!v.is_object()) r.Fail("expected a gradient {\"keys\": [[time, colour], ...]}");
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it.key() != "keys" && it.key() != "mode") {
      r.Fail("unknown gradient field \"" + it.key() + "\"");
    }
  }
  Gradient::Mode mode = Gradient::Mode::Blend;
  if (auto m = v.find("mode"); m != v.end()) {
    std::string s = m->is_string() ? m->get<std::string>() : "";
    if (s == "blend") {
      mode = Gradient::Mode::Blend;
    } else if (s == "fixed") {
      mode = Gradient::Mode::Fixed;
    } else {
      r.Fail("gradient \"mode\" must be \"blend\" or \"fixed\"");
    }
  }
  auto keysIt = v.find("keys");
  if (keysIt == v.end() || !keysIt->is_array() || keysIt->empty()) {
    r.Fail("a gradient needs a non-empty \"keys\" array");
  }
  std::vector<GradientKey> keys;
  for (const nlohmann::json& k : *keysIt) {
    if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
      r.Fail("a gradient key is [time, colour]");
    }
    GradientKey key;
    key.time = k[0].get<float>();
    // The negated test also rejects NaN, for which both comparisons are false.
    if (!(key.time >= 0.0f && key.time <= 1.0f)) r.Fail("a gradient key's time must be in [0, 1]");
    ContentValue<Color>::Parse(r, k[1], key.color);
    keys.push_back(key);
  }
  // Reached only once every key has parsed, since Fail throws; a bad gradient leaves out as it
  // was.
  out.SetKeys(std::move(keys), mode);
}

}  // namespace scrap
