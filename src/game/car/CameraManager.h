// The two views of the game: the garage camera the player swings by swiping, and the game
// camera that follows the car and shakes on impacts.
#pragma once

#include "platform/Engine.h"
#include "platform/VirtualCamera.h"

namespace scrap {

/// One per scene; registers itself as MainManager's camManager at creation.
class CameraManager : public Component {
 public:
  Ref<VirtualCamera> gameCam;
  /// Its parent is the pivot the swipe turns about the vertical axis.
  Ref<VirtualCamera> buildCam;
  float rotationSpeed = 10.0f;
  float degreeMin = -30.0f;
  float degreeMax = 30.0f;
  Ref<NoisePerlin> noisePerlinModule;
  Ref<CameraBrain> brain;
  CameraBlendSettings playBlending;
  CameraBlendSettings finishBlending;
  float shakeTimer = 0.0f;
  float shakeTimerTotal = 0.0f;
  float startingIntensity = 0.0f;
  float RotY = 0.0f;
  float lastY = 0.0f;
  bool rotationActive = false;
  /// What the game camera follows when driving (the car's transform).
  Ref<Transform> followTarget;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void LateUpdate() override;

  void SwitchToGameCam();
  void SwitchToBuildCam(bool finish);
  /// The build camera's target jumped by offset: move with it instead of gliding.
  void WarpBuildCamera(const Vector3& offset);
  /// Hands over from the game camera to the build camera at once.
  void WarpGameCamera(const Vector3& offset);
  void ShakeCam(float intensity, float duration);

  void RotateAround();
  void RotateSmoothFinish();

 private:
  Transform* Pivot() const;
};

/// Any part of the game shakes the game camera through here.
class CameraShaker {
 public:
  static void Shake(float intensity, float duration);
};

}  // namespace scrap
