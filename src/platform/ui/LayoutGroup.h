// Base of the components that place their children inside their rectangle.
#pragma once

#include <vector>
#include "platform/ui/UiRoles.h"

#include "platform/engine/Component.h"
#include "platform/ui/Alignment.h"
#include "platform/ui/UiRect.h"

namespace scrap {

class RectTransform;

/// Where a block of children sits inside the padded rectangle.
using LayoutAlignment = Alignment;

/// Lays out every active child that has a RectTransform, in sibling order, each layout pass.
/// The children's anchors are driven to this rectangle's upper left corner, so moving a child
/// by hand lasts until the next pass.
class LayoutGroup : public Component {
 public:
  LayoutGroup() { uiRoles_ |= ui_roles::kLayoutGroup; }
  /// left, right, top, bottom
  Vector4 padding{0.0f};
  LayoutAlignment childAlignment = LayoutAlignment::UpperLeft;

  /// Places the children inside rect (this object's rectangle). Called by the layout pass.
  virtual void LayoutChildren(const UiRect& rect) = 0;

 protected:
  /// Reads padding and childAlignment.
  void LoadCommon(ContentReader& reader);
  /// The active children with a RectTransform, in sibling order.
  std::vector<RectTransform*>& GatherChildren();
  /// Puts a child's upper left corner at offset (from the upper left of rect, this object's
  /// rectangle, y down) and gives it size.
  static void Place(RectTransform* child, const UiRect& rect, const Vector2& offset,
                    const Vector2& size);
  float AlignX() const { return (static_cast<int>(childAlignment) % 3) * 0.5f; }
  float AlignY() const { return (static_cast<int>(childAlignment) / 3) * 0.5f; }

 private:
  std::vector<RectTransform*> children_;
};

}  // namespace scrap
