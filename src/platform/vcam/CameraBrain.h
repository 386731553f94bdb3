// Lives on the real camera: every frame picks the live virtual camera and moves the camera to
// its pose, blending over the configured time when the live camera changes.
#pragma once

#include "platform/engine/Component.h"
#include "platform/vcam/CameraBlend.h"
#include "platform/vcam/CameraState.h"

namespace scrap {

class VirtualCamera;

/// The brain runs in the camera phase of the frame, after the late per-frame callbacks.
class CameraBrain : public Component {
 public:
  BlendDefinition defaultBlend;
  CameraBlendSettings customBlends;

  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnDisable() override;

  /// Picks the live camera, blends, and writes the pose to this object's transform.
  void ManualUpdate(float deltaTime);
  VirtualCamera* ActiveCamera() const { return active_.Get(); }
  bool IsBlending() const { return blendDuration_ > 0 && blendElapsed_ < blendDuration_; }
  const CameraState& Output() const { return output_; }

 private:
  Ref<VirtualCamera> active_;
  CameraState output_;
  CameraState blendFrom_;
  float blendElapsed_ = 0;
  float blendDuration_ = 0;
  BlendDefinition blend_;
  bool hasOutput_ = false;
};

}  // namespace scrap
