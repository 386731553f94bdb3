// An image on the CPU (sprites and rendered item icons in RGBA, the glyph atlas as coverage
// alone); the renderer uploads it and re-uploads whenever version changes. Pixels that can be
// made again (a sprite's, from its file's bytes) leave the CPU once the driver holds them.
#pragma once

#include <cstdint>
#include <functional>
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
  mutable std::vector<uint8_t> rgba;  // the pixels, whatever the format (RestorePixels fills)
  uint32_t version = 1;
  /// Linear filtering when true, nearest when false.
  bool smooth = true;

  int BytesPerPixel() const { return scrap::BytesPerPixel(format); }
  size_t PixelBytes() const {
    return static_cast<size_t>(width) * static_cast<size_t>(height) *
           static_cast<size_t>(BytesPerPixel());
  }
  void Resize(int w, int h) {
    remake_ = nullptr;
    width = w;
    height = h;
    rgba.assign(PixelBytes(), 0);
    ++version;
  }
  void SetPixel(int x, int y, const Color& c);
  Color GetPixel(int x, int y) const;

  /// Makes the pixels again, PixelBytes() of them in this format (rows from the top); false
  /// when it cannot any more.
  using Remake = std::function<bool(std::vector<uint8_t>& pixels)>;
  /// The pixels can be made again (a sprite from its file's bytes, an effect's copy from its
  /// sprite), so ReleasePixels may let them go. Writing pixels through SetPixel or Resize
  /// forgets it; a writer of rgba bumps version, which keeps them too.
  void KeepRemake(Remake remake);
  /// Lets go of the pixels when they can be made again and are still what it makes (the version
  /// they were made at): true when they went. Size and version stay.
  bool ReleasePixels();
  /// Makes the pixels again when they were let go: false when there are none to be had.
  bool RestorePixels() const;
  /// Holds its pixels now (not let go).
  bool HoldsPixels() const { return rgba.size() >= PixelBytes(); }
  /// Has its pixels now, or can make them again.
  bool PixelsAvailable() const { return HoldsPixels() || remake_ != nullptr; }

 private:
  Remake remake_;
  uint32_t remakeVersion_ = 0;  // the version whose pixels remake_ makes
};

}  // namespace scrap
