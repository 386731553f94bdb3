// Appends UI triangles, already placed in window pixels, to the frame's overlay draw list.
#pragma once

#include "platform/engine/MathTypes.h"
#include "platform/engine/Overlay2D.h"
#include "platform/ui/UiRect.h"

namespace scrap {

/// The uv that untextured vertices carry: the overlay shader draws them white whatever texture
/// is bound, so plain quads join the batch of the texture before or after them (an icon grid
/// of plain backgrounds and labels is one draw call). The renderer's overlay shader tests
/// uv.x < -2.
inline constexpr float kUntexturedUv = -4.0f;

/// Writes triangles into an Overlay2D, grouping consecutive ones that share a texture or have
/// none.
class OverlayWriter {
 public:
  OverlayWriter(Overlay2D& overlay, const Matrix4& toScreen) : overlay_(overlay), m_(toScreen) {}

  /// A vertex from a point in the graphic's local space.
  OverlayVertex Vertex(const Vector2& local, const Vector2& uv, const Color& color) const {
    return {Vector2(m_ * Vector4(local, 0.0f, 1.0f)), uv, color};
  }
  /// Clips what follows to a window-pixel rectangle.
  void SetClip(const UiRect& rect) {
    clip_ = true;
    clipRect_ = {rect.min.x, rect.min.y, rect.size.x, rect.size.y};
  }
  /// Window pixels per local unit along x (text bakes its glyphs at this scale).
  float PixelsPerUnit() const { return glm::length(Vector2(m_[0][0], m_[0][1])); }
  /// The draw list being written (effects edit what a graphic just wrote).
  Overlay2D& Target() { return overlay_; }
  /// Local point to window pixels.
  Vector2 ToScreen(const Vector2& local) const { return Vector2(m_ * Vector4(local, 0.0f, 1.0f)); }
  void Triangle(const Texture2D* texture, const OverlayVertex& a, const OverlayVertex& b,
                const OverlayVertex& c);
  /// Corners in order bottom left, top left, top right, bottom right.
  void Quad(const Texture2D* texture, const OverlayVertex& bl, const OverlayVertex& tl,
            const OverlayVertex& tr, const OverlayVertex& br);

 private:
  void Begin(const Texture2D* texture);
  static OverlayVertex Plain(OverlayVertex v) {
    v.uv = Vector2(kUntexturedUv);
    return v;
  }
  Overlay2D& overlay_;
  Matrix4 m_;
  bool clip_ = false;
  Vector4 clipRect_{0.0f};
};

}  // namespace scrap
