/*
 * Registers the obstacle with the scene's NavWorld while it is enabled, and works out its world
 * bounds from the shape fields and the transform.
 */
#include "platform/nav/NavObstacle.h"

#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/nav/NavWorld.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(NavObstacle);

NavObstacle::~NavObstacle() = default;

void NavObstacle::Load(ContentReader& reader) {
  reader.ReadEnum("shape", shape, {"Box", "Cylinder"});
  reader.Read("center", center);
  if (reader.Read("size", size) && (size.x < 0 || size.y < 0 || size.z < 0)) {
    reader.Fail("size must not be negative");
  }
  if (reader.Read("radius", radius) && radius < 0) reader.Fail("radius must not be negative");
  reader.Read("moveThreshold", moveThreshold);
}

void NavObstacle::OnEnable() {
  registered_ = true;
  NavWorld::Get(*gameObject()->GetScene()).AddObstacle(this);
}

void NavObstacle::OnDisable() {
  // Leaves the world once per OnEnable, so a repeated call does nothing.
  if (!registered_) return;
  registered_ = false;
  if (NavWorld* w = gameObject()->GetScene()->GetSubsystem<NavWorld>()) w->RemoveObstacle(this);
}

void NavObstacle::WorldBounds(Vector3& min, Vector3& max) const {
  const Transform* t = transform();
  Vector3 c = t->TransformPoint(center);
  // Mirrored objects have negative scales, which would swap min and max below.
  Vector3 s = glm::abs(t->LossyScale());
  if (shape == Shape::Cylinder) {
    // The wider horizontal scale counts: radius 0.5 under scale (2, 1, 3) gives 1.5. Rotation does
    // not affect these extents, as the cylinder is taken as upright.
    float r = radius * std::max(s.x, s.z);
    Vector3 h(r, size.y * s.y * 0.5f, r);
    min = c - h;
    max = c + h;
    return;
  }
  // The box's corners, turned with the object.
  Vector3 half = size * 0.5f;
  // Starts inside out so that the first corner replaces both ends. Bits 0, 1 and 2 of i choose the
  // signs of x, y and z: i = 5 is +x, -y, +z.
  min = Vector3(1e30f);
  max = Vector3(-1e30f);
  for (int i = 0; i < 8; ++i) {
    Vector3 corner(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    Vector3 w = t->TransformPoint(center + corner);
    min = glm::min(min, w);
    max = glm::max(max, w);
  }
}

}  // namespace scrap
