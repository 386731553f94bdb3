#include "platform/ui/Sprites.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/ContentLibrary.h"
#include "platform/engine/Log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <fstream>
#include <vector>

namespace scrap {

namespace {
constexpr int kBuiltinSize = 64;

// Coverage of a rounded rectangle (radius 0 = square, half the size = circle) at a pixel.
float RoundedCoverage(int x, int y, float radius) {
  // Distances are taken from the centre, so one quadrant serves all four. For a circle (radius
  // 32), pixel (0, 0) lies about 12.5 outside the arc and gets 0, while (0, 31) lies about 0.496
  // inside and gets 0.996. The half-pixel ramp smooths the edge.
  float half = kBuiltinSize * 0.5f;
  float px = std::fabs(x + 0.5f - half), py = std::fabs(y + 0.5f - half);
  float qx = std::max(px - (half - radius), 0.0f), qy = std::max(py - (half - radius), 0.0f);
  float outside = std::sqrt(qx * qx + qy * qy) - radius;
  return math::Clamp01(0.5f - outside);
}

std::unique_ptr<Texture2D> Builtin(std::string_view shape) {
  float radius = shape == "circle"    ? kBuiltinSize * 0.5f
                 : shape == "rounded" ? kBuiltinSize * 0.25f
                                      : -1.0f;
  // A radius of -1 stands for both "white" and an unknown shape; this check tells them apart.
  if (shape != "white" && radius < 0) return nullptr;
  auto tex = std::make_unique<Texture2D>(kBuiltinSize, kBuiltinSize);
  for (int y = 0; y < kBuiltinSize; ++y) {
    for (int x = 0; x < kBuiltinSize; ++x) {
      tex->SetPixel(x, y, Color(1, 1, 1, radius < 0 ? 1.0f : RoundedCoverage(x, y, radius)));
    }
  }
  return tex;
}

// RGBA rows from the top; false when the bytes are not a PNG.
bool DecodePng(const std::vector<uint8_t>& file, int& w, int& h, std::vector<uint8_t>& rgba) {
  int channels = 0;
  unsigned char* pixels =
      stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels, 4);
  if (!pixels) return false;
  rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return true;
}

std::unique_ptr<Texture2D> LoadPng(const std::filesystem::path& file) {
  // A folder opens as a stream of unknown length; only a file of sane size is read.
  constexpr std::streamoff kMaxPngBytes = 64 << 20;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  std::streamoff size = in.tellg();
  if (size <= 0 || size > kMaxPngBytes) return nullptr;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in || bytes.empty()) return nullptr;
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  if (!DecodePng(bytes, w, h, rgba)) return nullptr;
  auto tex = std::make_unique<Texture2D>();
  tex->width = w;
  tex->height = h;
  tex->rgba = std::move(rgba);
  // The file's bytes stay (a few KB where the pixels are tens): the renderer lets the pixels
  // go once the driver has them, and they are decoded again when needed.
  auto kept = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  tex->KeepRemake([kept, w, h](std::vector<uint8_t>& pixels) {
    int fw = 0, fh = 0;
    return DecodePng(*kept, fw, fh, pixels) && fw == w && fh == h;
  });
  return tex;
}
}  // namespace

Texture2D* Sprites::Get(std::string_view name) {
  static std::map<std::string, std::unique_ptr<Texture2D>, std::less<>> cache;
  constexpr std::string_view kBuiltin = "builtin:";
  std::string key;
  std::filesystem::path file;
  if (name.substr(0, kBuiltin.size()) == kBuiltin) {
    key = std::string(name);
  } else {
    ContentLibrary* lib = ContentLibrary::Current();
    // Normalizing first gives "a/../b.png" and "b.png" one cache key, and brings an escape such as
    // "a/../../b.png" to the front as "..", where the check below finds it.
    std::filesystem::path relative = std::filesystem::path(std::string(name)).lexically_normal();
    // Content paths stay inside the content folder.
    if (!lib || name.empty() || relative.is_absolute() || relative.has_root_name() ||
        (!relative.empty() && *relative.begin() == "..")) {
      Log::Error("sprite path outside the content folder: " + std::string(name));
      return nullptr;
    }
    file = lib->Root() / relative;
    key = file.string();
  }
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  // An empty file path marks a built-in name, since only the other branch sets it.
  std::unique_ptr<Texture2D> tex =
      file.empty() ? Builtin(name.substr(kBuiltin.size())) : LoadPng(file);
  if (!tex) {
    Log::Error("sprite not loaded: " + std::string(name));
    return nullptr;
  }
  return cache.emplace(key, std::move(tex)).first->second.get();
}

}  // namespace scrap
