// Where a UI object sits inside its parent's rectangle: anchors, pivot, anchored position and
// size delta, resolved into a rectangle each layout pass.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiRoles.h"

namespace scrap {

class Transform;

/// The rectangle of a UI object. The anchors are fractions of the parent's rectangle; the pivot
/// is a fraction of this rectangle and is the origin of the object's own space. The object's
/// Transform local position is the pivot's place in the parent's space (whose origin is the
/// parent's pivot), so anchoredPosition and the local x, y always describe the same point:
/// moving the Transform (a tween of local x, SetPosition to a screen point, re-parenting)
/// moves the anchored position with it, and the layout keeps that offset when the parent
/// resizes. Before the first layout, anchoredPosition (the content field) places the object,
/// unless the Transform was moved since (an instance created at a screen point stays there).
/// UI units are canvas reference units; world space of a canvas is window pixels.
class RectTransform : public Component {
 public:
  RectTransform() { uiRoles_ |= ui_roles::kRectTransform; }
  void Load(ContentReader& reader) override;
  void Awake() override;

  const Vector2& AnchorMin() const { return anchorMin_; }
  const Vector2& AnchorMax() const { return anchorMax_; }
  const Vector2& Pivot() const { return pivot_; }
  const Vector2& SizeDelta() const { return sizeDelta_; }
  /// The pivot's offset from the anchors' reference point.
  Vector2 AnchoredPosition() const;

  void SetAnchorMin(const Vector2& v);
  void SetAnchorMax(const Vector2& v);
  void SetAnchors(const Vector2& min, const Vector2& max);
  void SetPivot(const Vector2& v);
  void SetSizeDelta(const Vector2& v);
  void SetAnchoredPosition(const Vector2& v);
  /// Sets the size along both axes, whatever the anchors (size delta absorbs the difference).
  void SetSize(const Vector2& size);

  /// The rectangle in the object's own space (relative to its pivot), as of the last layout.
  const UiRect& GetRect() const { return rect_; }
  /// Corners in window pixels (bottom left, top left, top right, bottom right) through the
  /// current Transform, so a moved object answers at once.
  void GetWorldCorners(Vector2 out[4]) const;
  /// Centre of the rectangle in window pixels.
  Vector2 ScreenCenter() const;
  /// Maps a window-pixel point into this rectangle's space; false if the transform is singular.
  bool ScreenToLocal(const Vector2& screen, Vector2& local) const;
  bool ContainsScreenPoint(const Vector2& screen) const;

  /// Lays the rectangle out inside parentRect (the parent's rectangle in the parent's space)
  /// and writes the Transform's local x, y. Called by the canvas layout pass.
  void Apply(const UiRect& parentRect);
  /// Drives this rectangle from outside (root canvases): size and pivot are set, position
  /// stays with the Transform.
  void SetDriven(const UiRect& rect);

 private:
  void Recompute();

  Vector2 anchorMin_{0.5f}, anchorMax_{0.5f}, pivot_{0.5f}, sizeDelta_{100.0f};
  Vector2 anchoredPosition_{0.0f};
  UiRect parentRect_{};
  UiRect rect_{Vector2(-50.0f), Vector2(100.0f)};
  Vector2 anchorRef_{0.0f};
  Vector2 lastWritten_{0.0f};
  const Transform* seenParent_ = nullptr;
  // The local position when the fields were set; a different one at the first layout means
  // the object was placed through its Transform (instantiated at a screen point).
  Vector2 initialLocal_{0.0f};
  bool initialKnown_ = false;
  bool laidOut_ = false;
};

}  // namespace scrap
