/*
 * Holds plain pointers to the cameras and brains that add themselves when enabled and remove
 * themselves when disabled. Each camera phase refreshes the cameras' poses, then lets the brains
 * choose among them through Pick.
 */
#include "platform/vcam/VirtualCameraSystem.h"

#include <algorithm>

#include "platform/engine/Scene.h"
#include "platform/vcam/CameraBrain.h"
#include "platform/vcam/VirtualCamera.h"

namespace scrap {

VirtualCameraSystem& VirtualCameraSystem::Get() {
  Scene* scene = Scene::Current();
  VirtualCameraSystem* s = scene->GetSubsystem<VirtualCameraSystem>();
  return s ? *s : *scene->AddSubsystem<VirtualCameraSystem>();
}

void VirtualCameraSystem::OnCameras(float deltaTime) {
  // Cameras go first, so that the brains below read poses from this frame and not the last.
  for (VirtualCamera* c : cameras_) c->UpdateState(deltaTime);
  for (size_t i = 0; i < brains_.size(); ++i) brains_[i]->ManualUpdate(deltaTime);
}

void VirtualCameraSystem::Add(VirtualCamera* c) {
  // Adding the same camera twice has no effect, so it is updated once per frame.
  if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void VirtualCameraSystem::Remove(VirtualCamera* c) {
  cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end());
}
void VirtualCameraSystem::Add(CameraBrain* b) {
  if (std::find(brains_.begin(), brains_.end(), b) == brains_.end()) brains_.push_back(b);
}
void VirtualCameraSystem::Remove(CameraBrain* b) {
  brains_.erase(std::remove(brains_.begin(), brains_.end(), b), brains_.end());
}

VirtualCamera* VirtualCameraSystem::Pick() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : cameras_) {
    // With priorities 10 and 10 and stamps 3 and 5, the camera stamped 5 wins; a priority of 11
    // beats both whatever its stamp.
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->ActivationStamp() > best->ActivationStamp())) {
      best = c;
    }
  }
  return best;
}

}  // namespace scrap
