/*
 * Drives the real camera from whichever virtual camera the system picks. A change of live camera
 * records the last output as the start of a blend; each later update moves from that fixed pose
 * towards the live camera's current one, so a switch in the middle of a blend continues from what
 * was on screen.
 */
#include "platform/vcam/CameraBrain.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/vcam/VirtualCamera.h"
#include "platform/vcam/VirtualCameraSystem.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(CameraBrain);

void CameraBrain::Load(ContentReader& r) {
  r.Read("defaultBlend", defaultBlend);
  r.Read("customBlends", customBlends);
}

void CameraBrain::OnEnable() {
  VirtualCameraSystem::Get().Add(this);
}

void CameraBrain::OnDisable() {
  // Looks the system up without Get, which would create one just to remove from it.
  if (Scene* scene = Scene::Current()) {
    if (auto* s = scene->GetSubsystem<VirtualCameraSystem>()) s->Remove(this);
  }
}

void CameraBrain::ManualUpdate(float deltaTime) {
  VirtualCamera* live = VirtualCameraSystem::Get().Pick();
  if (!live) return;  // nothing to show: the camera stays where it is
  VirtualCamera* previous = active_.Get();
  if (live != previous) {
    if (!hasOutput_) {
      blendDuration_ = 0;  // the first camera is shown at once
    } else {
      // Starts as the default, which stays in force when Find matches no custom blend.
      BlendDefinition b = defaultBlend;
      if (previous)
        customBlends.Find(previous->gameObject()->Name(), live->gameObject()->Name(), b);
      else
        customBlends.Find(CameraBlendSettings::kAnyCamera, live->gameObject()->Name(), b);
      blend_ = b;
      blendFrom_ = output_;
      blendElapsed_ = 0;
      blendDuration_ = b.style == BlendStyle::Cut ? 0 : b.time;
    }
    active_ = live;
  }
  CameraState target = live->State();
  if (IsBlending()) {
    // With a linear 2 second blend, 0.5 seconds elapsed gives t = 0.25. IsBlending requires a
    // positive duration, so the division never meets zero.
    blendElapsed_ += deltaTime;
    output_ =
        CameraState::Lerp(blendFrom_, target, blend_.Evaluate(blendElapsed_ / blendDuration_));
  } else {
    output_ = target;
  }
  hasOutput_ = true;
  transform()->SetPositionAndRotation(output_.position, output_.rotation);
  if (Camera* camera = gameObject()->GetComponent<Camera>())
    camera->fieldOfView = output_.fieldOfView;
}

}  // namespace scrap
