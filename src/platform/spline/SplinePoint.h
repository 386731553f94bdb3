// The control point record of a spline and the sample the spline answers queries with.
#pragma once

#include "platform/engine/ContentReader.h"
#include "platform/engine/MathTypes.h"

namespace scrap {

/// One control point. Tangents are the Bezier handles as offsets from the position, so a copy
/// of a point moved elsewhere keeps its shape; Catmull-Rom and linear splines ignore them.
struct SplinePoint {
  /// How the two handles relate, for Bezier splines.
  enum class Type {
    SmoothMirrored,  // out-handle = -in-handle (tangent2 is ignored)
    Broken,          // both handles independent
    SmoothFree,      // out-handle points opposite the in-handle, with tangent2's own length
  };
  Type type = Type::SmoothMirrored;
  Vector3 position{0};
  Color color = Color::White();
  Vector3 normal{0, 1, 0};  // the road's up at this point
  float size = 1.0f;        // width factor of whatever is extruded here
  Vector3 tangent{0};       // in-handle, relative to position
  Vector3 tangent2{0};      // out-handle, relative to position

  SplinePoint() = default;
  explicit SplinePoint(const Vector3& p) : position(p) {}
  /// The out-handle after the point type is applied.
  Vector3 OutHandle() const;
};

/// What the spline says about one place along it (world space unless stated).
struct SplineSample {
  Vector3 position{0};
  Vector3 forward{0, 0, 1};  // unit direction of travel
  Vector3 up{0, 1, 0};       // unit, perpendicular to forward (from the point normals)
  Color color = Color::White();
  float size = 1.0f;
  double percent = 0.0;  // where along the spline, 0 at the first point, 1 at the last
  /// Unit vector to the right of travel (up × forward).
  Vector3 Right() const { return glm::normalize(glm::cross(up, forward)); }
};

/// Points in content files: [x, y, z], or {"position": [x, y, z], "type": "SmoothMirrored" |
/// "Broken" | "SmoothFree", "color", "normal", "size", "tangent", "tangent2"}.
template <>
struct ContentValue<SplinePoint> {
  static void Parse(ContentReader& r, const nlohmann::json& v, SplinePoint& out);
};

}  // namespace scrap
