// A UI canvas: the root of a tree of UI objects drawn over the 3D view, with its sorting order
// and the scaler from the portrait reference layout to the window.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiRoles.h"

namespace scrap {

/// How a root canvas scales its reference resolution to the window.
enum class ScreenMatchMode : uint8_t {
  /// Blend of matching width and height by matchWidthOrHeight (0 width, 1 height), in log space.
  MatchWidthOrHeight,
  /// The whole reference area stays visible: width is matched on screens narrower than the
  /// reference aspect, height on wider ones.
  Expand,
  /// The reference area covers the window: the opposite of Expand.
  Shrink,
};

/// Screen-space overlay canvas. A canvas with no canvas above it is a root canvas: it
/// covers the window and maps reference units to pixels. A nested canvas with overrideSorting
/// draws and hit-tests as its own layer at its sortingOrder; without it, it is part of its
/// parent's layer. Disabling the component hides its whole subtree.
class Canvas : public Component {
 public:
  Canvas() { uiRoles_ |= ui_roles::kCanvas; }
  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnDisable() override;

  /// Higher draws above and receives the pointer first.
  int sortingOrder = 0;
  /// A nested canvas uses its own sortingOrder instead of its parent's.
  bool overrideSorting = false;
  Vector2 referenceResolution{1080.0f, 1920.0f};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
  float matchWidthOrHeight = 0.5f;

  /// True when no canvas (enabled or not) is above this one.
  bool IsRootCanvas() const;
  /// Window pixels per reference unit of this canvas (its root canvas's factor).
  float ScaleFactor() const;
  /// The factor a root canvas would use for a window of this size.
  float ScaleFactorFor(int width, int height) const;

  /// Places a root canvas over a window of this size (centre, scale) and returns its
  /// rectangle in reference units. The layout pass calls it every time.
  UiRect CoverScreen(int width, int height);

  /// Runs the layout pass of every canvas now (positions are otherwise refreshed before
  /// pointer dispatch and drawing).
  static void ForceUpdateCanvases();
};

}  // namespace scrap
