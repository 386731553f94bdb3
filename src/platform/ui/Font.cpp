/*
 * Loads a TrueType file through stb_truetype, answers metric queries at any em size, and
 * rasterises glyphs on demand into one coverage atlas. Metrics scale the face's design units and
 * never touch the atlas. GetGlyph looks in the glyph map first; on a miss it reserves space with
 * Pack, copies the bitmap in and stores the glyph's placement. The map, the atlas and the shelf
 * cursor describe one packing, so ResetAtlas restarts all three together.
 */
#include "platform/ui/Font.h"

#include <cmath>
#include <fstream>

#include "platform/engine/Log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace scrap {

namespace {
constexpr const char* kFontPaths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
constexpr int kAtlasSize = 1024;
constexpr int kMaxAtlasSize = 2048;
// Empty pixel reserved beside each glyph in both directions, so smooth sampling at an edge does
// not pick up a neighbour.
constexpr int kPadding = 1;
}  // namespace

struct Font::Face {
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  float EmScale(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }
};

Font& Font::Get(FontStyle style) {
  if (style == FontStyle::Bold) {
    static Font bold(kFontPaths[1]);
    return bold;
  }
  static Font regular(kFontPaths[0]);
  return regular;
}

Font::Font(const std::string& path) : face_(std::make_unique<Face>()) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (in) {
    data_.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(data_.data()), static_cast<std::streamsize>(data_.size()));
    if (!in) data_.clear();
  }
  // stb_truetype keeps a pointer into data_ rather than a copy, so the buffer must stay unchanged
  // while face_ is in use. On failure loaded_ stays false: metrics then return 0 and GetGlyph an
  // invisible glyph.
  if (data_.empty() ||
      !stbtt_InitFont(&face_->info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0))) {
    Log::Error("font not loaded: " + path);
    return;
  }
  stbtt_GetFontVMetrics(&face_->info, &face_->ascent, &face_->descent, &face_->lineGap);
  loaded_ = true;
  atlas_.smooth = true;
  atlas_.format = PixelFormat::Alpha8;  // coverage only: glyphs are white, tinted when drawn
  ResetAtlas(kAtlasSize);
}

// Defined here because unique_ptr needs the complete Face to delete it.
Font::~Font() = default;

float Font::Ascent(float size) const {
  return loaded_ ? face_->ascent * face_->EmScale(size) : 0.0f;
}
float Font::Descent(float size) const {
  return loaded_ ? face_->descent * face_->EmScale(size) : 0.0f;
}
float Font::LineHeight(float size) const {
  // Descent is negative, so subtracting it adds the depth below the baseline.
  return loaded_ ? (face_->ascent - face_->descent + face_->lineGap) * face_->EmScale(size) : 0.0f;
}

float Font::Advance(uint32_t codepoint, float size) const {
  if (!loaded_) return 0.0f;
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&face_->info, static_cast<int>(codepoint), &advance, &bearing);
  return advance * face_->EmScale(size);
}

float Font::Kerning(uint32_t left, uint32_t right, float size) const {
  if (!loaded_) return 0.0f;
  return stbtt_GetCodepointKernAdvance(&face_->info, static_cast<int>(left),
                                       static_cast<int>(right)) *
         face_->EmScale(size);
}

float Font::MeasureWidth(std::string_view text, float size) const {
  float width = 0.0f;
  uint32_t prev = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = NextCodepoint(text, i);
    if (prev) width += Kerning(prev, cp, size);
    width += Advance(cp, size);
    prev = cp;
  }
  return width;
}

void Font::ResetAtlas(int size) {
  atlas_.Resize(size, size);
  glyphs_.clear();
  shelfX_ = shelfY_ = shelfHeight_ = 0;
}

bool Font::Pack(int w, int h, int& x, int& y) {
  // A shelf that is too full is closed and the next starts below its tallest glyph: in a 1024
  // atlas, x 1010 plus width 20 moves on.
  if (shelfX_ + w > atlas_.width) {
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h > atlas_.height || w > atlas_.width) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

int Font::BakedPixelSize(int pixels) {
  if (pixels <= 24) return pixels;
  int power = 1;
  while (power * 2 <= pixels) power *= 2;
  // Above 24 the power is at least 16, so the step is never zero. For 100: power 64, step 8,
  // result 104.
  const int step = power / 8;
  return (pixels + step / 2) / step * step;
}

const Font::Glyph& Font::GetGlyph(uint32_t codepoint, int pixelSize) {
  static const Glyph kEmpty{};
  if (!loaded_ || pixelSize <= 0) return kEmpty;
  uint64_t key =
      (static_cast<uint64_t>(codepoint) << 16) | static_cast<uint64_t>(pixelSize & 0xffff);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  float scale = face_->EmScale(static_cast<float>(pixelSize));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBitmapBox(&face_->info, static_cast<int>(codepoint), scale, scale, &x0, &y0,
                              &x1, &y1);
  Glyph g;
  int w = x1 - x0, h = y1 - y0;
  // Rejected before packing, since a glyph that cannot fit even the largest atlas would otherwise
  // wipe it for nothing.
  if (w + kPadding > kMaxAtlasSize || h + kPadding > kMaxAtlasSize) return kEmpty;
  if (w > 0 && h > 0) {
    int ax = 0, ay = 0;
    if (!Pack(w + kPadding, h + kPadding, ax, ay)) {
      // Full: grow once, then start over; glyphs are re-baked as they are drawn again.
      ResetAtlas(std::min(atlas_.width * 2, kMaxAtlasSize));
      if (!Pack(w + kPadding, h + kPadding, ax, ay)) return kEmpty;
    }
    bitmap_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    stbtt_MakeCodepointBitmap(&face_->info, bitmap_.data(), w, h, w, scale, scale,
                              static_cast<int>(codepoint));
    for (int yy = 0; yy < h; ++yy) {
      for (int xx = 0; xx < w; ++xx) {
        size_t dst = static_cast<size_t>(ay + yy) * static_cast<size_t>(atlas_.width) +
                     static_cast<size_t>(ax + xx);
        atlas_.rgba[dst] =
            bitmap_[static_cast<size_t>(yy) * static_cast<size_t>(w) + static_cast<size_t>(xx)];
      }
    }
    ++atlas_.version;
    float inv = 1.0f / static_cast<float>(atlas_.width);
    g.uvMin = Vector2(static_cast<float>(ax), static_cast<float>(ay)) * inv;
    g.uvMax = Vector2(static_cast<float>(ax + w), static_cast<float>(ay + h)) * inv;
    // The bitmap box has y down, so its bottom y1 is negated: y1 = 3 puts the lower edge 3 pixels
    // below the baseline.
    g.offset = Vector2(static_cast<float>(x0), static_cast<float>(-y1));
    g.size = Vector2(static_cast<float>(w), static_cast<float>(h));
    g.visible = true;
  }
  // Blank glyphs such as spaces are stored too, with visible false. The reference survives later
  // insertions but not an atlas reset, which also outdates earlier uvs.
  return glyphs_.emplace(key, g).first->second;
}

// Requires i < s.size(). A bad or truncated sequence advances one byte only, so decoding resumes
// at the next byte.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return 0xfffd;
  }
  // Keeps the lead byte's payload bits: C3 A9 gives 3, then 3 * 64 + 41 = 233 (U+00E9).
  uint32_t cp = c & (0x3fu >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((cc & 0xc0) != 0x80) {
      ++i;
      return 0xfffd;
    }
    cp = (cp << 6) | (cc & 0x3fu);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

}  // namespace scrap
