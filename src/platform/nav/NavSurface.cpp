/*
 * Turns road meshes and added source meshes into a tiled Detour navigation mesh with a crowd, and
 * keeps its layers in a tile cache so obstacles can be carved. StartBuild gathers world-space
 * triangles, sets up the Detour objects and sorts the triangles by tile into a job; StepBuild
 * voxelizes a limited number of tiles per call; FinishBuild publishes the result and tells
 * NavWorld. A rebuild over a complete mesh fills a pending copy while the old one stays in use;
 * otherwise the new mesh is live from its first tile. Agents are taken off a mesh before it is
 * destroyed.
 */
#include "platform/nav/NavSurface.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavSurfaceData.h"
#include "platform/nav/NavWorld.h"
#include "platform/spline/SplineMesh.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(NavSurface);

namespace {
constexpr int kMaxLayers = 4;  // walkable floors stacked in one tile (bridges over the road)

// Smallest power of two not below v, and 1 for v of 1 or less: 200 gives 256.
int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}
// Rounds up: 256 gives 8, and so does 200.
int Log2(int v) {
  int r = 0;
  while ((1 << r) < v) ++r;
  return r;
}

// Lets unique_ptr release Recast objects through their own free functions, so each early continue
// in StepBuild frees what the tile had allocated so far.
template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactPtr =
    std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using LayerSetPtr =
    std::unique_ptr<rcHeightfieldLayerSet, Freer<rcHeightfieldLayerSet, rcFreeHeightfieldLayerSet>>;
}  // namespace

// Copies the bytes as they are, so a layer takes its full size in memory and reading it back is a
// single copy. A destination that is too small is refused before anything is written.
dtStatus NavRawCompressor::compress(const unsigned char* buffer, const int bufferSize,
                                    unsigned char* compressed, const int maxCompressedSize,
                                    int* compressedSize) {
  if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
  *compressedSize = bufferSize;
  return DT_SUCCESS;
}

dtStatus NavRawCompressor::decompress(const unsigned char* compressed, const int compressedSize,
                                      unsigned char* buffer, const int maxBufferSize,
                                      int* bufferSize) {
  if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
  *bufferSize = compressedSize;
  return DT_SUCCESS;
}

// The tile cache calls this whenever it turns a layer into polygons, so tiles rebuilt after
// carving get their flags too. A polygon left with flags 0 is rejected by Detour's standard query
// filter, which needs at least one included bit.
void NavMeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                             unsigned short* polyFlags) {
  for (int i = 0; i < params->polyCount; ++i) {
    polyFlags[i] = polyAreas[i] == DT_TILECACHE_WALKABLE_AREA ? 1 : 0;
  }
}

// The crowd and the query go before the navigation mesh they point to. Detour's free functions
// accept null, so a set-up that stopped half way can be released here as well.
NavSurfaceData::~NavSurfaceData() {
  dtFreeCrowd(crowd);
  dtFreeNavMeshQuery(query);
  dtFreeTileCache(tileCache);
  dtFreeNavMesh(navMesh);
}

