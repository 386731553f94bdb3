// Keeps a UI object over a point of the 3D world (health bars, damage numbers), as the main
// camera sees it.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"

namespace scrap {

class Transform;

/// On a UI object under a canvas. Late in every frame its Transform moves to the window pixel
/// where the main camera sees target's position + worldOffset; while that point is behind the
/// camera (or there is no camera or target) the object is moved off the screen.
class WorldAnchor : public Component {
 public:
  Ref<Transform> target;
  Vector3 worldOffset{0};

  /// Runs after the game's late updates, which may still move the target.
  int ExecutionOrder() const override { return 1000; }
  void Load(ContentReader& reader) override;
  void LateUpdate() override;

  /// Moves the object now; false when the point is not in front of the camera.
  bool Place();
  /// Whether the last placement found the point in front of the camera.
  bool OnScreen() const { return onScreen_; }

  /// The window pixel (bottom-left origin) of a world point as the main camera sees it; false
  /// without a main camera or when the point is behind it.
  static bool ToScreen(const Vector3& world, Vector2& out);

 private:
  bool onScreen_ = false;
};

}  // namespace scrap
