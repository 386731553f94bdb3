// The Detour objects behind one navigation surface (kept out of the public headers).
#pragma once

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/nav/NavScratchAlloc.h"

namespace scrap {

class NavObstacle;

/// Tiles are stored as they are: they are small and rebuilt in memory, never saved.
struct NavRawCompressor : dtTileCacheCompressor {
  int maxCompressedSize(const int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                    const int maxCompressedSize, int* compressedSize) override;
  dtStatus decompress(const unsigned char* compressed, const int compressedSize,
                      unsigned char* buffer, const int maxBufferSize, int* bufferSize) override;
};

/// Every walkable polygon gets flag 1, which the default query filter accepts.
struct NavMeshProcess : dtTileCacheMeshProcess {
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
               unsigned short* polyFlags) override;
};

struct NavSurfaceData {
  struct Carve {
    NavObstacle* obstacle;
    dtObstacleRef ref;
  };
  NavSurfaceData() = default;
  NavSurfaceData(const NavSurfaceData&) = delete;
  NavSurfaceData& operator=(const NavSurfaceData&) = delete;
  ~NavSurfaceData();

  NavScratchAlloc alloc;
  NavRawCompressor compressor;
  NavMeshProcess process;
  dtNavMesh* navMesh = nullptr;
  dtTileCache* tileCache = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  Vector3 origin{0};     // the surface's world position when it was built
  Vector3 boundsMin{0};  // world bounds of the mesh at build time
  Vector3 boundsMax{0};
  float agentRadius = 0.5f;
  float agentClimb = 0.4f;
  float cellHeight = 0.1f;
  Vector3 carveOffset{0};  // the surface offset the carves were made with
  std::vector<Carve> carves;
  int polygons = 0;

  // The walkable triangles the mesh was built from, by grid cell. Detour's polygons keep
  // only their corners' heights, which cut through the road's hills; agents stand on these.
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<int> cellStart;  // cell c's triangles: cellTris[cellStart[c] .. cellStart[c + 1])
  std::vector<int> cellTris;
  Vector3 gridMin{0};
  float gridCell = 2.0f;
  int gridWidth = 0, gridHeight = 0;
  /// Height of the walkable geometry at (x, z) nearest to nearY (mesh space); nearY when none
  /// lies within reach.
  float SurfaceHeight(float x, float z, float nearY) const;
  void IndexGeometry(const std::vector<float>& v, const std::vector<int>& t, float maxSlope);
};

/// A rebuild in progress: the geometry as it was at the request, the triangles of each tile,
/// and the mesh the tiles go into (the surface's own while it has no complete one, else a
/// pending one swapped in at the end).
struct NavBuildJob {
  std::vector<float> verts;  // world space at the request
  std::vector<int> tris;
  rcConfig cfg{};
  int tilesX = 0, tilesZ = 0;
  float tileWidth = 0, tileDepth = 0;  // world size of a tile along x and z
  float border = 0;
  std::vector<std::vector<int>> tileTris;  // triangles touching each tile (with its border)
  std::vector<int> order;                  // tiles with triangles, in build order
  size_t next = 0;
  std::unique_ptr<NavSurfaceData> pending;
  NavSurfaceData* target = nullptr;
  uint64_t serial = 0;
  // Scratch reused from tile to tile.
  rcContext ctx{false};
  std::vector<int> local;
  std::vector<unsigned char> areas;
};

}  // namespace scrap