// Builds a uniform x/z grid over the walkable triangles, so that SurfaceHeight tests one cell's
// list instead of the whole geometry. boundsMin and boundsMax must be set before the call. The
// list of cell c runs in cellTris from cellStart[c] up to, but not including, cellStart[c + 1].
void NavSurfaceData::IndexGeometry(const std::vector<float>& v, const std::vector<int>& t,
                                   float maxSlope) {
  verts = v;
  tris.clear();
  // The upward part of a unit normal is the cosine of the slope: a limit of 45 degrees gives about
  // 0.707, and steeper triangles fall below it.
  const float minUp = std::cos(maxSlope * math::kDeg2Rad);
  gridMin = Vector3(boundsMin.x, 0, boundsMin.z);
  gridWidth = std::max(1, static_cast<int>(std::ceil((boundsMax.x - boundsMin.x) / gridCell)));
  gridHeight = std::max(1, static_cast<int>(std::ceil((boundsMax.z - boundsMin.z) / gridCell)));
  // Walkable triangles and the grid cells their bounds cover; then the cells' lists laid out
  // one after another (counted first, filled second), one allocation for the lot.
  struct Span {
    int x0, x1, z0, z1;
  };
  std::vector<Span> spans;
  tris.reserve(t.size());
  spans.reserve(t.size() / 3);
  cellStart.assign(static_cast<size_t>(gridWidth * gridHeight) + 1, 0);
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    Vector3 p[3];
    for (int k = 0; k < 3; ++k) {
      const float* q = &v[static_cast<size_t>(t[i + static_cast<size_t>(k)]) * 3];
      p[k] = Vector3(q[0], q[1], q[2]);
    }
    Vector3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
    float len = glm::length(n);
    // The absolute value accepts either winding. The length is tested first, so a degenerate
    // triangle never causes a division by zero.
    if (len < 1e-8f || std::fabs(n.y) / len < minUp) continue;  // walls and slivers
    tris.insert(tris.end(), {t[i], t[i + 1], t[i + 2]});
    Vector3 mn = glm::min(p[0], glm::min(p[1], p[2])), mx = glm::max(p[0], glm::max(p[1], p[2]));
    // Clamping puts a point lying exactly on the upper bound into the last cell instead of one
    // past the grid.
    Span sp{std::clamp(static_cast<int>((mn.x - gridMin.x) / gridCell), 0, gridWidth - 1),
            std::clamp(static_cast<int>((mx.x - gridMin.x) / gridCell), 0, gridWidth - 1),
            std::clamp(static_cast<int>((mn.z - gridMin.z) / gridCell), 0, gridHeight - 1),
            std::clamp(static_cast<int>((mx.z - gridMin.z) / gridCell), 0, gridHeight - 1)};
    for (int z = sp.z0; z <= sp.z1; ++z) {
      // Counts go one slot late, so the running sum below turns them into start offsets: counts of
      // 2, 0 and 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
      for (int x = sp.x0; x <= sp.x1; ++x) ++cellStart[static_cast<size_t>(z * gridWidth + x) + 1];
    }
    // Spans and kept triangles grow together, so span i describes the triangle at tris[3 * i].
    spans.push_back(sp);
  }
  for (size_t c = 1; c < cellStart.size(); ++c) cellStart[c] += cellStart[c - 1];
  cellTris.resize(static_cast<size_t>(cellStart.back()));
  // A copy of the starts serves as write cursors, which leaves cellStart itself intact for
  // lookups.
  std::vector<int> fill(cellStart.begin(), cellStart.end() - 1);
  for (size_t index = 0; index < spans.size(); ++index) {
    const Span& sp = spans[index];
    for (int z = sp.z0; z <= sp.z1; ++z) {
      for (int x = sp.x0; x <= sp.x1; ++x) {
        cellTris[static_cast<size_t>(fill[static_cast<size_t>(z * gridWidth + x)]++)] =
            static_cast<int>(index);
      }
    }
  }
}

// Finds the height of the source geometry at (x, z) that lies closest to nearY, which tells
// stacked floors apart. Coordinates are those the mesh was built in, without the offset of a
// surface moved since. Returns nearY outside the grid, or when no triangle is found within
// agentClimb + 1 of it.
float NavSurfaceData::SurfaceHeight(float x, float z, float nearY) const {
  // floor rather than a plain cast, because truncation would pull -0.5 up into cell 0 and accept a
  // point outside the grid.
  int cx = static_cast<int>(std::floor((x - gridMin.x) / gridCell));
  int cz = static_cast<int>(std::floor((z - gridMin.z) / gridCell));
  if (cx < 0 || cz < 0 || cx >= gridWidth || cz >= gridHeight) return nearY;
  float best = nearY, bestGap = agentClimb + 1.0f;  // reach: the polygons' own error is smaller
  const size_t cell = static_cast<size_t>(cz * gridWidth + cx);
  for (int k = cellStart[cell]; k < cellStart[cell + 1]; ++k) {
    const int index = cellTris[static_cast<size_t>(k)];
    const float* a = &verts[static_cast<size_t>(tris[static_cast<size_t>(index) * 3]) * 3];
    const float* b = &verts[static_cast<size_t>(tris[static_cast<size_t>(index) * 3 + 1]) * 3];
    const float* c = &verts[static_cast<size_t>(tris[static_cast<size_t>(index) * 3 + 2]) * 3];
    // Barycentric weights of (x, z) in the triangle seen from above.
    float d = (b[2] - c[2]) * (a[0] - c[0]) + (c[0] - b[0]) * (a[2] - c[2]);
    // d is twice the signed area seen from above; near zero the triangle has no single height
    // here, and dividing by it would blow up.
    if (std::fabs(d) < 1e-12f) continue;
    float wa = ((b[2] - c[2]) * (x - c[0]) + (c[0] - b[0]) * (z - c[2])) / d;
    float wb = ((c[2] - a[2]) * (x - c[0]) + (a[0] - c[0]) * (z - c[2])) / d;
    float wc = 1.0f - wa - wb;
    // The tolerance is negative, so a point on an edge shared by two triangles is not missed by
    // both through rounding.
    const float eps = -1e-4f;
    if (wa < eps || wb < eps || wc < eps) continue;
    float y = wa * a[1] + wb * b[1] + wc * c[1];
    float gap = std::fabs(y - nearY);
    if (gap < bestGap) {
      bestGap = gap;
      best = y;
    }
  }
  return best;
}

