/*
 * Places children of differing sizes in one line, or in several when wrapping. LayoutChildren
 * makes two passes over the gathered children: the first groups them into lines and measures
 * these, the second aligns the block and hands each child's offset to Place. Offsets count from
 * the upper left with y down, and both directions share the code by indexing vectors with axis and
 * across.
 */
#include "platform/ui/LinearLayoutGroup.h"

#include <algorithm>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/ui/RectTransform.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(HorizontalLayoutGroup);
SCRAP_REGISTER_COMPONENT(VerticalLayoutGroup);

void LinearLayoutGroup::Load(ContentReader& reader) {
  LoadCommon(reader);
  reader.Read("spacing", spacing);
  reader.Read("reverseArrangement", reverseArrangement);
  reader.Read("wrap", wrap);
  reader.Read("lineSpacing", lineSpacing);
}

void LinearLayoutGroup::LayoutChildren(const UiRect& rect) {
  std::vector<RectTransform*>& children = GatherChildren();
  // Leaving here also guarantees at least one line, so lines.size() - 1 cannot wrap around below.
  if (children.empty()) return;
  const int axis = vertical_ ? 1 : 0;
  const int across = 1 - axis;
  Vector2 inner{rect.size.x - padding.x - padding.y, rect.size.y - padding.z - padding.w};
  Vector2 align{AlignX(), AlignY()};
  Vector2 corner{padding.x, padding.z};  // upper left of the padded area, y down
  // Reversal happens before the lines are formed, so with wrap the last sibling opens the first
  // line.
  auto childAt = [&](size_t k) {
    return children[reverseArrangement ? children.size() - 1 - k : k];
  };
  // Lines of children: [first, end) with their length along the axis and their thickness.
  struct Line {
    size_t first, end;
    float length, thickness;
  };
  std::vector<Line> lines;
  for (size_t k = 0; k < children.size(); ++k) {
    const Vector2 size = childAt(k)->GetRect().size;
    // The first child always opens a line, however long it is. With 100 units, spacing 5 and
    // children of 40, two reach 85 and a third would need 130, so it starts a new line. The small
    // tolerance absorbs rounding on an exact fit.
    const bool fits = !lines.empty() &&
                      (!wrap || lines.back().length + spacing + size[axis] <= inner[axis] + 0.001f);
    if (fits) {
      Line& l = lines.back();
      l.end = k + 1;
      l.length += spacing + size[axis];
      l.thickness = std::max(l.thickness, size[across]);
    } else {
      lines.push_back({k, k + 1, size[axis], size[across]});
    }
  }
  float block = lineSpacing * static_cast<float>(lines.size() - 1);
  for (const Line& l : lines) block += l.thickness;
  // One line keeps the plain rule: each child aligned on its own across the whole area.
  const bool single = lines.size() == 1;
  float lineStart = corner[across] + (inner[across] - block) * align[across];
  for (const Line& l : lines) {
    // When the children overflow, the leftover is negative: centred lines then stick out equally
    // at both ends.
    float along = corner[axis] + (inner[axis] - l.length) * align[axis];
    for (size_t k = l.first; k < l.end; ++k) {
      RectTransform* c = childAt(k);
      Vector2 size = c->GetRect().size;
      Vector2 offset;
      offset[axis] = along;
      offset[across] = single ? corner[across] + (inner[across] - size[across]) * align[across]
                              : lineStart + (l.thickness - size[across]) * align[across];
      Place(c, rect, offset, size);
      along += size[axis] + spacing;
    }
    lineStart += l.thickness + lineSpacing;
  }
}

}  // namespace scrap
