/*
 * Switches between a build camera and a game camera by activating one and deactivating the other.
 * While the build camera is active, LateUpdate turns sideways finger movement into yaw on that
 * camera's parent, the pivot, and lets it glide on after release. RotY holds the yaw that
 * dragging, gliding and the reset all work from. Shakes fade out in LateUpdate too, but need the
 * noise component that SwitchToGameCam looks up.
 */
#include "game/car/CameraManager.h"

#include "game/core/MainManager.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(CameraManager);

namespace {
constexpr float kSwipeScale = -0.1f;  // pixels of finger movement to a yaw step
constexpr float kDegreesPerRadian = 0.017453292f;
constexpr float kGlideFactor = 50.0f;  // how far a release glides on
constexpr float kGlideTime = 1.0f;
constexpr float kResetTime = 1.0f;
constexpr float kHandOverStep = 0.3f;
}  // namespace

void CameraManager::Load(ContentReader& r) {
  r.Require("gameCam", gameCam);
  r.Require("buildCam", buildCam);
  r.Read("rotationSpeed", rotationSpeed);
  r.Read("degreeMin", degreeMin);
  r.Read("degreeMax", degreeMax);
  r.Require("brain", brain);
  r.Read("playBlending", playBlending);
  r.Read("finishBlending", finishBlending);
  r.Require("followTarget", followTarget);
}

void CameraManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->camManager = this;
}

// Null when there is no build camera or it has no parent, so callers have to check.
Transform* CameraManager::Pivot() const {
  VirtualCamera* cam = buildCam.Get();
  return cam ? cam->transform()->Parent() : nullptr;
}

void CameraManager::LateUpdate() {
  VirtualCamera* build = buildCam.Get();
  if (build && build->gameObject()->ActiveInHierarchy()) {
    // A press that begins over the UI never starts a rotation, even if the finger then slides off
    // it.
    if (Input::GetMouseButtonDown(0) && !EventSystem::PointerOverUI()) rotationActive = true;
    if (Input::GetMouseButton(0) && rotationActive) RotateAround();
    if (Input::GetMouseButtonUp(0) && rotationActive) {
      // A finger that stops before lifting leaves a last step of 0, and the pivot stays where it
      // is.
      if (lastY != 0.0f) RotateSmoothFinish();
      rotationActive = false;
    }
  }
  if (shakeTimer > 0.0f) {
    shakeTimer -= Time::DeltaTime();
    // Runs from 0 to 1 over the shake, so the gain falls evenly: intensity 2 with half the time
    // left gives 1. The clamp covers the last frame, where the timer drops below zero, and makes
    // the gain end at exactly 0.
    const float t = math::Clamp01(1.0f - shakeTimer / shakeTimerTotal);
    if (NoisePerlin* noise = noisePerlinModule.Get())
      noise->amplitudeGain = startingIntensity * (1.0f - t);
  }
}

void CameraManager::RotateAround() {
  Transform* pivot = Pivot();
  if (!pivot) return;
  // During a glide RotY already holds the end angle. The glide is stopped and RotY is read back
  // from the pivot, otherwise the view would jump to that end when touched.
  if (Tweens::IsTweening(pivot)) {
    Tweens::Kill(pivot, false);
    float y = pivot->EulerAngles().y;
    // Makes the angle signed, so 350 becomes -10 and can be compared with a negative limit.
    if (y > 180.0f) y -= 360.0f;
    RotY = math::Clamp(y, degreeMin, degreeMax);
  }
  lastY = Input::TouchCount() > 0 ? Input::GetTouch(0).deltaPosition.x * kSwipeScale : 0.0f;
  RotY = math::Clamp(RotY + lastY * rotationSpeed * kDegreesPerRadian, degreeMin, degreeMax);
  pivot->SetRotation(math::Euler(0, RotY, 0));
}

void CameraManager::RotateSmoothFinish() {
  Transform* pivot = Pivot();
  if (!pivot) return;
  // A last step of -1 moves the target by -50 degrees, and the clamp keeps the glide within the
  // limits.
  RotY = math::Clamp(RotY + lastY * kGlideFactor, degreeMin, degreeMax);
  Tweens::Rotate(pivot, Vector3(0, RotY, 0), kGlideTime).SetEase(Ease::OutCubic);
}

void CameraManager::SwitchToGameCam() {
  VirtualCamera* game = gameCam.Get();
  if (!game) return;
  if (Transform* target = followTarget.Get()) game->follow = target;
  game->gameObject()->SetActive(true);
  if (VirtualCamera* build = buildCam.Get()) build->gameObject()->SetActive(false);
  if (Transform* pivot = Pivot()) {
    // Stops a glide still in progress, so it doesn't compete with the turn back to zero.
    if (Tweens::IsTweening(pivot)) Tweens::Kill(pivot, false);
    RotY = 0.0f;
    Tweens::Rotate(pivot, Vector3(0), kResetTime);
  }
  if (!noisePerlinModule) noisePerlinModule = game->gameObject()->GetComponent<NoisePerlin>();
}

void CameraManager::SwitchToBuildCam(bool finish) {
  // The blends are set before the cameras change over, so that they are in place for this switch.
  if (CameraBrain* b = brain.Get()) b->customBlends = finish ? finishBlending : playBlending;
  if (VirtualCamera* build = buildCam.Get()) build->gameObject()->SetActive(true);
  if (VirtualCamera* game = gameCam.Get()) game->gameObject()->SetActive(false);
}

void CameraManager::WarpBuildCamera(const Vector3& offset) {
  if (VirtualCamera* build = buildCam.Get())
    build->OnTargetObjectWarped(build->follow.Get(), offset);
}

void CameraManager::WarpGameCamera(const Vector3&) {
  if (VirtualCamera* build = buildCam.Get()) {
    // Done before the switch below deactivates the game camera.
    build->OnTransitionFromCamera(gameCam.Get(), math::Up, kHandOverStep);
  }
  SwitchToBuildCam(false);
}

// A new shake replaces one still running instead of adding to it, as the intensity and both times
// are overwritten.
void CameraManager::ShakeCam(float intensity, float duration) {
  NoisePerlin* noise = noisePerlinModule.Get();
  if (!noise) return;  // no level has started yet
  noise->amplitudeGain = intensity;
  shakeTimerTotal = duration;
  startingIntensity = intensity;
  shakeTimer = duration;
}

void CameraShaker::Shake(float intensity, float duration) {
  if (CameraManager* cams = MainManager::Find(&MainManager::camManager))
    cams->ShakeCam(intensity, duration);
}

}  // namespace scrap