// Constructor and destructor are defined where NavSurfaceData and NavBuildJob are complete types,
// which destroying data_ and job_ requires.
NavSurface::NavSurface() = default;
NavSurface::~NavSurface() = default;

void NavSurface::Load(ContentReader& reader) {
  auto positive = [&](const char* field, float& v) {
    // Written as !(v > 0) rather than v <= 0 so that NaN is refused too.
    if (reader.Read(field, v) && !(v > 0)) reader.Fail(std::string(field) + " must be positive");
  };
  positive("agentRadius", agentRadius);
  positive("agentHeight", agentHeight);
  if (reader.Read("agentMaxClimb", agentMaxClimb) && agentMaxClimb < 0) {
    reader.Fail("agentMaxClimb must not be negative");
  }
  // 90 is excluded because its cosine is about 0, which would let walls pass the slope test in
  // IndexGeometry.
  if (reader.Read("agentMaxSlope", agentMaxSlope) && (agentMaxSlope < 0 || agentMaxSlope >= 90)) {
    reader.Fail("agentMaxSlope must be in [0, 90)");
  }
  positive("cellSize", cellSize);
  positive("cellHeight", cellHeight);
  if (reader.Read("tileSize", tileSize) && (tileSize < 8 || tileSize > 128)) {
    reader.Fail("tileSize must be between 8 and 128 cells");
  }
  if (reader.Read("maxObstacles", maxObstacles) && (maxObstacles < 1 || maxObstacles > 4096)) {
    reader.Fail("maxObstacles must be between 1 and 4096");
  }
  if (reader.Read("maxAgents", maxAgents) && (maxAgents < 1 || maxAgents > 4096)) {
    reader.Fail("maxAgents must be between 1 and 4096");
  }
  reader.ReadEnum("collectObjects", collectObjects, {"Children", "All", "None"});
  reader.Read("layerMask", layerMask);
  reader.Read("buildOnEnable", buildOnEnable);
}

// Registers with the scene's NavWorld before any build, since a build reports to it through
// SurfaceRebuilt. A surface that still has a mesh or a running job is not built again when it is
// re-enabled.
void NavSurface::OnEnable() {
  NavWorld::Get(*gameObject()->GetScene()).AddSurface(this);
  registered_ = true;
  if (buildOnEnable && !data_ && !job_) BuildNavMesh();
}

// A repeated call does nothing, and a scene that has no NavWorld is accepted. The mesh and a
// running job are not reset here.
void NavSurface::OnDisable() {
  if (!registered_) return;
  registered_ = false;
  if (NavWorld* w = gameObject()->GetScene()->GetSubsystem<NavWorld>()) w->RemoveSurface(this);
}

// Records a mesh for the next build without starting one. A null transform means the vertices are
// already in world space; the separate flag lets StartBuild tell that case from a transform
// reference that has become null.
void NavSurface::AddSourceMesh(const MeshData* mesh, const Transform* transform) {
  Source s;
  s.mesh.Reset(const_cast<MeshData*>(mesh));
  s.transform.Reset(const_cast<Transform*>(transform));
  s.world = transform == nullptr;
  sources_.push_back(std::move(s));
}

