// A virtual camera: a desired pose (follow a target with an offset and damping, optionally look
// at a target) that the camera brain applies to the real camera when it is the live one.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/vcam/CameraState.h"

namespace scrap {

/// Active virtual cameras compete by priority; the brain shows the winner.
class VirtualCamera : public Component {
 public:
  /// Higher wins; among equals the most recently activated one wins.
  int priority = 10;
  /// Target whose position the camera follows; none keeps the camera's own transform.
  Ref<Transform> follow;
  /// Target the camera turns to face; none keeps the camera's own rotation.
  Ref<Transform> lookAt;
  /// Offset from the follow target, in world axes.
  Vector3 followOffset{0, 0, -10};
  /// Seconds to catch up with the follow target per axis (0 = rigid).
  Vector3 damping{1, 1, 1};
  float fieldOfView = 60.0f;

  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnDisable() override;

  /// Advances the camera by deltaTime (negative: snap to the target without damping).
  void UpdateState(float deltaTime);
  /// The pose this camera asks for, noise included.
  CameraState State() const;
  /// The follow target jumped by delta: move with it instead of gliding after it.
  void OnTargetObjectWarped(const Transform* target, const Vector3& delta);
  /// Start from another camera's pose (so a switch has no jump), then update by deltaTime.
  void OnTransitionFromCamera(const VirtualCamera* from, const Vector3& worldUp, float deltaTime);

  uint64_t ActivationStamp() const { return activationStamp_; }

 private:
  CameraState state_;
  bool hasState_ = false;
  uint64_t activationStamp_ = 0;
};

}  // namespace scrap
