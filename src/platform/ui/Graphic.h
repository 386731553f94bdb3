// Base of the UI components that draw something and can take the pointer.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiRoles.h"

namespace scrap {

class OverlayWriter;

/// A drawn UI element: a colour and the pointer-target switch.
class Graphic : public Component {
 public:
  Graphic() { uiRoles_ |= ui_roles::kGraphic; }
  void Load(ContentReader& reader) override;

  Color color = Color::White();
  /// Whether the pointer can hit this graphic (transparent graphics still can).
  bool raycastTarget = true;

  /// Appends the graphic's triangles for its rectangle; alpha is the canvas groups' product.
  virtual void Emit(OverlayWriter& out, const UiRect& rect, float alpha) = 0;
};

}  // namespace scrap
