// Keeps the enabled virtual cameras and brains of a scene and updates them in the camera phase.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Subsystem.h"

namespace scrap {

class CameraBrain;
class VirtualCamera;

/// Scene service behind the virtual cameras; added on first use.
class VirtualCameraSystem : public Subsystem {
 public:
  /// The current scene's system, created if missing.
  static VirtualCameraSystem& Get();

  void OnCameras(float deltaTime) override;

  void Add(VirtualCamera* c);
  void Remove(VirtualCamera* c);
  void Add(CameraBrain* b);
  void Remove(CameraBrain* b);
  /// The enabled camera with the highest priority (latest activation breaks ties), or null.
  VirtualCamera* Pick() const;
  const std::vector<VirtualCamera*>& Cameras() const { return cameras_; }
  /// Source of activation stamps, increasing.
  uint64_t NextStamp() { return ++stamp_; }

 private:
  std::vector<VirtualCamera*> cameras_;
  std::vector<CameraBrain*> brains_;
  uint64_t stamp_ = 0;
};

}  // namespace scrap
