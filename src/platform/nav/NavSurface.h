// A navigation surface: the walkable mesh built from the road geometry under an object, in
// tiles that obstacles can carve at run time.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Layers.h"
#include "platform/engine/MeshData.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace scrap {

struct NavSurfaceData;

/// Builds its walkable mesh on demand (BuildNavMesh), or once when first enabled if
/// buildOnEnable is set, from the road meshes (SplineMesh) under its object and from meshes
/// it is given. The mesh is built in world units; it then follows the object's position (the
/// level shift), not its rotation or scale. Agents on it walk in its own crowd; separate
/// surfaces are not linked.
class NavSurface : public Component {
 public:
  /// Which road meshes the build collects.
  enum class CollectObjects { Children, All, None };

  // Editor fields (the agent type the mesh is built for, and the build resolution).
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;  // degrees
  float cellSize = 0.25f;
  float cellHeight = 0.1f;
  int tileSize = 32;  // cells along a tile's side
  int maxObstacles = 128;
  int maxAgents = 128;
  CollectObjects collectObjects = CollectObjects::Children;
  LayerMask layerMask = LayerMask::Everything();  // which objects' road meshes count
  bool buildOnEnable = true;

  NavSurface();
  ~NavSurface() override;
  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnDisable() override;

  /// Adds a mesh to build from; transform places it in the world (null: already world space).
  void AddSourceMesh(const MeshData* mesh, const Transform* transform = nullptr);
  void ClearSourceMeshes();

  /// Rebuilds the walkable mesh from the geometry as it is now. Agents on the old mesh are
  /// placed again where they stand and keep their destinations; obstacles carve the new one.
  /// False when there was no walkable geometry.
  bool BuildNavMesh();
  bool HasNavMesh() const;
  /// Walkable polygons of the current mesh (0 when none is built).
  int PolygonCount() const;

  /// Implementation data (Detour objects); null until built.
  NavSurfaceData* Data() const { return data_.get(); }
  /// What to add to a position stored in the mesh to get today's world position.
  Vector3 WorldOffset() const;

 private:
  struct Source {
    Ref<MeshData> mesh;
    Ref<Transform> transform;
    bool world = false;
  };
  std::vector<Source> sources_;
  std::unique_ptr<NavSurfaceData> data_;
  bool registered_ = false;
};

}  // namespace scrap
