// Clips the drawing and the pointer hits of a UI subtree to one rectangle.
#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/UiRoles.h"

namespace scrap {

/// Children draw and take the pointer only inside this object's rectangle (its bounding box
/// on screen, so keep masks unrotated). Masks inside masks clip to the overlap. The object's
/// own graphic is not clipped.
class RectMask : public Component {
 public:
  RectMask() { uiRoles_ |= ui_roles::kRectMask; }
  void Load(ContentReader&) override {}
};

}  // namespace scrap
