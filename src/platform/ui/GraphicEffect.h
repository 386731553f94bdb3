// Base of components that change how the graphic on their object is drawn (cooldown tint, shine).
#pragma once

#include <cstddef>
#include "platform/ui/UiRoles.h"

#include "platform/engine/Component.h"
#include "platform/ui/UiRect.h"

namespace scrap {

class Graphic;
class OverlayWriter;

/// Where one graphic's triangles start in the overlay lists, so an effect can edit or repeat
/// exactly what that graphic wrote.
struct EmittedRange {
  size_t firstVertex = 0;
  size_t firstIndex = 0;
};

/// A component that post-processes the triangles its object's graphic writes into the overlay.
/// The canvas system calls every enabled effect on the object, in component order, right after
/// the graphic draws. Effects keep plain state, so headless runs behave the same.
class GraphicEffect : public Component {
 public:
  GraphicEffect() { uiRoles_ |= ui_roles::kGraphicEffect; }
  /// rect is the graphic's rectangle (local units), alpha the canvas groups' product.
  virtual void AfterEmit(OverlayWriter& out, Graphic& graphic, const UiRect& rect, float alpha,
                         const EmittedRange& range) = 0;
};

}  // namespace scrap
