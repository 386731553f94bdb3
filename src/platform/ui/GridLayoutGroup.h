// Lays its children out in a grid of equal cells, in sibling order.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/ui/UiRect.h"

namespace scrap {

class RectTransform;

/// The corner the first child goes into.
enum class GridCorner : uint8_t { UpperLeft, UpperRight, LowerLeft, LowerRight };
/// Whether consecutive children fill a row or a column first.
enum class GridAxis : uint8_t { Horizontal, Vertical };
/// What fixes the number of columns or rows.
enum class GridConstraint : uint8_t { Flexible, FixedColumnCount, FixedRowCount };
/// Where the block of cells sits inside the padded rectangle.
enum class GridAlignment : uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

/// Positions and sizes every active child that has a RectTransform; the children's anchors are
/// driven to this rectangle's upper left corner, so moving a child by hand lasts until the
/// next layout pass.
class GridLayoutGroup : public Component {
 public:
  void Load(ContentReader& reader) override;

  Vector2 cellSize{100.0f};
  Vector2 spacing{0.0f};
  /// left, right, top, bottom
  Vector4 padding{0.0f};
  GridCorner startCorner = GridCorner::UpperLeft;
  GridAxis startAxis = GridAxis::Horizontal;
  GridAlignment childAlignment = GridAlignment::UpperLeft;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;

  /// Places the children inside rect (this object's rectangle). Called by the layout pass.
  void LayoutChildren(const UiRect& rect);

 private:
  std::vector<RectTransform*> children_;
};

}  // namespace scrap