void NavSurface::ClearSourceMeshes() {
  sources_.clear();
}

// Already true during a first build, as soon as one tile has produced polygons.
bool NavSurface::HasNavMesh() const {
  return data_ != nullptr && data_->polygons > 0;
}
int NavSurface::PolygonCount() const {
  return data_ ? data_->polygons : 0;
}
// Counts the tiles the running job has tried, failed ones included. Without a job it is 0, so a
// finished build reads 0 and not its total.
int NavSurface::TilesBuilt() const {
  return job_ ? static_cast<int>(job_->next) : 0;
}
int NavSurface::TilesToBuild() const {
  return job_ ? static_cast<int>(job_->order.size()) : 0;
}
// Serials start at 1 and differ between builds, so a changed value shows that a running build was
// restarted; 0 means none is running.
uint64_t NavSurface::BuildSerial() const {
  return job_ ? job_->serial : 0;
}

// How far the object has moved since its mesh was built: built at x = 10 and now at 13, the x
// offset is 3. Only translation counts.
Vector3 NavSurface::WorldOffset() const {
  return data_ ? transform()->Position() - data_->origin : Vector3(0);
}

// Unplaces the agents on this surface before the mesh goes, because the crowd they walk in belongs
// to data_. They are returned for callers that pass them on to SurfaceRebuilt.
std::vector<NavAgent*> NavSurface::DropMesh() {
  std::vector<NavAgent*> riders;
  if (NavWorld* world = gameObject()->GetScene()->GetSubsystem<NavWorld>()) {
    for (NavAgent* a : world->Agents()) {
      if (a->Surface() == this) riders.push_back(a);
    }
    for (NavAgent* a : riders) world->Unplace(a);
  }
  data_.reset();
  complete_ = false;
  return riders;
}

// Runs a whole build in one call. The result comes from HasNavMesh rather than StartBuild, so
// geometry with nothing walkable on it also gives false.
bool NavSurface::BuildNavMesh() {
  if (StartBuild()) StepBuild(std::numeric_limits<int>::max());
  return HasNavMesh();
}

// Reads the geometry now and leaves the tiles to later StepBuild calls; geometry changed in
// between does not reach this build.
void NavSurface::RequestBuild() {
  StartBuild();
}

