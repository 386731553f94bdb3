#include <cstdlib>
#include <string>
#include <vector>

#include "UiFixture.h"

namespace scrap::test {

TEST(Text, FontMetricsWorkHeadless) {
  const Font& font = Font::Get(FontStyle::Normal);
  ASSERT_TRUE(font.Loaded());
  float small = font.MeasureWidth("LEVEL 12", 20), large = font.MeasureWidth("LEVEL 12", 40);
  EXPECT_GT(small, 0);
  EXPECT_NEAR(large, 2 * small, 0.01f);
  EXPECT_GT(font.MeasureWidth("LEVEL 123", 20), small);
  EXPECT_GT(font.Ascent(40), 0);
  EXPECT_LT(font.Descent(40), 0);
  // Descent is negative, so subtracting it adds the depth below the baseline.
  EXPECT_GE(font.LineHeight(40), font.Ascent(40) - font.Descent(40));
  // Bold glyphs are wider.
  EXPECT_GT(Font::Get(FontStyle::Bold).MeasureWidth("CHECKPOINT", 40),
            font.MeasureWidth("CHECKPOINT", 40));
}

// Text whose size is animated (a number that pops) is baked at a few sizes, not one a pixel:
// small sizes exactly, larger ones within 6.25 %, never smaller for larger text.
TEST(Text, GlyphsAreBakedAtAFewSizes) {
  std::vector<int> baked;
  int previous = 0;
  for (int px = 1; px <= 256; ++px) {
    const int b = Font::BakedPixelSize(px);
    if (px <= 24) {
      EXPECT_EQ(b, px);
    }
    EXPECT_LE(std::abs(b - px), px / 16 + 1) << px;
    EXPECT_GE(b, previous) << px;
    previous = b;
    if (baked.empty() || baked.back() != b) baked.push_back(b);
  }
  EXPECT_LE(baked.size(), 24u + 4u * 8u + 1u);  // 24 exact sizes, then eight an octave
  // A pop from 20 to 120 pixels fits the atlas as it is.
  Font& font = Font::Get(FontStyle::Bold);
  const int width = font.Atlas().width;
  for (int px = 20; px <= 120; ++px) {
    for (char c : std::string("0123456789+-$")) {
      font.GetGlyph(static_cast<uint32_t>(c), Font::BakedPixelSize(px));
    }
  }
  EXPECT_EQ(font.Atlas().width, width);
}

TEST(Text, Utf8IsDecoded) {
  std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF";
  std::vector<uint32_t> cps;
  // NextCodepoint moves i itself. It has to advance on bad bytes too, or this loop would never
  // end.
  for (size_t i = 0; i < s.size();) cps.push_back(NextCodepoint(s, i));
  // Sequences of one, two, three and four bytes, then 0xFF, which can never start a sequence and
  // becomes U+FFFD.
  EXPECT_EQ(cps, (std::vector<uint32_t>{'a', 0xE9, 0x20AC, 0x1F600, 0xFFFD}));
  std::string cut = "\xE2\x82";  // truncated sequence
  size_t i = 0;
  EXPECT_EQ(NextCodepoint(cut, i), 0xFFFDu);
  // Just one byte is consumed, so decoding resumes at the very next byte.
  EXPECT_EQ(i, 1u);
}

TEST(Text, WrapsAtSpacesToTheWidth) {
  TextLabel label;
  label.fontSize = 40;
  label.SetText("TAP TO CONTINUE AND COLLECT YOUR REWARD");
  float full = label.PreferredWidth();
  std::vector<TextLine> lines;
  // A width of 0 means no limit, hence a single line.
  label.BreakLines(0, lines);
  EXPECT_EQ(lines.size(), 1u);
  label.BreakLines(full * 0.4f, lines);
  EXPECT_GE(lines.size(), 3u);
  std::string rebuilt;
  for (const TextLine& line : lines) {
    EXPECT_LE(line.width, full * 0.4f + 0.01f);
    std::string part = label.Text().substr(line.begin, line.end - line.begin);
    EXPECT_NE(part.front(), ' ');
    // The space at a break belongs to neither line, so joining the parts with one space gives back
    // the text.
    rebuilt += (rebuilt.empty() ? "" : " ") + part;
  }
  EXPECT_EQ(rebuilt, label.Text());
  EXPECT_NEAR(label.PreferredHeight(full * 0.4f), lines.size() * label.LineHeight(), 1e-3f);
  label.autoWrap = false;
  EXPECT_NEAR(label.PreferredHeight(full * 0.4f), label.LineHeight(), 1e-3f);

  // Line breaks always split; a word longer than the width is cut inside.
  label.autoWrap = true;
  label.SetText("12\n345678901234");
  // The limit is 40 * 2.5 = 100 units, too narrow for twelve digits, so the second word must take
  // at least two lines after "12".
  label.BreakLines(label.fontSize * 2.5f, lines);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(label.Text().substr(lines[0].begin, lines[0].end - lines[0].begin), "12");
  for (const TextLine& line : lines) EXPECT_GT(line.end, line.begin);
}

}  // namespace scrap::test
