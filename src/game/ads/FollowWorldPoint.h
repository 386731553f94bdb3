// Keeps a UI rectangle over the screen point of a world object (the money crate's badge over
// the crate standing in the garage).
#pragma once

#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

/// On a rectangle of a root canvas, anchored at its bottom left: every frame it moves over
/// target as the main camera sees it, shifted by offset (reference units). Hidden (its canvas
/// group at alpha 0, not taking the pointer) while the target is behind the camera.
class FollowWorldPoint : public Component {
 public:
  Ref<Transform> target;
  Vector2 offset{0};

  void Load(ContentReader& reader) override;
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  /// Places the rectangle now.
  void Follow();

 private:
  Ref<RectTransform> rect_;
  Ref<Canvas> canvas_;
  Ref<CanvasGroup> group_;
};

}  // namespace scrap
