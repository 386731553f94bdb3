/*
 * Reads blend settings from JSON, finds the blend for a pair of cameras and computes the pose
 * part-way between two states. Evaluate turns elapsed time into progress, and CameraState::Lerp
 * takes that progress as its t. The parsers report bad input through ContentReader::Fail.
 */
#include "platform/vcam/CameraBlend.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/vcam/CameraState.h"

namespace scrap {

namespace {
// The order must match BlendStyle, because ParseStyle casts the index found here to the enum:
// "EaseIn" at index 2 becomes BlendStyle::EaseIn.
constexpr const char* kStyleNames[] = {"Cut",    "EaseInOut", "EaseIn", "EaseOut",
                                       "HardIn", "HardOut",   "Linear"};

void ParseStyle(ContentReader& r, const nlohmann::json& v, BlendStyle& out) {
  if (!v.is_string()) r.Fail("expected a blend style name");
  for (size_t i = 0; i < std::size(kStyleNames); ++i) {
    if (v.get<std::string>() == kStyleNames[i]) {
      out = static_cast<BlendStyle>(i);
      return;
    }
  }
  r.Fail("unknown blend style \"" + v.get<std::string>() + "\"");
}
}  // namespace

CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float t) {
  t = math::Clamp01(t);
  CameraState s;
  s.position = a.position + (b.position - a.position) * t;
  // A quaternion and its negative are the same rotation, so the sign nearer to a is chosen to turn
  // along the shorter arc.
  Quaternion to = glm::dot(a.rotation, b.rotation) < 0 ? -b.rotation : b.rotation;
  s.rotation = glm::normalize(glm::slerp(a.rotation, to, t));
  s.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t;
  return s;
}

float BlendDefinition::Evaluate(float t) const {
  t = math::Clamp01(t);
  switch (style) {
    case BlendStyle::Cut:
      // Complete even at t = 0, so a cut has no in-between poses.
      return 1.0f;
    case BlendStyle::Linear:
      return t;
    case BlendStyle::EaseIn:  // slow start, arriving at full speed
      // At t = 0.5 this gives 0.25 * 1.5 = 0.375; EaseOut mirrors it and gives 0.625.
      return t * t * (2.0f - t);
    case BlendStyle::EaseOut: {  // full speed start, slow arrival
      float u = 1.0f - t;
      return 1.0f - u * u * (2.0f - u);
    }
    case BlendStyle::HardIn:
      return t * t * t;
    case BlendStyle::HardOut:
      return 1.0f - (1 - t) * (1 - t) * (1 - t);
    case BlendStyle::EaseInOut:
    default:
      return t * t * (3.0f - 2.0f * t);
  }
}

bool CameraBlendSettings::Find(const std::string& from, const std::string& to,
                               BlendDefinition& out) const {
  // The first wildcard match of each kind is only remembered, because an exact pair further down
  // the list still has to win. When nothing matches, out is left untouched and the caller's
  // default survives.
  const CustomBlend* anyTo = nullptr;
  const CustomBlend* fromAny = nullptr;
  for (const CustomBlend& b : blends) {
    if (b.from == from && b.to == to) {
      out = b.blend;
      return true;
    }
    if (!anyTo && b.from == kAnyCamera && b.to == to) anyTo = &b;
    if (!fromAny && b.from == from && b.to == kAnyCamera) fromAny = &b;
  }
  if (const CustomBlend* b = anyTo ? anyTo : fromAny) {
    out = b->blend;
    return true;
  }
  return false;
}

void ContentValue<BlendDefinition>::Parse(ContentReader& r, const nlohmann::json& v,
                                          BlendDefinition& out) {
  if (!v.is_object()) r.Fail("expected a blend {\"style\": ..., \"time\": ...}");
  // A key that is absent leaves its field in out as it was, so a blend may give only a style or
  // only a time.
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it.key() == "style") {
      ParseStyle(r, *it, out.style);
    } else if (it.key() == "time") {
      if (!it->is_number() || it->get<float>() < 0) r.Fail("blend time must be a number >= 0");
      out.time = it->get<float>();
    } else {
      r.Fail("unknown blend field \"" + it.key() + "\"");
    }
  }
}

void ContentValue<CameraBlendSettings>::Parse(ContentReader& r, const nlohmann::json& v,
                                              CameraBlendSettings& out) {
  if (!v.is_array()) r.Fail("expected a list of {\"from\", \"to\", \"style\", \"time\"}");
  // The parsed list replaces earlier entries instead of adding to them.
  out.blends.clear();
  for (const auto& e : v) {
    if (!e.is_object() || !e.contains("from") || !e.contains("to") || !e["from"].is_string() ||
        !e["to"].is_string()) {
      r.Fail("each custom blend needs \"from\" and \"to\" camera names");
    }
    CustomBlend b;
    b.from = e["from"].get<std::string>();
    b.to = e["to"].get<std::string>();
    // The blend parser refuses keys it does not know, so the camera names are removed from a copy
    // before it sees the entry.
    nlohmann::json rest = e;
    rest.erase("from");
    rest.erase("to");
    ContentValue<BlendDefinition>::Parse(r, rest, b.blend);
    out.blends.push_back(std::move(b));
  }
}

}  // namespace scrap
