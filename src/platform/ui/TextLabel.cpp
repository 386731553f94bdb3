/*
 * Splits UTF-8 text into lines held as byte ranges, then draws each visible glyph as a quad from
 * the font's atlas. BreakLines measures for the preferred-size queries and for Emit alike, so both
 * work from the same advances and kerning in UI units. The queries fill local vectors, while Emit
 * reuses lines_ between draws.
 */
#include "platform/ui/TextLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/ui/OverlayWriter.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(TextLabel);

void TextLabel::Load(ContentReader& reader) {
  Graphic::Load(reader);
  reader.Read("text", text_);
  if (reader.Read("fontSize", fontSize) && !(fontSize > 0))
    reader.Fail("fontSize must be positive");
  reader.ReadEnum("fontStyle", fontStyle, {"Normal", "Bold"});
  reader.ReadEnum("alignment", alignment, kAlignmentNames);
  reader.Read("autoWrap", autoWrap);
  reader.Read("lineSpacing", lineSpacing);
}

float TextLabel::LineHeight() const {
  return Font::Get(fontStyle).LineHeight(fontSize) * lineSpacing;
}

void TextLabel::BreakLines(float width, std::vector<TextLine>& out) const {
  out.clear();
  const Font& font = Font::Get(fontStyle);
  std::string_view s = text_;
  size_t paragraph = 0;
  // Uses <= so that empty text, or a final line break, still yields an empty line: "a\n" gives
  // ranges 0-1 and 2-2, and PreferredHeight counts both.
  while (paragraph <= s.size()) {
    size_t stop = s.find('\n', paragraph);
    if (stop == std::string_view::npos) stop = s.size();
    size_t lineStart = paragraph, lastSpace = std::string_view::npos;
    float lineWidth = 0.0f, widthAtSpace = 0.0f;
    uint32_t prev = 0;
    for (size_t i = lineStart; i < stop;) {
      size_t next = i;
      uint32_t cp = NextCodepoint(s.substr(0, stop), next);
      float advance = font.Advance(cp, fontSize) + (prev ? font.Kerning(prev, cp, fontSize) : 0.0f);
      // Noted before the overflow test, so a space that itself does not fit can be the break. The
      // saved width leaves that space out, so it does not shift centred or right-aligned lines.
      if (cp == ' ') {
        lastSpace = i;
        widthAtSpace = lineWidth;
      }
      // Requiring i > lineStart puts at least one character on every wrapped line; without it a
      // width narrower than a glyph would loop forever.
      if (width > 0.0f && lineWidth + advance > width && i > lineStart) {
        // With advances of 10, no kerning and width 35, "aa bb" overflows at the first b (30 +
        // 10), so this line is 0-2 with width 20 and the next starts at 3.
        if (lastSpace != std::string_view::npos && lastSpace > lineStart) {
          out.push_back({lineStart, lastSpace, widthAtSpace});
          lineStart = lastSpace + 1;
        } else {
          out.push_back({lineStart, i, lineWidth});
          lineStart = i;
        }
        // Measures again from the new line's start, since characters after the space were counted
        // into the old line.
        i = lineStart;
        lineWidth = 0.0f;
        prev = 0;
        lastSpace = std::string_view::npos;
        continue;
      }
      lineWidth += advance;
      prev = cp;
      i = next;
    }
    out.push_back({lineStart, stop, lineWidth});
    paragraph = stop + 1;
  }
}

float TextLabel::PreferredWidth() const {
  std::vector<TextLine> lines;
  BreakLines(0.0f, lines);
  float w = 0.0f;
  for (const TextLine& l : lines) w = std::max(w, l.width);
  return w;
}

float TextLabel::PreferredHeight(float width) const {
  std::vector<TextLine> lines;
  BreakLines(autoWrap ? width : 0.0f, lines);
  return static_cast<float>(lines.size()) * LineHeight();
}

void TextLabel::Emit(OverlayWriter& out, const UiRect& rect, float alpha) {
  Color c = color;
  c.a *= alpha;
  Font& font = Font::Get(fontStyle);
  if (c.a <= 0.0f || text_.empty() || !font.Loaded() || fontSize <= 0.0f) return;
  BreakLines(autoWrap ? rect.size.x : 0.0f, lines_);
  // Huge text is baked at a bounded size and scaled up rather than filling the atlas.
  constexpr long kMaxPixelSize = 256;
  int px = Font::BakedPixelSize(
      static_cast<int>(std::min(std::lround(fontSize * out.PixelsPerUnit()), kMaxPixelSize)));
  if (px <= 0) return;
  // Converts baked glyph pixels to UI units: fontSize 40 baked at 80 pixels gives 0.5.
  float unitsPerPixel = fontSize / static_cast<float>(px);
  float lineHeight = LineHeight();
  float total = lineHeight * static_cast<float>(lines_.size());
  // The alignment's number encodes a 3 by 3 grid: 5 gives column 2 (right) and row 1 (middle).
  int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  float top = row == 0   ? rect.Max().y
              : row == 1 ? rect.Center().y + total * 0.5f
                         : rect.min.y + total;
  float ascent = font.Ascent(fontSize);
  const Texture2D* atlas = &font.Atlas();
  std::string_view s = text_;
  for (size_t k = 0; k < lines_.size(); ++k) {
    const TextLine& line = lines_[k];
    float x = column == 0   ? rect.min.x
              : column == 1 ? rect.Center().x - line.width * 0.5f
                            : rect.Max().x - line.width;
    float baseline = top - ascent - lineHeight * static_cast<float>(k);
    uint32_t prev = 0;
    std::string_view text = s.substr(0, line.end);
    for (size_t i = line.begin; i < line.end;) {
      uint32_t cp = NextCodepoint(text, i);
      if (prev) x += font.Kerning(prev, cp, fontSize);
      const Font::Glyph& g = font.GetGlyph(cp, px);
      if (g.visible) {
        Vector2 lo{x + g.offset.x * unitsPerPixel, baseline + g.offset.y * unitsPerPixel};
        Vector2 hi = lo + g.size * unitsPerPixel;
        // The quad's lower edge takes uvMax.y because v runs down the atlas while y grows upwards.
        out.Quad(atlas, out.Vertex(lo, {g.uvMin.x, g.uvMax.y}, c),
                 out.Vertex({lo.x, hi.y}, g.uvMin, c), out.Vertex(hi, {g.uvMax.x, g.uvMin.y}, c),
                 out.Vertex({hi.x, lo.y}, g.uvMax, c));
      }
      x += font.Advance(cp, fontSize);
      prev = cp;
    }
  }
}

}  // namespace scrap
