// Rows and columns of children that keep their own sizes.
#pragma once

#include "platform/ui/LayoutGroup.h"

namespace scrap {

/// Children side by side along one axis, in sibling order, each keeping its own size; the
/// block is aligned by childAlignment on both axes. With wrap, the children flow into lines.
class LinearLayoutGroup : public LayoutGroup {
 public:
  void Load(ContentReader& reader) override;
  void LayoutChildren(const UiRect& rect) override;

  float spacing = 0.0f;
  /// Lays the children out from the far end (right, or bottom) instead.
  bool reverseArrangement = false;
  /// Children that do not fit along the axis go on to a further line (a row below, or a column
  /// to the right); each line is aligned by childAlignment, the lines as one block.
  bool wrap = false;
  /// Gap between wrapped lines.
  float lineSpacing = 0.0f;

 protected:
  explicit LinearLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  bool vertical_;
};

/// Children left to right.
class HorizontalLayoutGroup : public LinearLayoutGroup {
 public:
  HorizontalLayoutGroup() : LinearLayoutGroup(false) {}
};

/// Children top to bottom.
class VerticalLayoutGroup : public LinearLayoutGroup {
 public:
  VerticalLayoutGroup() : LinearLayoutGroup(true) {}
};

}  // namespace scrap
