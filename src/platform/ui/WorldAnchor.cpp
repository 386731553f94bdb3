/*
 * Projects a world point through the main camera in each late update and moves the UI object's
 * transform to that pixel. Place also records the outcome for OnScreen.
 */
#include "platform/ui/WorldAnchor.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(WorldAnchor);

namespace {
// Far enough outside any window that nothing of the object shows.
constexpr float kOffScreen = -100000.0f;
}  // namespace

void WorldAnchor::Load(ContentReader& r) {
  r.Read("target", target);
  r.Read("worldOffset", worldOffset);
}

void WorldAnchor::LateUpdate() {
  Place();
}

bool WorldAnchor::ToScreen(const Vector3& world, Vector2& out) {
  const Camera* cam = Camera::Main();
  if (!cam) return false;
  const Vector3 p = cam->WorldToScreenPoint(world);
  // Rejects points level with the camera as well as those behind it, leaving out unwritten.
  if (p.z <= 0) return false;
  out = Vector2(p.x, p.y);
  return true;
}

bool WorldAnchor::Place() {
  Vector2 screen(0.0f);
  // The && keeps a null target from being dereferenced.
  onScreen_ = target && ToScreen(target->Position() + worldOffset, screen);
  transform()->SetPosition(onScreen_ ? Vector3(screen, 0) : Vector3(kOffScreen, kOffScreen, 0));
  return onScreen_;
}

}  // namespace scrap
