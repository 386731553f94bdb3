// The screen-space draw list of one frame: the UI canvas writes textured, coloured triangles
// into it and the renderer draws them over the 3D view.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Subsystem.h"
#include "platform/engine/Texture2D.h"

namespace scrap {

/// One vertex in window pixels, origin at the bottom left.
struct OverlayVertex {
  Vector2 position;
  Vector2 uv;
  Color color;
};

/// A run of indices drawn with one texture (null = plain white) and an optional clip rectangle.
struct OverlayCommand {
  const Texture2D* texture = nullptr;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  bool clip = false;
  Vector4 clipRect{0};  // x, y, width, height in window pixels
};

/// Cleared at the end of every frame. Writers run in the render phase before the renderer
/// (lower Subsystem::Order); the renderer draws commands in order.
class Overlay2D : public Subsystem {
 public:
  int Order() const override { return -100; }
  void OnEndFrame() override { Clear(); }

  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
  /// Appends an axis-aligned quad; consecutive quads with one texture share a command.
  void AddQuad(const Vector2& min, const Vector2& max, const Vector2& uvMin, const Vector2& uvMax,
               const Color& color, const Texture2D* texture);

  std::vector<OverlayVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<OverlayCommand> commands;
};

}  // namespace scrap
