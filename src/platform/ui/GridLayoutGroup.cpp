/*
 * Places the children of an object in a grid of equal cells. LayoutChildren works out columns and
 * rows from the constraint or the free space, shrinks them to the cells in use, aligns that block
 * inside the padding and then places each child by its index. The start axis decides which
 * direction fills first, and the start corner mirrors the result.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(GridLayoutGroup);

void GridLayoutGroup::Load(ContentReader& reader) {
  reader.Read("cellSize", cellSize);
  reader.Read("spacing", spacing);
  LoadCommon(reader);
  reader.ReadEnum("startCorner", startCorner,
                  {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"});
  reader.ReadEnum("startAxis", startAxis, {"Horizontal", "Vertical"});
  reader.ReadEnum("constraint", constraint, {"Flexible", "FixedColumnCount", "FixedRowCount"});
  reader.Read("constraintCount", constraintCount);
  if (constraintCount < 1) reader.Fail("constraintCount must be at least 1");
}

void GridLayoutGroup::LayoutChildren(const UiRect& rect) {
  std::vector<RectTransform*>& children = GatherChildren();
  int n = static_cast<int>(children.size());
  if (n == 0) return;

  Vector2 step = cellSize + spacing;
  // Padding is read as left, right, top, bottom in x, y, z, w.
  Vector2 inner{rect.size.x - padding.x - padding.y, rect.size.y - padding.z - padding.w};
  int columns = 1, rows = 1;
  // Keeps the divisions below valid when code sets a count under 1 without going through Load.
  int count = std::max(1, constraintCount);
  if (constraint == GridConstraint::FixedColumnCount) {
    columns = count;
    rows = (n + columns - 1) / columns;
  } else if (constraint == GridConstraint::FixedRowCount) {
    rows = count;
    columns = (n + rows - 1) / rows;
  } else {
    // The last column needs no spacing after it, so one spacing is added to the width. With width
    // 320, cells of 100 and spacing 10, 330.001 / 110 gives 3 columns; the 0.001 keeps rounding
    // from losing an exact fit.
    columns =
        step.x > 0
            ? std::max(1, static_cast<int>(std::floor((inner.x + spacing.x + 0.001f) / step.x)))
            : n;
    rows = step.y > 0
               ? std::max(1, static_cast<int>(std::floor((inner.y + spacing.y + 0.001f) / step.y)))
               : n;
  }
  int perLine = startAxis == GridAxis::Horizontal ? columns : rows;
  int usedX = 0, usedY = 0;
  if (startAxis == GridAxis::Horizontal) {
    // Two children in a grid three columns wide use only two, so alignment centres the filled
    // cells and not the empty one.
    usedX = std::clamp(columns, 1, n);
    usedY = std::clamp(rows, 1, (n + perLine - 1) / perLine);
  } else {
    usedY = std::clamp(rows, 1, n);
    usedX = std::clamp(columns, 1, (n + perLine - 1) / perLine);
  }
  Vector2 required{usedX * cellSize.x + (usedX - 1) * spacing.x,
                   usedY * cellSize.y + (usedY - 1) * spacing.y};
  float alignX = AlignX(), alignY = AlignY();
  // Offsets from the upper left corner, y measured downwards.
  Vector2 start{padding.x + (inner.x - required.x) * alignX,
                padding.z + (inner.y - required.y) * alignY};
  bool fromRight = startCorner == GridCorner::UpperRight || startCorner == GridCorner::LowerRight;
  bool fromBottom = startCorner == GridCorner::LowerLeft || startCorner == GridCorner::LowerRight;
  for (int i = 0; i < n; ++i) {
    int x = startAxis == GridAxis::Horizontal ? i % perLine : i / perLine;
    int y = startAxis == GridAxis::Horizontal ? i / perLine : i % perLine;
    // Mirrored within the used columns: with three in use, column 0 becomes 2.
    if (fromRight) x = usedX - 1 - x;
    if (fromBottom) y = usedY - 1 - y;
    Place(children[static_cast<size_t>(i)], rect, start + Vector2(x, y) * step, cellSize);
  }
}

}  // namespace scrap
