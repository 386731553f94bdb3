// The road mesh: cross-section profiles extruded along a track spline in channels, each
// repeated a number of times along its stretch, into a MeshData for the renderer, the mesh
// collider and the navigation builder.
#pragma once

#include <memory>

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MeshData.h"
#include "platform/engine/Object.h"
#include "platform/spline/SplineComputer.h"

namespace scrap {

/// Builds a triangle mesh along a spline, in this object's local space. Rebuilt at the end of
/// the frame's late callbacks when the spline's points, the channels or the two objects'
/// relative pose changed, or at once with RebuildImmediate.
class SplineMesh : public Component {
 public:
  /// One extruded strip. The profile is a polyline across the road (x to the right, y up, in
  /// world units times the spline's size there), swept from clipFrom to clipTo; it is repeated
  /// count times along that stretch, each copy of equal length, with subdivisions rings per
  /// copy. Texture v runs 0..1 over every copy; u runs 0..1 across the profile.
  struct Channel {
    std::string name;
    int count = 1;  // the repeat count
    int subdivisions = 1;
    double clipFrom = 0.0;
    double clipTo = 1.0;
    std::vector<Vector2> profile{{-4.0f, 0.0f}, {4.0f, 0.0f}};
    Vector2 offset{0};  // moves the profile right / up
    Vector2 scale{1};
    Vector2 uvScale{1};
    Color color = Color::White();  // multiplied with the spline's point colours
    /// Part of the collision mesh (what the road's collider and navigation use); a skirt
    /// nothing stands on can leave it out, so the collider and the navigation build skip it.
    bool collide = true;
    bool operator==(const Channel&) const = default;
  };

  // Editor fields.
  /// The spline followed; when unset, the one on this object or its nearest ancestor.
  Ref<SplineComputer> spline;
  std::vector<Channel> channels{Channel{}};
  /// Layer the road's collider and this object belong to; applied at creation when the layer
  /// table names it.
  std::string layerName = "Road";
  /// Rebuild by itself when the spline changes.
  bool autoUpdate = true;
  /// How far (world units) the navigation's copy of the colliding channels may stray from them:
  /// rings that lie within this of the straight line between their neighbours are left out of
  /// it, so the navigation rasterises fewer, longer triangles. 0: the collision mesh itself.
  float navigationTolerance = 0.0f;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void LateUpdate() override;

  int ChannelCount() const { return static_cast<int>(channels.size()); }
  Channel& GetChannel(int index) { return channels.at(static_cast<size_t>(index)); }
  Channel& AddChannel(std::string name);

  /// Rebuilds the mesh now from the spline as it is.
  void RebuildImmediate();
  /// Asks for a rebuild at the end of this frame's late callbacks.
  void Rebuild() { dirty_ = true; }
  /// Rebuilds now if anything changed since the last build (what consumers call before use).
  void EnsureBuilt();

  /// The road geometry, in this object's local space.
  const MeshData& Mesh() const { return *mesh_; }
  MeshData& Mesh() { return *mesh_; }
  /// The same mesh, shareable with a renderer.
  const std::shared_ptr<MeshData>& SharedMesh() const { return mesh_; }
  /// The channels that collide (positions and triangles only), in this object's local space;
  /// the render mesh itself while every channel collides. The collider is handed this one.
  const MeshData& CollisionMesh() const { return collisionMesh_ ? *collisionMesh_ : *mesh_; }
  /// What the navigation builds from: the collision mesh with the rings that navigationTolerance
  /// lets go left out (the collision mesh itself while it is 0).
  const MeshData& NavigationMesh() const {
    return navigationMesh_ ? *navigationMesh_ : CollisionMesh();
  }
  /// The spline in use (the field, or the one found on this object or above), or null.
  SplineComputer* GetSpline() const;

 private:
  bool Stale() const;
  /// Hands the mesh to a MeshRenderer and a MeshCollider on this object, if there are any.
  void ShareWithConsumers();
  void BuildChannel(const SplineComputer& s, const Channel& c, const Matrix4& toLocal);
  void BuildCollisionMesh(const std::vector<size_t>& firstVertex,
                          const std::vector<size_t>& firstIndex);
  void BuildNavigationMesh(const std::vector<size_t>& firstVertex);

  std::shared_ptr<MeshData> mesh_ = std::make_shared<MeshData>();
  std::unique_ptr<MeshData> collisionMesh_;  // only while some channel does not collide
  std::unique_ptr<MeshData> navigationMesh_;  // only while navigationTolerance is above 0
  // The rings of the last channel built: a channel over the same stretch with as many rings
  // (a road and its skirt) reuses them instead of walking the spline again.
  std::vector<SplineSample> rings_;
  double ringsFrom_ = -1, ringsTo_ = -1;
  bool dirty_ = true;
  uint32_t builtVersion_ = 0;
  Matrix4 builtRelative_{0};
  const SplineComputer* builtSpline_ = nullptr;
  std::vector<Channel> builtChannels_;  // edits of the channels also make the mesh stale
  float builtTolerance_ = 0.0f;
};

/// Channels in content files: {"name", "count", "subdivisions", "clipFrom", "clipTo",
/// "profile": [[x, y], ...], "offset", "scale", "uvScale", "color", "collide"}, every field
/// optional.
template <>
struct ContentValue<SplineMesh::Channel> {
  static void Parse(ContentReader& r, const nlohmann::json& v, SplineMesh::Channel& out);
};

}  // namespace scrap