// Does the work that is not split over calls: collecting triangles, creating the Detour objects
// and sorting triangles by tile. Returns false when there is nothing to build or the set-up fails,
// and then even a complete older mesh has been dropped.
bool NavSurface::StartBuild() {
  // Shared by all surfaces, so builds of different surfaces do not carry the same serial either.
  static uint64_t serials = 0;
  Scene* scene = gameObject()->GetScene();
  NavWorld& world = NavWorld::Get(*scene);
  job_.reset();  // a build already running starts over from the geometry as it is now
  auto job = std::make_unique<NavBuildJob>();
  job->serial = ++serials;

  // The geometry, in world space.
  std::vector<float>& verts = job->verts;
  std::vector<int>& tris = job->tris;
  // Appends a mesh, shifting its indices past the vertices already collected: after a mesh of 100
  // vertices, index 5 becomes 105. An incomplete triangle at the end of the index list is left
  // out.
  auto add = [&](const MeshData& m, const Matrix4& toWorld) {
    int base = static_cast<int>(verts.size() / 3);
    verts.reserve(verts.size() + m.positions.size() * 3);
    for (const Vector3& p : m.positions) {
      Vector3 w = Vector3(toWorld * Vector4(p, 1.0f));
      verts.insert(verts.end(), {w.x, w.y, w.z});
    }
    tris.reserve(tris.size() + m.indices.size());
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      if (m.indices[i] >= m.positions.size() || m.indices[i + 1] >= m.positions.size() ||
          m.indices[i + 2] >= m.positions.size()) {
        continue;  // a broken index would read outside the vertices
      }
      tris.insert(tris.end(),
                  {base + static_cast<int>(m.indices[i]), base + static_cast<int>(m.indices[i + 1]),
                   base + static_cast<int>(m.indices[i + 2])});
    }
  };
  std::vector<SplineMesh*> roads;
  if (collectObjects == CollectObjects::Children) {
    gameObject()->GetComponentsInChildren<SplineMesh>(roads);
  } else if (collectObjects == CollectObjects::All) {
    scene->FindObjectsOfType<SplineMesh>(roads);
  }
  for (SplineMesh* r : roads) {
    if (!layerMask.Contains(r->gameObject()->Layer())) continue;
    r->EnsureBuilt();
    add(r->NavigationMesh(), r->transform()->LocalToWorldMatrix());
  }
  for (const Source& s : sources_) {
    const MeshData* m = s.mesh.Get();
    // Skips a source whose mesh reference is empty, or whose transform is gone although its
    // vertices were local to it.
    if (!m || (!s.world && !s.transform)) continue;
    add(*m, s.world ? Matrix4(1.0f) : s.transform->LocalToWorldMatrix());
  }

  // Nothing to build, or a build that cannot be set up, leaves no mesh at all (as before the
  // first build); the agents wait off it.
  auto fail = [&]() {
    std::vector<NavAgent*> riders = DropMesh();
    world.SurfaceRebuilt(this, riders);
    return false;
  };
  if (tris.empty()) return fail();

  rcConfig& cfg = job->cfg;
  cfg.cs = cellSize;
  cfg.ch = cellHeight;
  cfg.walkableSlopeAngle = agentMaxSlope;
  // Agent sizes become whole cells, rounded to the strict side: height and radius up, climb down.
  // With a cellHeight of 0.2, a height of 1.5 gives 8 cells and a climb of 0.5 gives 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = std::clamp(tileSize, 8, 128);
  // Each tile is voxelized with this many extra cells around it, so that eroding by the agent
  // radius sees the neighbouring ground and does not cut gaps along tile seams.
  cfg.borderSize = cfg.walkableRadius + 3;
  const int nverts = static_cast<int>(verts.size() / 3);
  rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
  // Extends the vertical range past the vertices, leaving space below the lowest ground and an
  // agent's height above the highest.
  cfg.bmin[1] -= agentMaxClimb + cfg.ch;
  cfg.bmax[1] += agentHeight;
  int gw = 0, gh = 0;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gw, &gh);
  // Tiles are at most tileSize cells a side, and no wider than the geometry: a long narrow
  // road gets tiles as narrow as the road, so no time goes into empty cells beside it.
  const int tsx = std::clamp(gw, 1, cfg.tileSize), tsz = std::clamp(gh, 1, cfg.tileSize);
  cfg.width = tsx + cfg.borderSize * 2;
  cfg.height = tsz + cfg.borderSize * 2;
  // The limit counts the border on both sides. With full tiles of 128 cells, a radius of 60 cells
  // gives a border of 63 and 254 cells in all, which passes; 61 gives 256 and fails.
  if (std::max(cfg.width, cfg.height) > 255) {
    Log::Error("NavSurface: tiles too large for the agent radius; lower tileSize");
    return fail();
  }
  // Rounds up, so a partial tile covers the rest: 100 cells in tiles of 48 need 3.
  job->tilesX = (gw + tsx - 1) / tsx;
  job->tilesZ = (gh + tsz - 1) / tsz;
  job->tileWidth = static_cast<float>(tsx) * cfg.cs;
  job->tileDepth = static_cast<float>(tsz) * cfg.cs;
  const int tw = job->tilesX, th = job->tilesZ;
  // Tile and polygon numbers share 22 bits of Detour's 32-bit reference. 10 by 5 tiles with 4
  // layers make 200, which takes 8 bits and leaves 14, or 16384 polygons per tile.
  const int tileBits = Log2(NextPow2(tw * th * kMaxLayers));
  // With more than 14 tile bits, fewer than 256 polygons would fit in a tile.
  if (tileBits > 14) {
    Log::Error("NavSurface: the geometry needs too many tiles; raise cellSize or tileSize");
    return fail();
  }

  auto data = std::make_unique<NavSurfaceData>();
  data->origin = transform()->Position();
  data->boundsMin = Vector3(cfg.bmin[0], cfg.bmin[1], cfg.bmin[2]);
  data->boundsMax = Vector3(cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]);
  data->agentRadius = agentRadius;
  data->agentClimb = agentMaxClimb;
  data->cellHeight = cellHeight;
  data->carveOffset = Vector3(0);

  dtTileCacheParams tcp{};
  rcVcopy(tcp.orig, cfg.bmin);
  tcp.cs = cfg.cs;
  tcp.ch = cfg.ch;
  // Tile size without the border, since rcBuildHeightfieldLayers strips it from the layers.
  tcp.width = tsx;
  tcp.height = tsz;
  // The tile cache takes these in world units, not in the cell counts held by cfg.
  tcp.walkableHeight = agentHeight;
  tcp.walkableRadius = agentRadius;
  tcp.walkableClimb = agentMaxClimb;
  tcp.maxSimplificationError = cfg.maxSimplificationError;
  tcp.maxTiles = tw * th * kMaxLayers;
  tcp.maxObstacles = maxObstacles;
  data->tileCache = dtAllocTileCache();
  // The cache keeps the pointers it is given, so allocator, compressor and process live in
  // NavSurfaceData beside it and must last as long.
  if (!data->tileCache || dtStatusFailed(data->tileCache->init(
                              &tcp, &data->alloc, &data->compressor, &data->process))) {
    Log::Error("NavSurface: could not set up the tile cache");
    return fail();
  }
  dtNavMeshParams np{};
  rcVcopy(np.orig, cfg.bmin);
  np.tileWidth = job->tileWidth;
  // Detour's tileHeight is the tile's extent along z, not a vertical size.
  np.tileHeight = job->tileDepth;
  np.maxTiles = 1 << tileBits;
  np.maxPolys = 1 << (22 - tileBits);
  data->navMesh = dtAllocNavMesh();
  if (!data->navMesh || dtStatusFailed(data->navMesh->init(&np))) {
    Log::Error("NavSurface: could not set up the navigation mesh");
    return fail();
  }
  data->query = dtAllocNavMeshQuery();
  data->crowd = dtAllocCrowd();
  if (!data->query || dtStatusFailed(data->query->init(data->navMesh, 2048)) || !data->crowd ||
      !data->crowd->init(maxAgents, std::max(2.0f * agentRadius, 1.0f), data->navMesh)) {
    Log::Error("NavSurface: could not set up the crowd");
    return fail();
  }
  // Avoidance qualities 0-3, from coarse to fine sampling of candidate velocities.
  dtObstacleAvoidanceParams ap = *data->crowd->getObstacleAvoidanceParams(0);
  const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
  for (int q = 0; q < 4; ++q) {
    ap.velBias = 0.5f;
    ap.adaptiveDivs = divs[q];
    ap.adaptiveRings = rings[q];
    ap.adaptiveDepth = depth[q];
    data->crowd->setObstacleAvoidanceParams(q, &ap);
  }
  data->IndexGeometry(verts, tris, agentMaxSlope);

  // Triangles by the tiles their bounds touch (with the tile border around each).
  job->border = static_cast<float>(cfg.borderSize) * cfg.cs;
  job->tileTris.assign(static_cast<size_t>(tw * th), {});
  const int ntris = static_cast<int>(tris.size() / 3);
  // A triangle joins the list of each tile whose bordered area its bounds touch, so it may appear
  // in several. With tiles 10 wide and a border of 1, bounds from 9.5 to 12 reach tiles 0 to 1:
  // 8.5 / 10 floors to 0 and 13 / 10 to 1.
  for (int t = 0; t < ntris; ++t) {
    float mn[2] = {1e30f, 1e30f}, mx[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const float* v = &verts[static_cast<size_t>(tris[static_cast<size_t>(t * 3 + k)]) * 3];
      mn[0] = std::min(mn[0], v[0]);
      mx[0] = std::max(mx[0], v[0]);
      mn[1] = std::min(mn[1], v[2]);
      mx[1] = std::max(mx[1], v[2]);
    }
    const float b = job->border;
    int x0 = std::max(0, static_cast<int>(std::floor((mn[0] - b - cfg.bmin[0]) / job->tileWidth)));
    int x1 =
        std::min(tw - 1, static_cast<int>(std::floor((mx[0] + b - cfg.bmin[0]) / job->tileWidth)));
    int z0 = std::max(0, static_cast<int>(std::floor((mn[1] - b - cfg.bmin[2]) / job->tileDepth)));
    int z1 =
        std::min(th - 1, static_cast<int>(std::floor((mx[1] + b - cfg.bmin[2]) / job->tileDepth)));
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) job->tileTris[static_cast<size_t>(z * tw + x)].push_back(t);
    }
  }
  // Row by row from the low end: along a road, from its start.
  for (int i = 0; i < tw * th; ++i) {
    if (!job->tileTris[static_cast<size_t>(i)].empty()) job->order.push_back(i);
  }

  if (complete_) {
    // The complete mesh stays in use until the new one is.
    job->pending = std::move(data);
    // target does not own the mesh: pending does here, data_ in the other branch. data_ must
    // therefore not be replaced while such a job runs, which is why StartBuild discards the old
    // job first.
    job->target = job->pending.get();
  } else {
    // No complete mesh: the new one goes live now and fills tile by tile.
    DropMesh();
    data_ = std::move(data);
    job->target = data_.get();
  }
  // Assigned last, after each check that can fail, so a half-prepared job is never visible.
  job_ = std::move(job);
  return true;
}

