// A text label: UTF-8 text laid out in its rectangle with alignment and word wrap.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Alignment.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace scrap {

/// Where text sits in its rectangle.
using TextAlignment = Alignment;

/// One line of laid-out text: a byte range of the label's text and its width.
struct TextLine {
  size_t begin = 0, end = 0;
  float width = 0.0f;
};

/// Text drawn with DejaVu Sans. Sizes are in the canvas's reference units; glyphs are baked at
/// the pixel size they appear at, so text stays sharp at any window size.
class TextLabel : public Graphic {
 public:
  void Load(ContentReader& reader) override;
  void Emit(OverlayWriter& out, const UiRect& rect, float alpha) override;

  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  float fontSize = 40.0f;
  FontStyle fontStyle = FontStyle::Normal;
  TextAlignment alignment = TextAlignment::UpperLeft;
  /// Breaks lines at spaces (or inside a word longer than the width) to fit the width.
  bool autoWrap = true;
  /// Multiplies the font's line height.
  float lineSpacing = 1.0f;

  /// Width of the widest line with no wrapping.
  float PreferredWidth() const;
  /// Height of the text when wrapped to width (no wrapping when width <= 0 or autoWrap off).
  float PreferredHeight(float width) const;
  /// Breaks the text into lines for a width (<= 0: only at line breaks).
  void BreakLines(float width, std::vector<TextLine>& out) const;
  float LineHeight() const;

 private:
  std::string text_;
  std::vector<TextLine> lines_;
};

}  // namespace scrap
