/*
 * Checks a pixel buffer against its stated size and hands it to stb_image_write, whose
 * implementation is compiled here.
 */
#include "platform/render/PngWriter.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/engine/Log.h"

namespace scrap {

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  // Widening to size_t before multiplying matters: 30000 by 30000 pixels need 3.6 billion bytes,
  // beyond a 32-bit int.
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Log::Error("screenshot: bad image size for " + path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    Log::Error("screenshot: cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace scrap