// Builds up to maxTiles tiles, and finishes the build in the same call once the last one is done.
// Each tile's triangles are voxelized, cut into layers for the tile cache, and turned into
// polygons by it. A tile whose Recast step fails is skipped but still counted. The result is 0
// only when no job runs.
int NavSurface::StepBuild(int maxTiles) {
  if (!job_) return 0;
  NavBuildJob& job = *job_;
  NavSurfaceData* data = job.target;
  const rcConfig& cfg = job.cfg;
  const int nverts = static_cast<int>(job.verts.size() / 3);
  int built = 0;
  while (built < maxTiles && job.next < job.order.size()) {
    // next advances before the work, so a tile left through continue is not tried again.
    const int index = job.order[job.next++];
    ++built;
    // Undoes z * tilesX + x: with 5 tiles along x, index 13 is tx 3, ty 2.
    const int tx = index % job.tilesX, ty = index / job.tilesX;
    const std::vector<int>& list = job.tileTris[static_cast<size_t>(index)];
    rcConfig tcfg = cfg;
    // The box spans the tile plus a border on each side and has to agree with width and height,
    // which were sized with two borders.
    tcfg.bmin[0] = cfg.bmin[0] + static_cast<float>(tx) * job.tileWidth - job.border;
    tcfg.bmin[2] = cfg.bmin[2] + static_cast<float>(ty) * job.tileDepth - job.border;
    tcfg.bmax[0] = cfg.bmin[0] + static_cast<float>(tx + 1) * job.tileWidth + job.border;
    tcfg.bmax[2] = cfg.bmin[2] + static_cast<float>(ty + 1) * job.tileDepth + job.border;
    // Only the index list is cut down to this tile; its entries still point into the full vertex
    // array.
    job.local.clear();
    for (int t : list) {
      for (int k = 0; k < 3; ++k) job.local.push_back(job.tris[static_cast<size_t>(t * 3 + k)]);
    }
    const int n = static_cast<int>(list.size());
    // Area 0 means not walkable; rcMarkWalkableTriangles then raises the triangles within the
    // slope limit.
    job.areas.assign(static_cast<size_t>(n), 0);
    rcContext* ctx = &job.ctx;
    HeightfieldPtr solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(ctx, *solid, tcfg.width, tcfg.height, tcfg.bmin, tcfg.bmax,
                                       tcfg.cs, tcfg.ch)) {
      continue;
    }
    rcMarkWalkableTriangles(ctx, tcfg.walkableSlopeAngle, job.verts.data(), nverts,
                            job.local.data(), n, job.areas.data());
    if (!rcRasterizeTriangles(ctx, job.verts.data(), nverts, job.local.data(), job.areas.data(), n,
                              *solid, tcfg.walkableClimb)) {
      continue;
    }
    // The order matters: low bumps within the climb become walkable first, and ledges and places
    // without headroom are removed after that, so they are not brought back.
    rcFilterLowHangingWalkableObstacles(ctx, tcfg.walkableClimb, *solid);
    rcFilterLedgeSpans(ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(ctx, tcfg.walkableHeight, *solid);
    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid, *chf)) {
      continue;
    }
    // The compact field replaces the solid one, whose memory can go before the layers are
    // allocated.
    solid.reset();
    // Pulls the walkable ground in by the agent radius, so an agent's centre can reach the mesh
    // edge without its body crossing the real one.
    if (!rcErodeWalkableArea(ctx, tcfg.walkableRadius, *chf)) continue;
    LayerSetPtr lset(rcAllocHeightfieldLayerSet());
    if (!lset ||
        !rcBuildHeightfieldLayers(ctx, *chf, tcfg.borderSize, tcfg.walkableHeight, *lset)) {
      continue;
    }
    // Layers past kMaxLayers are dropped, because the tile limits were sized for that many per
    // tile.
    for (int i = 0; i < std::min(lset->nlayers, kMaxLayers); ++i) {
      const rcHeightfieldLayer& layer = lset->layers[i];
      dtTileCacheLayerHeader header{};
      header.magic = DT_TILECACHE_MAGIC;
      header.version = DT_TILECACHE_VERSION;
      header.tx = tx;
      header.ty = ty;
      header.tlayer = i;
      rcVcopy(header.bmin, layer.bmin);
      rcVcopy(header.bmax, layer.bmax);
      // The grid values fit in a byte because StartBuild limits a bordered tile to 255 cells a
      // side.
      header.width = static_cast<unsigned char>(layer.width);
      header.height = static_cast<unsigned char>(layer.height);
      header.minx = static_cast<unsigned char>(layer.minx);
      header.maxx = static_cast<unsigned char>(layer.maxx);
      header.miny = static_cast<unsigned char>(layer.miny);
      header.maxy = static_cast<unsigned char>(layer.maxy);
      header.hmin = static_cast<unsigned short>(layer.hmin);
      header.hmax = static_cast<unsigned short>(layer.hmax);
      unsigned char* tile = nullptr;
      int tileSizeBytes = 0;
      if (dtStatusFailed(dtBuildTileCacheLayer(&data->compressor, &header, layer.heights,
                                               layer.areas, layer.cons, &tile, &tileSizeBytes))) {
        continue;
      }
      if (dtStatusFailed(data->tileCache->addTile(tile, tileSizeBytes, DT_COMPRESSEDTILE_FREE_DATA,
                                                  nullptr))) {
        // With the free-data flag the cache owns the block once addTile succeeds; after a failure
        // it must be released here.
        dtFree(tile);
      }
    }
    // Adding layers creates no polygons by itself; this call makes the navigation mesh tiles from
    // them.
    data->tileCache->buildNavMeshTilesAt(tx, ty, data->navMesh);
    const dtMeshTile* tiles[kMaxLayers];
    const int count = data->navMesh->getTilesAt(tx, ty, tiles, kMaxLayers);
    for (int i = 0; i < count; ++i) {
      // This total decides HasNavMesh and whether FinishBuild keeps the mesh.
      if (tiles[i]->header) data->polygons += tiles[i]->header->polyCount;
    }
  }
  // FinishBuild destroys the job, so job, data and cfg must not be used after this line.
  if (job.next >= job.order.size()) FinishBuild();
  return std::max(built, 1);
}

// Moves the job out of job_ first, so the surface no longer reports a running build when NavWorld
// is told.
void NavSurface::FinishBuild() {
  std::unique_ptr<NavBuildJob> job = std::move(job_);
  NavWorld& world = NavWorld::Get(*gameObject()->GetScene());
  if (job->target->polygons == 0) {
    // Geometry with nothing walkable on it: no mesh, as with no geometry at all.
    if (job->pending) job->pending.reset();
    // After an empty rebuild this discards the older complete mesh as well.
    std::vector<NavAgent*> riders = DropMesh();
    world.SurfaceRebuilt(this, riders);
    return;
  }
  // Stays empty for a mesh that was live from its first tile, since nothing is swapped then.
  std::vector<NavAgent*> riders;
  if (job->pending) {
    // Agents on the old mesh leave its crowd before it goes, and join the new one.
    riders = DropMesh();
    data_ = std::move(job->pending);
  }
  // From now on StartBuild prepares a replacement aside and keeps this mesh in use meanwhile.
  complete_ = true;
  // Obstacles carve the whole mesh now that every tile is in.
  world.SurfaceRebuilt(this, riders);
}

}  // namespace scrap
