// An axis-aligned rectangle in UI units, used for layout and hit tests.
#pragma once

#include "platform/engine/MathTypes.h"

namespace scrap {

/// A rectangle given by its lower-left corner and its size (y grows upwards).
struct UiRect {
  Vector2 min{0};
  Vector2 size{0};

  Vector2 Max() const { return min + size; }
  Vector2 Center() const { return min + size * 0.5f; }
  float Width() const { return size.x; }
  float Height() const { return size.y; }
  bool Contains(const Vector2& p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
  bool operator==(const UiRect&) const = default;
};

/// Maps a window-pixel point through the inverse of a UI object's local-to-world matrix (its
/// x, y plane); false when the matrix squashes the plane flat.
inline bool ScreenPointToRectLocal(const Matrix4& m, const Vector2& screen, Vector2& local) {
  float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
  float det = a * d - b * c;
  if (det > -1e-12f && det < 1e-12f) return false;
  Vector2 r = screen - Vector2(m[3][0], m[3][1]);
  local = {(d * r.x - b * r.y) / det, (-c * r.x + a * r.y) / det};
  return true;
}

}  // namespace scrap
