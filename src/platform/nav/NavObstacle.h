// A navigation obstacle: a box or an upright cylinder that carves a hole in the navigation
// surfaces under it, so agents walk around it.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"

namespace scrap {

/// Carves while enabled and its object is active; re-carves when moved by more than
/// moveThreshold or when its shape fields change. Holes grow by each surface's agent radius, so
/// agents keep clear of it.
class NavObstacle : public Component {
 public:
  enum class Shape { Box, Cylinder };

  // Editor fields, in the object's local space (scaled by its transform).
  Shape shape = Shape::Box;
  Vector3 center{0};
  Vector3 size{1};  // box extents; a cylinder uses radius and size.y as its height
  float radius = 0.5f;
  float moveThreshold = 0.1f;

  ~NavObstacle() override;
  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnDisable() override;

  /// World bounds of the obstacle (axis-aligned).
  void WorldBounds(Vector3& min, Vector3& max) const;

 private:
  friend class NavWorld;
  Vector3 carvedAt_{0};
  Quaternion carvedRotation_{1, 0, 0, 0};
  Vector3 carvedScale_{1};
  Shape carvedShape_ = Shape::Box;
  Vector3 carvedCenter_{0}, carvedSize_{1};
  float carvedRadius_ = 0.5f;
  bool carved_ = false;
  bool registered_ = false;
};

}  // namespace scrap
