// What draws something: the renderer base with its materials and visibility, and the mesh,
// line and trail renderers.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/MeshData.h"
#include "platform/render/Material.h"

namespace scrap {

/// Base of everything drawn with a material. Visibility is worked out in the camera phase
/// against every enabled camera, with or without a GPU renderer.
class Renderer : public Component {
 public:
  /// The shared materials; index 0 is the one drawn (further entries are kept for scripts).
  std::vector<std::shared_ptr<Material>> sharedMaterials;

  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnDisable() override;

  const std::shared_ptr<Material>& SharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> material, int index = 0);
  /// This renderer's own copy of a material, made from the shared one on first use, so
  /// changing it leaves other renderers alone.
  Material* GetMaterial(int index = 0);

  /// Seen by some enabled camera in the last camera phase. Without a window nothing is drawn
  /// and the camera phase skips the pass: the answer is worked out now instead.
  bool IsVisible() const;
  /// Axis-aligned world bounds; false when there is nothing to draw.
  virtual bool WorldBounds(Vector3& min, Vector3& max) const = 0;

  /// Set by the render world in the camera phase.
  void SetVisible(bool visible) { visible_ = visible; }
  /// What the last camera phase found, for the drawing that follows it.
  bool VisibleInLastPass() const { return visible_; }

 private:
  std::vector<bool> ownCopy_;
  bool visible_ = false;
};

/// Draws a mesh with its transform. Identical mesh + material pairs are drawn instanced.
class MeshRenderer : public Renderer {
 public:
  std::shared_ptr<MeshData> mesh;

  void Load(ContentReader& reader) override;
  bool WorldBounds(Vector3& min, Vector3& max) const override;

 private:
  mutable Vector3 localMin_{0}, localMax_{0};
  mutable uint32_t boundsVersion_ = 0;
  mutable const MeshData* boundsMesh_ = nullptr;
};

/// Shared width and colour settings of line and trail ribbons.
struct RibbonStyle {
  float startWidth = 1.0f;
  float endWidth = 1.0f;
  float widthMultiplier = 1.0f;
  Color startColor = Color::White();
  Color endColor = Color::White();
  void Load(ContentReader& reader);
};

/// A camera-facing ribbon through a list of points.
class LineRenderer : public Renderer {
 public:
  RibbonStyle style;
  /// Points are world positions when true, otherwise in this object's local space.
  bool useWorldSpace = true;

  void Load(ContentReader& reader) override;
  bool WorldBounds(Vector3& min, Vector3& max) const override;

  int PositionCount() const { return static_cast<int>(positions_.size()); }
  /// Grows with copies of the origin or drops points from the end.
  void SetPositionCount(int count);
  void SetPosition(int index, const Vector3& p);
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& points) { positions_ = points; }
  const std::vector<Vector3>& Positions() const { return positions_; }
  /// The points in world space (appended to out).
  void WorldPositions(std::vector<Vector3>& out) const;

 private:
  std::vector<Vector3> positions_;
};

/// A ribbon following the object's path: a point is added whenever the object has moved
/// minVertexDistance, and points older than time seconds of game time fall away.
class TrailRenderer : public Renderer {
 public:
  RibbonStyle style;
  float time = 5.0f;
  float minVertexDistance = 0.1f;
  bool emitting = true;

  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnDisable() override;
  bool WorldBounds(Vector3& min, Vector3& max) const override;

  /// Removes every point of the history.
  void Clear();
  /// Points of the history, oldest first, then the object's current position.
  int PositionCount() const;
  Vector3 GetPosition(int index) const;
  /// Ages of the points in seconds, matching GetPosition (the head is 0).
  float GetAge(int index) const;

  /// Records the current position and drops expired points (the render world calls this
  /// once a frame, after the late per-frame callbacks).
  void Sample(double now);

 private:
  struct Point {
    Vector3 position;
    double time;
  };
  std::vector<Point> points_;  // oldest first
  double now_ = 0;
};

}  // namespace scrap
