// Lays its children out in a grid of equal cells, in sibling order.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/UiRect.h"

namespace scrap {

class RectTransform;

/// The corner the first child goes into.
enum class GridCorner : uint8_t { UpperLeft, UpperRight, LowerLeft, LowerRight };
/// Whether consecutive children fill a row or a column first.
enum class GridAxis : uint8_t { Horizontal, Vertical };
/// What fixes the number of columns or rows.
enum class GridConstraint : uint8_t { Flexible, FixedColumnCount, FixedRowCount };
/// Equal cells for every child (see LayoutGroup), filled from startCorner along startAxis.
class GridLayoutGroup : public LayoutGroup {
 public:
  void Load(ContentReader& reader) override;

  Vector2 cellSize{100.0f};
  Vector2 spacing{0.0f};
  GridCorner startCorner = GridCorner::UpperLeft;
  GridAxis startAxis = GridAxis::Horizontal;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;

  void LayoutChildren(const UiRect& rect) override;
};

}  // namespace scrap
