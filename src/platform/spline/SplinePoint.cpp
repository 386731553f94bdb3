/*
 * Works out a control point's outgoing Bezier handle and reads points from JSON. Parse stores both
 * handles and the type as given, without reconciling them; OutHandle applies the type each time it
 * is asked, so a later edit of the type or tangents takes effect at once.
 */
#include "platform/spline/SplinePoint.h"

#include <nlohmann/json.hpp>
#include <string>

namespace scrap {

Vector3 SplinePoint::OutHandle() const {
  switch (type) {
    case Type::SmoothMirrored:
      return -tangent;
    case Type::SmoothFree: {
      float len = glm::length(tangent);
      // With no in-handle there is no direction to oppose and the division below would break down,
      // so tangent2 is used as it is. Otherwise tangent (0, 0, -2) with tangent2 (3, 0, 0) gives
      // (0, 0, 3).
      if (len <= 1e-6f) return tangent2;
      return -tangent / len * glm::length(tangent2);
    }
    case Type::Broken:
      break;
  }
  return tangent2;
}

void ContentValue<SplinePoint>::Parse(ContentReader& r, const nlohmann::json& v, SplinePoint& out) {
  // Starts from the defaults so that fields left out do not keep values out held before.
  out = SplinePoint();
  if (v.is_array()) {
    ContentValue<Vector3>::Parse(r, v, out.position);
    return;
  }
  if (!v.is_object()) r.Fail("expected a point: [x, y, z] or {\"position\": [x, y, z], ...}");
  if (!v.contains("position")) r.Fail("a point needs a \"position\"");
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& f = it.key();
    if (f == "position") {
      ContentValue<Vector3>::Parse(r, *it, out.position);
    } else if (f == "color") {
      ContentValue<Color>::Parse(r, *it, out.color);
    } else if (f == "normal") {
      ContentValue<Vector3>::Parse(r, *it, out.normal);
      // Checked before normalizing, which would divide by a length near zero.
      if (glm::length(out.normal) < 1e-6f) r.Fail("a point's normal must not be zero");
      out.normal = glm::normalize(out.normal);
    } else if (f == "size") {
      ContentValue<float>::Parse(r, *it, out.size);
    } else if (f == "tangent") {
      ContentValue<Vector3>::Parse(r, *it, out.tangent);
    } else if (f == "tangent2") {
      ContentValue<Vector3>::Parse(r, *it, out.tangent2);
    } else if (f == "type") {
      std::string s = it->is_string() ? it->get<std::string>() : "";
      if (s == "SmoothMirrored") {
        out.type = SplinePoint::Type::SmoothMirrored;
      } else if (s == "Broken") {
        out.type = SplinePoint::Type::Broken;
      } else if (s == "SmoothFree") {
        out.type = SplinePoint::Type::SmoothFree;
      } else {
        r.Fail("a point's type is \"SmoothMirrored\", \"Broken\" or \"SmoothFree\"");
      }
    } else {
      r.Fail("unknown point field \"" + f + "\"");
    }
  }
}

}  // namespace scrap
