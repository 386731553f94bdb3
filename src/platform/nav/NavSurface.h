// A navigation surface: the walkable mesh built from the road geometry under an object, in
// tiles that obstacles can carve at run time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Layers.h"
#include "platform/engine/MeshData.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace scrap {

class NavAgent;
struct NavSurfaceData;
struct NavBuildJob;

/// Builds its walkable mesh on demand, at once (BuildNavMesh) or a few tiles per frame
/// (RequestBuild, paced by NavWorld::buildTilesPerFrame), or once when first enabled if
/// buildOnEnable is set, from the collision meshes of the roads (SplineMesh) under its object
/// and from meshes it is given. The mesh is built in world units; it then follows the object's
/// position (the level shift), not its rotation or scale. Agents on it walk in its own crowd;
/// separate surfaces are not linked.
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
  int tileSize = 32;  // cells along a tile's side at most (no more than the geometry spans)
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

  /// Rebuilds the walkable mesh from the geometry as it is now, all within this call (a build
  /// requested before is dropped). Agents on the old mesh are placed again where they stand and
  /// keep their destinations; obstacles carve the new one. False when there was no walkable
  /// geometry.
  bool BuildNavMesh();
  /// Starts the same rebuild from the geometry as it is now, and lets NavWorld build it a few
  /// tiles per frame while the surface is enabled; a build already running is dropped and
  /// starts over. Without a complete mesh the tiles are walkable as they arrive (agents join
  /// them, obstacles carve when the last one is in); a complete mesh stays in use until the new
  /// one is complete, then agents move over as with BuildNavMesh.
  void RequestBuild();
  /// True from a request until its last tile is built.
  bool IsBuilding() const { return job_ != nullptr; }
  /// True when a mesh is in use and no build is running: every tile has arrived.
  bool IsComplete() const { return !job_ && HasNavMesh(); }
  /// Tiles of the running build done, and in all (both 0 when none is running).
  int TilesBuilt() const;
  int TilesToBuild() const;
  /// True while the mesh in use has walkable polygons (during a first build, once some
  /// tile has arrived).
  bool HasNavMesh() const;
  /// Walkable polygons of the mesh in use (0 when none is built).
  int PolygonCount() const;

  /// Implementation data (Detour objects); null until built.
  NavSurfaceData* Data() const { return data_.get(); }
  /// What to add to a position stored in the mesh to get today's world position.
  Vector3 WorldOffset() const;

  /// Called by NavWorld: builds up to maxTiles tiles of the running build (finishing it after
  /// its last); returns how many it built, at least 1 while a build was running.
  int StepBuild(int maxTiles);
  /// Order of requests: NavWorld serves the oldest running build first.
  uint64_t BuildSerial() const;

 private:
  struct Source {
    Ref<MeshData> mesh;
    Ref<Transform> transform;
    bool world = false;
  };
  /// Collects the geometry and sets up an empty mesh to fill; false (and no job) when
  /// there is nothing to build.
  bool StartBuild();
  void FinishBuild();
  /// Takes the agents off this surface and drops its mesh; returns them.
  std::vector<NavAgent*> DropMesh();

  std::vector<Source> sources_;
  std::unique_ptr<NavSurfaceData> data_;
  std::unique_ptr<NavBuildJob> job_;
  bool complete_ = false;  // data_ holds a finished build
  bool registered_ = false;
};

}  // namespace scrap
