// A TrueType font: metrics at any size (no drawing needed) and glyphs baked on demand into one
// shared atlas texture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Texture2D.h"

namespace scrap {

/// The two faces the UI uses.
enum class FontStyle : uint8_t { Normal, Bold };

/// A loaded font face. Sizes are em sizes in whatever unit the caller lays out in.
class Font {
 public:
  /// One baked glyph: where it is in the atlas and its box relative to the pen on the
  /// baseline, in pixels of the size it was baked at (y up).
  struct Glyph {
    Vector2 uvMin{0}, uvMax{0};
    Vector2 offset{0}, size{0};
    bool visible = false;
  };

  /// The shared face of a style, loaded on first use; Loaded() is false if the file is missing.
  static Font& Get(FontStyle style);

  explicit Font(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool Loaded() const { return loaded_; }
  float Ascent(float size) const;
  /// Negative: how far glyphs reach below the baseline.
  float Descent(float size) const;
  float LineHeight(float size) const;
  float Advance(uint32_t codepoint, float size) const;
  float Kerning(uint32_t left, uint32_t right, float size) const;
  /// Width of one line of UTF-8 text (line breaks are not interpreted).
  float MeasureWidth(std::string_view text, float size) const;

  /// The glyph baked at a pixel size (bakes it now if needed; the atlas version changes).
  const Glyph& GetGlyph(uint32_t codepoint, int pixelSize);
  /// The pixel size to bake glyphs at for text drawn at `pixels`: exact up to 24, above that
  /// rounded to a step of an eighth of its power of two (at most 6 % off, drawn scaled), so text
  /// whose size is animated fills the atlas with a few sizes instead of one per pixel.
  static int BakedPixelSize(int pixels);
  const Texture2D& Atlas() const { return atlas_; }

 private:
  struct Face;
  bool Pack(int w, int h, int& x, int& y);
  void ResetAtlas(int size);

  std::unique_ptr<Face> face_;
  std::vector<unsigned char> data_;
  bool loaded_ = false;
  Texture2D atlas_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::vector<unsigned char> bitmap_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

/// Decodes one UTF-8 code point at text[i] and advances i (invalid bytes read as U+FFFD).
uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace scrap
