/*
 * Evaluates keyframe curves and builds them from code or from content JSON. The methods share one
 * invariant, keys in time order: SetKeys sorts, AddKey inserts in place, and Evaluate's binary
 * search depends on it. The constructors and factories go through SetKeys. Parse first works out
 * missing tangents on its own sorted copy, then hands that to SetKeys as well.
 */
#include "platform/engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace scrap {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  SetKeys(std::move(keys));
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero below. The two keys form a jump instead: v0 up to and
  // including t0, v1 after it.
  if (t1 == t0) return AnimationCurve{{t0, v0, 0, 0}, {t1, v1, 0, 0}};
  float slope = (v1 - v0) / (t1 - t0);
  // With both inner tangents equal to the chord's slope the cubic becomes a straight line. The
  // outer tangents are not used, since Evaluate clamps at the ends.
  return AnimationCurve{{t0, v0, 0, slope}, {t1, v1, slope, 0}};
}

AnimationCurve AnimationCurve::Constant(float value) {
  return AnimationCurve{{0, value, 0, 0}};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve{{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  keys_ = std::move(keys);
  // Stability matters for keys sharing a time: their given order decides which value comes before
  // a jump and which after.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

int AnimationCurve::AddKey(const Keyframe& key) {
  auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  it = keys_.insert(it, key);
  return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
  // An index out of range is ignored.
  if (index >= 0 && index < Length()) keys_.erase(keys_.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  const Keyframe& first = keys_.front();
  const Keyframe& last = keys_.back();
  // NaN fails every comparison, so without this test the search below would reach the end and read
  // past the last key. The two clamps also ensure that the key found has one before it.
  if (std::isnan(time) || time <= first.time) return first.value;
  if (time >= last.time) return last.value;
  // First key strictly after time; the segment is the key before it and it.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *it;
  const Keyframe& k0 = *(it - 1);
  // Has to come before the cubic: at s = 0 an infinite tangent would be multiplied by a zero
  // weight and give NaN.
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  float dt = k1.time - k0.time;
  // dt is above zero, because k0.time <= time < k1.time even among keys of equal time.
  float s = (time - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. Example:
  // keys (0, 0) and (2, 4) with flat tangents at time 0.5 give s = 0.25, h01 = 0.15625 and a value
  // of 0.625.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

namespace {

enum class TangentMode { Flat, Linear, Smooth };

// Keys at the same time have no finite slope; 0 stands in for it.
float Slope(const Keyframe& a, const Keyframe& b) {
  float dt = b.time - a.time;
  return dt > 0 ? (b.value - a.value) / dt : 0.0f;
}

float ReadTangent(ContentReader& r, const nlohmann::json& v) {
  if (v.is_number()) return v.get<float>();
  // JSON has no infinity; a step is written as the string "inf" (or "-inf").
  if (v.is_string() && (v.get<std::string>() == "inf" || v.get<std::string>() == "-inf")) {
    return v.get<std::string>()[0] == '-' ? -std::numeric_limits<float>::infinity()
                                          : std::numeric_limits<float>::infinity();
  }
  r.Fail("expected a number (or \"inf\") as a tangent");
}

float ReadNumber(ContentReader& r, const nlohmann::json& v, const char* what) {
  if (!v.is_number()) r.Fail(std::string("expected a number as the key's ") + what);
  float f = v.get<float>();
  // Checked after the conversion, because a valid JSON number such as 1e300 does not fit a float.
  if (!std::isfinite(f)) r.Fail(std::string("the key's ") + what + " is not finite");
  return f;
}

}  // namespace

// Reads the keys in file order, noting which tangents each one states, then sorts and fills the
// gaps from the tangent mode. In the object form, out is written only at the end, once the whole
// curve has been accepted.
void ContentValue<AnimationCurve>::Parse(ContentReader& r, const nlohmann::json& v,
                                         AnimationCurve& out) {
  if (v.is_number()) {
    out = AnimationCurve::Constant(v.get<float>());
    return;
  }
  if (!v.is_object()) r.Fail("expected a curve {\"keys\": [[time, value, in, out], ...]}");
  TangentMode mode = TangentMode::Flat;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it.key() != "keys" && it.key() != "tangents") {
      r.Fail("unknown curve field \"" + it.key() + "\"");
    }
  }
  if (auto t = v.find("tangents"); t != v.end()) {
    std::string s = t->is_string() ? t->get<std::string>() : "";
    if (s == "flat") {
      mode = TangentMode::Flat;
    } else if (s == "linear") {
      mode = TangentMode::Linear;
    } else if (s == "smooth") {
      mode = TangentMode::Smooth;
    } else {
      r.Fail("\"tangents\" must be \"flat\", \"linear\" or \"smooth\"");
    }
  }
  auto keysIt = v.find("keys");
  if (keysIt == v.end() || !keysIt->is_array()) r.Fail("a curve needs a \"keys\" array");
  std::vector<Keyframe> keys;
  // Separate flags are needed because 0 is a legitimate tangent and cannot mark a missing one.
  std::vector<bool> hasIn, hasOut;
  for (const nlohmann::json& k : *keysIt) {
    Keyframe key;
    bool in = false, outT = false;
    if (k.is_array()) {
      // The array form gives both tangents or neither; the object form may give just one.
      if (k.size() != 2 && k.size() != 4)
        r.Fail("a key is [time, value] or [time, value, in, out]");
      key.time = ReadNumber(r, k[0], "time");
      key.value = ReadNumber(r, k[1], "value");
      if (k.size() == 4) {
        key.inTangent = ReadTangent(r, k[2]);
        key.outTangent = ReadTangent(r, k[3]);
        in = outT = true;
      }
    } else if (k.is_object()) {
      for (auto it = k.begin(); it != k.end(); ++it) {
        const std::string& f = it.key();
        if (f == "time") {
          key.time = ReadNumber(r, *it, "time");
        } else if (f == "value") {
          key.value = ReadNumber(r, *it, "value");
        } else if (f == "inTangent") {
          key.inTangent = ReadTangent(r, *it);
          in = true;
        } else if (f == "outTangent") {
          key.outTangent = ReadTangent(r, *it);
          outT = true;
        } else {
          r.Fail("unknown key field \"" + f + "\"");
        }
      }
      if (!k.contains("time") || !k.contains("value")) r.Fail("a key needs \"time\" and \"value\"");
    } else {
      r.Fail("a key is [time, value, in, out] or an object");
    }
    keys.push_back(key);
    hasIn.push_back(in);
    hasOut.push_back(outT);
  }
  // Sort with the flags so the computed tangents see the neighbours in time order.
  std::vector<size_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return keys[a].time < keys[b].time; });
  std::vector<Keyframe> sorted;
  std::vector<bool> sIn, sOut;
  for (size_t i : order) {
    sorted.push_back(keys[i]);
    sIn.push_back(hasIn[i]);
    sOut.push_back(hasOut[i]);
  }
  const size_t n = sorted.size();
  for (size_t i = 0; i < n; ++i) {
    // Example with keys (0, 0), (1, 2), (3, 2): at the middle key left is 2 and right is 0, which
    // linear mode uses as they are, while smooth takes 2 / 3 for both sides. At an end key linear
    // uses its single neighbouring segment for both sides and smooth stays at 0.
    float left = i > 0 ? Slope(sorted[i - 1], sorted[i]) : 0.0f;
    float right = i + 1 < n ? Slope(sorted[i], sorted[i + 1]) : 0.0f;
    float in = 0, outT = 0;
    if (mode == TangentMode::Linear) {
      in = i > 0 ? left : right;
      outT = i + 1 < n ? right : left;
    } else if (mode == TangentMode::Smooth) {
      float s = (i > 0 && i + 1 < n) ? Slope(sorted[i - 1], sorted[i + 1]) : 0.0f;
      in = outT = s;
    }
    // A tangent stated in the file wins over the mode.
    if (!sIn[i]) sorted[i].inTangent = in;
    if (!sOut[i]) sorted[i].outTangent = outT;
  }
  // SetKeys sorts again, but a stable sort leaves ordered keys where they are, so the computed
  // tangents still match their neighbours.
  out.SetKeys(std::move(sorted));
}

}  // namespace scrap
