/*
 * Computes the pose a virtual camera asks for. UpdateState follows and aims, writes the result to
 * the transform and advances the noise clock; State returns that pose with noise added on a copy,
 * so shake never feeds back into the damping. The hasState_ flag tells whether there is an earlier
 * position to glide from.
 */
#include "platform/vcam/VirtualCamera.h"

#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/vcam/NoisePerlin.h"
#include "platform/vcam/VirtualCameraSystem.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(VirtualCamera);

namespace {
// Damping leaves 1% of the distance after `damping` seconds, framerate-independent.
constexpr float kLogNegligibleResidual = 4.60517019f;  // -ln(0.01)

// Returns the part of amount to cover in this step. With a dampTime of 1, a step of 0.5 covers
// 90%, and two such steps leave 1%, the same as one step of 1.
float Damp(float amount, float dampTime, float deltaTime) {
  if (dampTime <= 0 || deltaTime < 0) return amount;
  return amount * (1.0f - std::exp(-kLogNegligibleResidual * deltaTime / dampTime));
}
}  // namespace

void VirtualCamera::Load(ContentReader& r) {
  r.Read("priority", priority);
  r.Read("follow", follow);
  r.Read("lookAt", lookAt);
  r.Read("followOffset", followOffset);
  r.Read("damping", damping);
  r.Read("fieldOfView", fieldOfView);
}

void VirtualCamera::OnEnable() {
  VirtualCameraSystem& s = VirtualCameraSystem::Get();
  // A new stamp on each enable makes this camera win over others of equal priority.
  activationStamp_ = s.NextStamp();
  hasState_ = false;  // a camera coming back starts from where its target is now
  s.Add(this);
}

void VirtualCamera::OnDisable() {
  if (Scene* scene = Scene::Current()) {
    if (auto* s = scene->GetSubsystem<VirtualCameraSystem>()) s->Remove(this);
  }
}

void VirtualCamera::UpdateState(float deltaTime) {
  Transform* self = transform();
  if (Transform* target = follow.Get()) {
    Vector3 desired = target->Position() + followOffset;
    if (!hasState_ || deltaTime < 0) {
      state_.position = desired;
    } else {
      Vector3 d = desired - state_.position;
      state_.position += Vector3(Damp(d.x, damping.x, deltaTime), Damp(d.y, damping.y, deltaTime),
                                 Damp(d.z, damping.z, deltaTime));
    }
    self->SetPosition(state_.position);
  } else {
    // Without a follow target the transform is the source, so moving the object moves the camera.
    state_.position = self->Position();
  }
  if (Transform* aim = lookAt.Get()) {
    Vector3 dir = aim->Position() - state_.position;
    // A target within about 0.00001 units gives no usable direction, so the old rotation is kept.
    if (glm::dot(dir, dir) > 1e-10f) self->SetRotation(math::LookRotation(dir, math::Up));
  }
  state_.rotation = self->Rotation();
  state_.fieldOfView = fieldOfView;
  hasState_ = true;
  if (auto* noise = gameObject()->GetComponent<NoisePerlin>(); noise && noise->Enabled()) {
    // A negative step means snap, and must not run the noise backwards.
    noise->Advance(deltaTime < 0 ? 0 : deltaTime);
  }
}

CameraState VirtualCamera::State() const {
  CameraState s = state_;
  if (!hasState_) {
    s.position = transform()->Position();
    s.rotation = transform()->Rotation();
    s.fieldOfView = fieldOfView;
  }
  // Noise shakes the view without moving the camera's own transform.
  if (auto* noise = gameObject()->GetComponent<NoisePerlin>(); noise && noise->Enabled()) {
    // The offset is turned into the camera's own axes, using the rotation before noise is applied
    // to it below.
    s.position += s.rotation * noise->PositionOffset();
    s.rotation = glm::normalize(s.rotation * noise->RotationOffset());
  }
  return s;
}

// Shifting by the same delta keeps the lag: a camera 2 units behind its target is still 2 units
// behind after a jump of 100.
void VirtualCamera::OnTargetObjectWarped(const Transform* target, const Vector3& delta) {
  if (follow.Get() == target && hasState_) {
    state_.position += delta;
    transform()->SetPosition(state_.position);
  }
}

void VirtualCamera::OnTransitionFromCamera(const VirtualCamera* from, const Vector3& worldUp,
                                           float deltaTime) {
  if (from) {
    CameraState s = from->State();
    state_.position = s.position;
    // Keep the incoming camera's roll relative to the given world up.
    Vector3 fwd = s.rotation * math::Forward;
    state_.rotation = math::LookRotation(fwd, worldUp);
    // The transform is written too, because UpdateState reads position or rotation back from it
    // when there is no follow or look-at target. Setting hasState_ makes that update damp from the
    // copied pose instead of snapping.
    transform()->SetPositionAndRotation(state_.position, state_.rotation);
    hasState_ = true;
  }
  UpdateState(deltaTime);
}

}  // namespace scrap
