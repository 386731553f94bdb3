// An RGBA image on the CPU (sprites, the glyph atlas, rendered item icons); the renderer uploads
// it and re-uploads whenever version changes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"

namespace scrap {

/// Pixels in rows from the top, 4 bytes (r, g, b, a) each.
class Texture2D : public Object {
 public:
  Texture2D() = default;
  Texture2D(int w, int h) { Resize(w, h); }
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  uint32_t version = 1;
  /// Linear filtering when true, nearest when false.
  bool smooth = true;

  void Resize(int w, int h) {
    width = w;
    height = h;
    rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    ++version;
  }
  void SetPixel(int x, int y, const Color& c);
  Color GetPixel(int x, int y) const;
};

}  // namespace scrap
