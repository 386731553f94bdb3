// An image on the CPU (sprites and rendered item icons in RGBA, the glyph atlas as coverage
// alone); the renderer uploads it and re-uploads whenever version changes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"

namespace scrap {

/// How a texture's pixels are stored: 4 bytes (r, g, b, a) each, or one byte of alpha that
/// reads as white at that alpha (glyph coverage: a quarter of the memory, here and in the driver).
enum class PixelFormat : uint8_t { Rgba8, Alpha8 };

inline int BytesPerPixel(PixelFormat f) { return f == PixelFormat::Alpha8 ? 1 : 4; }

/// Pixels in rows from the top, BytesPerPixel() bytes each.
class Texture2D : public Object {
 public:
  Texture2D() = default;
  Texture2D(int w, int h, PixelFormat f = PixelFormat::Rgba8) : format(f) { Resize(w, h); }
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::Rgba8;
  std::vector<uint8_t> rgba;  // the pixels, whatever the format
  uint32_t version = 1;
  /// Linear filtering when true, nearest when false.
  bool smooth = true;

  int BytesPerPixel() const { return scrap::BytesPerPixel(format); }
  void Resize(int w, int h) {
    width = w;
    height = h;
    rgba.assign(
        static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(BytesPerPixel()), 0);
    ++version;
  }
  void SetPixel(int x, int y, const Color& c);
  Color GetPixel(int x, int y) const;
};

}  // namespace scrap
