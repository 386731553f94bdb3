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
  reader.Read("padding", padding);
  reader.ReadEnum("startCorner", startCorner,
                  {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"});
  reader.ReadEnum("startAxis", startAxis, {"Horizontal", "Vertical"});
  reader.ReadEnum("childAlignment", childAlignment,
                  {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                   "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"});
  reader.ReadEnum("constraint", constraint, {"Flexible", "FixedColumnCount", "FixedRowCount"});
  reader.Read("constraintCount", constraintCount);
  if (constraintCount < 1) reader.Fail("constraintCount must be at least 1");
}

void GridLayoutGroup::LayoutChildren(const UiRect& rect) {
  children_.clear();
  for (Transform* child : transform()->Children()) {
    GameObject* go = child->gameObject();
    if (!go->ActiveSelf() || go->IsDestroyQueued()) continue;
    if (auto* rt = go->GetComponent<RectTransform>()) children_.push_back(rt);
  }
  int n = static_cast<int>(children_.size());
  if (n == 0) return;

  Vector2 step = cellSize + spacing;
  Vector2 inner{rect.size.x - padding.x - padding.y, rect.size.y - padding.z - padding.w};
  int columns = 1, rows = 1;
  int count = std::max(1, constraintCount);
  if (constraint == GridConstraint::FixedColumnCount) {
    columns = count;
    rows = (n + columns - 1) / columns;
  } else if (constraint == GridConstraint::FixedRowCount) {
    rows = count;
    columns = (n + rows - 1) / rows;
  } else {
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
    usedX = std::clamp(columns, 1, n);
    usedY = std::clamp(rows, 1, (n + perLine - 1) / perLine);
  } else {
    usedY = std::clamp(rows, 1, n);
    usedX = std::clamp(columns, 1, (n + perLine - 1) / perLine);
  }
  Vector2 required{usedX * cellSize.x + (usedX - 1) * spacing.x,
                   usedY * cellSize.y + (usedY - 1) * spacing.y};
  int align = static_cast<int>(childAlignment);
  float alignX = (align % 3) * 0.5f, alignY = (align / 3) * 0.5f;
  // Offsets from the upper left corner, y measured downwards.
  Vector2 start{padding.x + (inner.x - required.x) * alignX,
                padding.z + (inner.y - required.y) * alignY};
  bool fromRight = startCorner == GridCorner::UpperRight || startCorner == GridCorner::LowerRight;
  bool fromBottom = startCorner == GridCorner::LowerLeft || startCorner == GridCorner::LowerRight;
  for (int i = 0; i < n; ++i) {
    int x = startAxis == GridAxis::Horizontal ? i % perLine : i / perLine;
    int y = startAxis == GridAxis::Horizontal ? i / perLine : i % perLine;
    if (fromRight) x = usedX - 1 - x;
    if (fromBottom) y = usedY - 1 - y;
    RectTransform* rt = children_[static_cast<size_t>(i)];
    Vector2 pivot = rt->Pivot();
    Vector2 offset = start + Vector2(x, y) * step;
    rt->SetAnchors(Vector2(0, 1), Vector2(0, 1));
    rt->SetSizeDelta(cellSize);
    rt->SetAnchoredPosition(
        {offset.x + pivot.x * cellSize.x, -(offset.y + (1.0f - pivot.y) * cellSize.y)});
  }
}

}  // namespace scrap
