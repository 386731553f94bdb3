/*
 * Builds view and projection matrices from a transform and lens settings, and uses them to convert
 * between world, viewport and pixel positions and to test boxes for visibility. Nothing is cached:
 * the matrices are worked out anew on each call, so a moved transform or changed field counts at
 * once. Cameras and lights are listed in their scene's RenderWorld while enabled, and the static
 * lookups choose from the current world's lists.
 */
#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/render/RenderWorld.h"

namespace scrap {

void Camera::Load(ContentReader& reader) {
  reader.Read("fieldOfView", fieldOfView);
  reader.Read("nearClipPlane", nearClipPlane);
  reader.Read("farClipPlane", farClipPlane);
  reader.Read("depth", depth);
  reader.Read("backgroundColor", backgroundColor);
  reader.Read("cullingMask", cullingMask);
}

void Camera::OnEnable() {
  RenderWorld::AddTo(RenderWorld::Of(gameObject()->GetScene())->cameras, this);
}
void Camera::OnDisable() {
  // Looked up without assuming it exists: with no RenderWorld in the scene there is no list to
  // leave.
  if (auto* w = gameObject()->GetScene()->GetSubsystem<RenderWorld>())
    RenderWorld::RemoveFrom(w->cameras, this);
}

Camera* Camera::Main() {
  RenderWorld* w = RenderWorld::Current();
  if (!w) return nullptr;
  for (Camera* c : w->cameras) {
    if (c->gameObject()->CompareTag("MainCamera")) return c;
  }
  return w->cameras.empty() ? nullptr : w->cameras.front();
}

int Camera::PixelWidth() const {
  return targetWidth_ > 0 ? targetWidth_ : Screen::Width();
}
int Camera::PixelHeight() const {
  return targetHeight_ > 0 ? targetHeight_ : Screen::Height();
}
float Camera::Aspect() const {
  // The floor of 1 avoids a division by zero when the height is 0.
  return static_cast<float>(PixelWidth()) / static_cast<float>(std::max(1, PixelHeight()));
}

Matrix4 Camera::ViewMatrix() const {
  // The camera looks along its +z; GL eye space looks along −z, hence the flip.
  Matrix4 world =
      glm::translate(Matrix4(1), transform()->Position()) * glm::mat4_cast(transform()->Rotation());
  // The flip comes after the inverse, so it acts in camera space: a point 5 units ahead goes from
  // z = 5 to z = -5. Only position and rotation enter the matrix, so the transform's scale does
  // not affect the view.
  return glm::scale(Matrix4(1), Vector3(1, 1, -1)) * glm::inverse(world);
}

Matrix4 Camera::ProjectionMatrix() const {
  return glm::perspective(fieldOfView * math::kDeg2Rad, Aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector4 clip = ViewProjectionMatrix() * Vector4(world, 1);
  // For this projection w is the distance along the view axis. Points behind the camera keep their
  // negative w, which mirrors x and y, so callers must check that z is positive before using them.
  float w = std::abs(clip.w) < 1e-7f ? 1e-7f : clip.w;
  Vector3 ndc = Vector3(clip) / w;
  float z = glm::dot(world - transform()->Position(), transform()->Forward());
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  Vector3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(PixelWidth()), v.y * static_cast<float>(PixelHeight()), v.z};
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
  Matrix4 inv = glm::inverse(ViewProjectionMatrix());
  float x = screen.x / static_cast<float>(PixelWidth()) * 2.0f - 1.0f;
  float y = screen.y / static_cast<float>(PixelHeight()) * 2.0f - 1.0f;
  // Unprojects the pixel on the near and far planes, so the ray starts on the near plane and not
  // at the camera. On a 1920 pixel wide screen, x = 1440 becomes 0.5 in clip units.
  Vector4 n = inv * Vector4(x, y, -1, 1);
  Vector4 f = inv * Vector4(x, y, 1, 1);
  Vector3 nearPoint = Vector3(n) / n.w, farPoint = Vector3(f) / f.w;
  return {nearPoint, math::SafeNormalize(farPoint - nearPoint)};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  Ray ray = ScreenPointToRay({screen.x, screen.y});
  Vector3 forward = transform()->Forward();
  float along = glm::dot(ray.direction, forward);
  Vector3 origin = transform()->Position();
  // screen.z is depth along the view axis, so it is divided by the cosine of the ray's angle to
  // that axis. For a ray 60 degrees off, the cosine is 0.5 and a depth of 10 means 20 units along
  // the ray, counted from the camera position.
  return origin + ray.direction * (screen.z / (along > 1e-6f ? along : 1e-6f));
}

bool Camera::SeesBox(const Vector3& min, const Vector3& max) const {
  return BoxInClip(ViewProjectionMatrix(), min, max);
}

bool Camera::BoxInClip(const Matrix4& vp, const Vector3& min, const Vector3& max) {
  // Outside when all eight corners lie beyond one clip plane.
  int outside[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: i = 5 takes max.x, min.y and max.z.
    Vector3 p((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    Vector4 c = vp * Vector4(p, 1);
    // Comparing against w instead of dividing by it keeps the test valid for corners behind the
    // camera.
    if (c.x < -c.w) ++outside[0];
    if (c.x > c.w) ++outside[1];
    if (c.y < -c.w) ++outside[2];
    if (c.y > c.w) ++outside[3];
    if (c.z < -c.w) ++outside[4];
    if (c.z > c.w) ++outside[5];
  }
  for (int n : outside) {
    // One plane must exclude all eight corners. A box with four corners beyond the left plane and
    // the other four beyond the top one is kept, so some unseen boxes pass, but a visible one is
    // not rejected.
    if (n == 8) return false;
  }
  return true;
}

void Light::Load(ContentReader& reader) {
  reader.Read("color", color);
  reader.Read("intensity", intensity);
}
void Light::OnEnable() {
  RenderWorld::AddTo(RenderWorld::Of(gameObject()->GetScene())->lights, this);
}
void Light::OnDisable() {
  if (auto* w = gameObject()->GetScene()->GetSubsystem<RenderWorld>())
    RenderWorld::RemoveFrom(w->lights, this);
}
Vector3 Light::Direction() const {
  return transform()->Forward();
}
Light* Light::Main() {
  RenderWorld* w = RenderWorld::Current();
  // Takes the back of the list, whereas the fallback in Camera::Main takes the front.
  return w && !w->lights.empty() ? w->lights.back() : nullptr;
}

SCRAP_REGISTER_COMPONENT(Camera);
SCRAP_REGISTER_COMPONENT(Light);

}  // namespace scrap
