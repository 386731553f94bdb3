/*
 * Reads and writes single pixels and lets a texture drop its bytes while a stored maker function
 * can bring them back. Both pixel accessors restore dropped bytes first, and the version number
 * tells whether the bytes still match what the maker produces.
 */
#include "platform/engine/Texture2D.h"

namespace scrap {

namespace {
// Rounds to nearest after clamping: 0.5 becomes 127.5 + 0.5 = 128, and 1 gives 255.
uint8_t ToByte(float v) {
  v = math::Clamp01(v);
  return static_cast<uint8_t>(v * 255.0f + 0.5f);
}
}  // namespace

void Texture2D::SetPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= width || y >= height || !RestorePixels()) return;
  remake_ = nullptr;  // the pixels are no longer what it makes
  size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  if (format == PixelFormat::Alpha8) {
    rgba[i] = ToByte(c.a);
    return;
  }
  i *= 4;
  rgba[i] = ToByte(c.r);
  rgba[i + 1] = ToByte(c.g);
  rgba[i + 2] = ToByte(c.b);
  rgba[i + 3] = ToByte(c.a);
}

Color Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || !RestorePixels()) return Color::Clear();
  size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  if (format == PixelFormat::Alpha8) return {1, 1, 1, rgba[i] / 255.0f};
  i *= 4;
  return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

void Texture2D::KeepRemake(Remake remake) {
  remake_ = std::move(remake);
  remakeVersion_ = version;
}

bool Texture2D::ReleasePixels() {
  if (!remake_ || rgba.empty()) return false;
  if (remakeVersion_ != version) {
    // Written since they were made: these pixels are the only copy now.
    remake_ = nullptr;
    return false;
  }
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(rgba);
  return true;
}

bool Texture2D::RestorePixels() const {
  if (HoldsPixels()) return true;
  if (!remake_) return false;
  std::vector<uint8_t> pixels;
  // A result of the wrong size is refused, so pixel indices stay within the buffer.
  if (!remake_(pixels) || pixels.size() != PixelBytes()) return false;
  rgba = std::move(pixels);
  return true;
}

}  // namespace scrap
