/*
 * Ties navigation surfaces, agents and obstacles together for one scene, keeping a plain pointer
 * list of each. A frame runs in a fixed order: build tiles, recarve what moved, flush the carving
 * into the meshes, place agents that have no surface or were moved, step each crowd, then write
 * the results to the transforms. Meshes and crowds work in the space the surface was built in, so
 * positions lose WorldOffset() on the way in and regain it on the way out. The same surface search
 * serves agent placement, point sampling and path queries.
 */
#include "platform/nav/NavWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavObstacle.h"
#include "platform/nav/NavSurface.h"
#include "platform/nav/NavSurfaceData.h"

namespace scrap {

namespace {

// Removes each occurrence of x and does nothing when x is absent, so callers need not check first.
template <class T>
void Erase(std::vector<T*>& v, T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

/// Runs queued obstacle changes into the navigation mesh. A handful of calls finishes any
/// realistic backlog; the bound keeps a pathological one from stalling the frame.
void Flush(NavSurfaceData* d) {
  bool upToDate = false;
  // One update call rebuilds at most one tile, hence the loop; a failed call ends it early and
  // leaves the rest queued for a later Flush.
  for (int i = 0; i < 64 && !upToDate; ++i) {
    if (dtStatusFailed(d->tileCache->update(0.0f, d->navMesh, &upToDate))) break;
  }
}

// The ranges scale with the agent: a radius of 0.5 gives a collision query range of 6 and a path
// optimization range of 15.
dtCrowdAgentParams ParamsFor(const NavAgent& a) {
  dtCrowdAgentParams p{};
  p.radius = a.radius;
  p.height = a.height;
  p.maxAcceleration = a.acceleration;
  p.maxSpeed = a.speed;
  p.collisionQueryRange = a.radius * 12.0f;
  p.pathOptimizationRange = a.radius * 30.0f;
  p.separationWeight = 2.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_SEPARATION;
  // Quality 0 leaves obstacle avoidance off; 1 to 3 turn it on and pick the crowd's avoidance
  // preset. Out-of-range values are clamped, so 5 acts as 3 and -1 as 0.
  int q = std::clamp(a.avoidanceQuality, 0, 3);
  if (q > 0) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  p.obstacleAvoidanceType = static_cast<unsigned char>(q);
  return p;
}

// Boxes that merely touch count as overlapping.
bool Overlaps(const Vector3& amin, const Vector3& amax, const Vector3& bmin, const Vector3& bmax) {
  return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y &&
         amin.z <= bmax.z && amax.z >= bmin.z;
}

/// Queues one obstacle into a tile cache, making room in the request queue when it is full.
dtStatus AddToCache(NavSurfaceData* d, const NavObstacle& o, const Vector3& offset,
                    dtObstacleRef* ref) {
  const Transform* t = o.transform();
  Vector3 c = t->TransformPoint(o.center) - offset;
  // The absolute value keeps sizes positive when the object is mirrored with a negative scale.
  Vector3 s = glm::abs(t->LossyScale());
  // Reach down to the floor the obstacle stands on, and out by the agents' radius.
  float below = d->agentClimb + d->cellHeight;
  // Kept as a lambda so that the identical request can be repeated after a flush.
  auto attempt = [&]() -> dtStatus {
    if (o.shape == NavObstacle::Shape::Cylinder) {
      float r = o.radius * std::max(s.x, s.z) + d->agentRadius;
      float h = o.size.y * s.y;
      // Detour takes the base of a cylinder, not its middle. With c.y 1, h 2 and below 0.5 the
      // base lies at -0.5 and the height is 2.5, so the top stays at 2.
      float pos[3] = {c.x, c.y - h * 0.5f - below, c.z};
      return d->tileCache->addObstacle(pos, r, h + below, ref);
    }
    Vector3 half = o.size * s * 0.5f + Vector3(d->agentRadius, 0, d->agentRadius);
    Vector3 fwd = t->TransformDirection(Vector3(0, 0, 1));
    float yaw = std::atan2(fwd.x, fwd.z);
    // An unrotated box uses the axis-aligned overload, which takes its corners; other boxes go in
    // by centre, half extents and yaw. Only yaw is passed on, so pitch and roll do not tilt the
    // carve.
    if (std::fabs(yaw) < 1e-4f) {
      float bmin[3] = {c.x - half.x, c.y - half.y - below, c.z - half.z};
      float bmax[3] = {c.x + half.x, c.y + half.y, c.z + half.z};
      return d->tileCache->addBoxObstacle(bmin, bmax, ref);
    }
    // Lowering the centre by half of below and growing the half height by the same amount moves
    // only the bottom: c.y 1, half.y 1 and below 0.5 span -0.5 to 2.
    float center[3] = {c.x, c.y - below * 0.5f, c.z};
    float ext[3] = {half.x, half.y + below * 0.5f, half.z};
    return d->tileCache->addBoxObstacle(center, ext, yaw, ref);
  };
  dtStatus st = attempt();
  // This detail means the request queue is full, which a flush cures. Other failures, such as no
  // free obstacle slot, go straight back to the caller.
  if (dtStatusFailed(st) && dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
    Flush(d);
    st = attempt();
  }
  return st;
}

// Only queues the removal; the mesh is restored when the tile cache is next updated.
void RemoveFromCache(NavSurfaceData* d, dtObstacleRef ref) {
  dtStatus st = d->tileCache->removeObstacle(ref);
  if (dtStatusFailed(st) && dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
    Flush(d);
    d->tileCache->removeObstacle(ref);
  }
}

}  // namespace

NavWorld& NavWorld::Get(Scene& scene) {
  if (NavWorld* w = scene.GetSubsystem<NavWorld>()) return *w;
  return *scene.AddSubsystem<NavWorld>();
}

NavWorld* NavWorld::Current() {
  Scene* s = Scene::Current();
  return s ? &Get(*s) : nullptr;
}

NavWorld::~NavWorld() = default;

// The flag outlives the cleared lists: a SurfaceRebuilt call arriving during teardown returns at
// once instead of placing agents again.
void NavWorld::OnSceneShutdown() {
  shutDown_ = true;
  surfaces_.clear();
  agents_.clear();
  obstacles_.clear();
}

void NavWorld::AddSurface(NavSurface* s) {
  if (std::find(surfaces_.begin(), surfaces_.end(), s) == surfaces_.end()) surfaces_.push_back(s);
  if (s->Data()) SurfaceRebuilt(s, {});
}

// Agents are taken out of the crowd but stay in agents_, so OnAnimate goes on trying to place them
// on another surface.
void NavWorld::RemoveSurface(NavSurface* s) {
  for (NavAgent* a : agents_) {
    if (a->Surface() == s) Unplace(a);
  }
  Erase(surfaces_, s);
}

// Placement may fail here; the agent is listed all the same and OnAnimate tries again.
void NavWorld::AddAgent(NavAgent* a) {
  if (std::find(agents_.begin(), agents_.end(), a) == agents_.end()) agents_.push_back(a);
  Place(a, a->transform()->Position());
}

void NavWorld::RemoveAgent(NavAgent* a) {
  Unplace(a);
  Erase(agents_, a);
}

void NavWorld::AddObstacle(NavObstacle* o) {
  if (std::find(obstacles_.begin(), obstacles_.end(), o) == obstacles_.end()) {
    obstacles_.push_back(o);
  }
  // Dropping earlier carves first keeps a repeated add from carving the same obstacle twice.
  Uncarve(o);
  Carve(o);
}

void NavWorld::RemoveObstacle(NavObstacle* o) {
  Uncarve(o);
  Erase(obstacles_, o);
}

// Records the obstacle's state for OnAnimate to compare with. carved_ is set even if no surface
// took the obstacle, so one that is out of reach or refused is not retried each frame, only after
// it changes or a surface is recarved.
void NavWorld::Carve(NavObstacle* o) {
  o->carved_ = true;
  o->carvedAt_ = o->transform()->Position();
  o->carvedRotation_ = o->transform()->Rotation();
  o->carvedScale_ = o->transform()->LossyScale();
  o->carvedShape_ = o->shape;
  o->carvedCenter_ = o->center;
  o->carvedSize_ = o->size;
  o->carvedRadius_ = o->radius;
  for (NavSurface* s : surfaces_) CarveInto(o, s);
}

void NavWorld::CarveInto(NavObstacle* o, NavSurface* s) {
  NavSurfaceData* d = s->Data();
  if (!d) return;
  Vector3 omin, omax;
  o->WorldBounds(omin, omax);
  Vector3 offset = s->WorldOffset();
  // The margin matches how far AddToCache enlarges the shape, so an obstacle just outside the
  // bounds that would still cut into the mesh is not skipped.
  Vector3 grow(d->agentRadius, d->agentClimb + d->cellHeight, d->agentRadius);
  if (!Overlaps(omin - grow, omax + grow, d->boundsMin + offset, d->boundsMax + offset)) return;
  dtObstacleRef ref = 0;
  if (dtStatusFailed(AddToCache(d, *o, offset, &ref))) {
    Log::Warning("NavObstacle \"" + o->gameObject()->Name() +
                 "\" could not be carved: the surface holds its maximum of obstacles");
    return;
  }
  // The reference is the only handle for removing the carve later, so it is stored only once the
  // cache has accepted the obstacle.
  d->carves.push_back({o, ref});
}

void NavWorld::Uncarve(NavObstacle* o) {
  o->carved_ = false;
  for (NavSurface* s : surfaces_) {
    NavSurfaceData* d = s->Data();
    if (!d) continue;
    for (auto it = d->carves.begin(); it != d->carves.end();) {
      if (it->obstacle == o) {
        RemoveFromCache(d, it->ref);
        it = d->carves.erase(it);
      } else {
        ++it;
      }
    }
  }
}

// Runs after a rebuild and also when a surface has shifted. An unregistered surface is not carved,
// yet its riders are still placed, on whichever registered surface is near.
void NavWorld::SurfaceRebuilt(NavSurface* s, const std::vector<NavAgent*>& riders) {
  if (shutDown_) return;
  bool registered = std::find(surfaces_.begin(), surfaces_.end(), s) != surfaces_.end();
  if (NavSurfaceData* d = registered ? s->Data() : nullptr) {
    for (const NavSurfaceData::Carve& c : d->carves) RemoveFromCache(d, c.ref);
    d->carves.clear();
    // Must be updated with the carves, or OnAnimate would see a shift and recarve the surface
    // every frame.
    d->carveOffset = s->WorldOffset();
    // Only this surface: the obstacles keep their carves elsewhere.
    for (NavObstacle* o : obstacles_) CarveInto(o, s);
    Flush(d);
  }
  for (NavAgent* a : riders) {
    // Looked up by pointer alone, before any access, so a rider no longer registered is skipped.
    if (std::find(agents_.begin(), agents_.end(), a) != agents_.end()) {
      Place(a, a->transform()->Position());
    }
  }
}

NavSurface* NavWorld::FindSurface(const Vector3& world, const Vector3& extents,
                                  Vector3& nearest) const {
  NavSurface* best = nullptr;
  float bestDist = 0;
  for (NavSurface* s : surfaces_) {
    NavSurfaceData* d = s->Data();
    if (!d || !d->query) continue;
    Vector3 offset = s->WorldOffset();
    Vector3 local = world - offset;
    dtPolyRef ref = 0;
    float pt[3];
    // Detour reports success with a zero reference when no polygon lies within the extents, so
    // both are tested.
    if (dtStatusFailed(d->query->findNearestPoly(&local.x, &extents.x, &d->filter, &ref, pt)) ||
        !ref) {
      continue;
    }
    // Distances are compared at the height of the walkable triangles, so surfaces stacked above
    // each other are ranked by their real ground.
    Vector3 p(pt[0], d->SurfaceHeight(pt[0], pt[2], pt[1]), pt[2]);
    float dist = glm::distance(p, local);
    if (!best || dist < bestDist) {
      best = s;
      bestDist = dist;
      nearest = p + offset;
    }
  }
  return best;
}

// Leaves any current crowd first, so on failure the agent is on no surface and OnAnimate retries
// it while time runs.
bool NavWorld::Place(NavAgent* a, const Vector3& position) {
  Unplace(a);
  Vector3 nearest;
  NavSurface* s =
      FindSurface(position, placementExtents + Vector3(a->radius, 0, a->radius), nearest);
  if (!s) return false;
  NavSurfaceData* d = s->Data();
  Vector3 local = nearest - s->WorldOffset();
  dtCrowdAgentParams p = ParamsFor(*a);
  int idx = d->crowd->addAgent(&local.x, &p);
  if (idx < 0) {
    Log::Warning("NavAgent \"" + a->gameObject()->Name() + "\": the surface's crowd is full");
    return false;
  }
  a->surface_.Reset(s);
  a->crowdIndex_ = idx;
  if (a->updatePosition) a->transform()->SetPosition(nearest + Vector3(0, a->baseOffset, 0));
  // Read back from the transform, so that OnAnimate does not mistake this write for a move from
  // outside.
  a->lastWritten_ = a->transform()->Position();
  if (a->hasTarget_) {
    Vector3 dest = a->destination_;
    // A new crowd slot has no target, so the destination is requested again; if that is refused,
    // the agent gives it up.
    if (!a->SetDestination(dest)) a->hasTarget_ = false;
  }
  return true;
}

void NavWorld::Unplace(NavAgent* a) {
  NavSurface* s = a->surface_.Get();
  // Has to come before the surface is reset, while the agent can still report its destination
  // through it.
  if (a->IsOnNavMesh() && a->hasTarget_) a->destination_ = a->Destination();
  if (s && s->Data() && s->Data()->crowd && a->crowdIndex_ >= 0) {
    s->Data()->crowd->removeAgent(a->crowdIndex_);
  }
  a->surface_.Reset();
  a->crowdIndex_ = -1;
}

// Call only for agents on a mesh: the surface and crowd slot are used unchecked.
void NavWorld::WriteBack(NavAgent* a, float deltaTime) {
  NavSurface* s = a->surface_.Get();
  const dtCrowdAgent* ag = s->Data()->crowd->getAgent(a->crowdIndex_);
  Transform* t = a->transform();
  if (a->updatePosition) {
    const float* n = ag->npos;
    Vector3 world =
        Vector3(n[0], s->Data()->SurfaceHeight(n[0], n[2], n[1]), n[2]) + s->WorldOffset();
    t->SetPosition(world + Vector3(0, a->baseOffset, 0));
    a->lastWritten_ = t->Position();
  }
  if (a->updateRotation) {
    Vector3 v(ag->vel[0], 0, ag->vel[2]);
    // A nearly still agent has no meaningful heading, so it keeps its rotation.
    if (glm::length(v) > 0.05f) {
      Vector3 f = t->Forward();
      float current = std::atan2(f.x, f.z) * math::kRad2Deg;
      float target = std::atan2(v.x, v.z) * math::kRad2Deg;
      // Takes the shorter way round: from 170 to -170 degrees the difference of -340 becomes 20.
      // At angularSpeed 120 and a 0.1 s frame the step is 12, giving 182.
      float delta = std::remainder(target - current, 360.0f);
      float step = std::min(std::fabs(delta), a->angularSpeed * deltaTime);
      t->SetRotation(math::AngleAxis(current + std::copysign(step, delta), math::Up));
    }
  }
  if (a->hasTarget_ && !a->stopped_ && a->stoppingDistance > 0 &&
      ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
      a->RemainingDistance() <= a->stoppingDistance) {
    // Ends the crowd's steering but leaves hasTarget_ set, so a later placement requests the
    // destination again.
    s->Data()->crowd->resetMoveTarget(a->crowdIndex_);
  }
}

// Tiles left over pass to the next oldest build: with a budget of 4, a build finishing after 1
// leaves 3. The loop ends because StepBuild reports at least 1 for a running build.
int NavWorld::StepBuilds(int maxTiles) {
  int built = 0;
  while (built < maxTiles) {
    NavSurface* next = nullptr;
    for (NavSurface* s : surfaces_) {
      if (s->IsBuilding() && (!next || s->BuildSerial() < next->BuildSerial())) next = s;
    }
    if (!next) break;
    built += next->StepBuild(maxTiles - built);
  }
  return built;
}

void NavWorld::OnAnimate(float deltaTime) {
  // New tiles first, so agents waiting beside a surface can join them this frame.
  StepBuilds(std::max(0, buildTilesPerFrame));
  // Surfaces that moved (the level shift) and obstacles that moved are carved again.
  for (NavSurface* s : surfaces_) {
    NavSurfaceData* d = s->Data();
    if (d && glm::distance(s->WorldOffset(), d->carveOffset) > 1e-3f) SurfaceRebuilt(s, {});
  }
  for (NavObstacle* o : obstacles_) {
    const Transform* t = o->transform();
    if (!o->carved_ || glm::distance(t->Position(), o->carvedAt_) > o->moveThreshold ||
        math::Angle(t->Rotation(), o->carvedRotation_) > 1.0f ||
        glm::distance(t->LossyScale(), o->carvedScale_) > 1e-3f || o->shape != o->carvedShape_ ||
        o->center != o->carvedCenter_ || o->size != o->carvedSize_ ||
        o->radius != o->carvedRadius_) {
      Uncarve(o);
      Carve(o);
    }
  }
  // Done before agents are placed, so they join a mesh that already has this frame's carves.
  for (NavSurface* s : surfaces_) {
    if (NavSurfaceData* d = s->Data()) Flush(d);
  }
  // With time paused, tiles and carves still advance but agents stay untouched.
  if (deltaTime <= 0.0f) return;
  for (NavAgent* a : agents_) {
    if (!a->IsOnNavMesh()) {
      Place(a, a->transform()->Position());  // it may have been put on a surface since
    } else if (a->updatePosition &&
               glm::distance(a->transform()->Position(), a->lastWritten_) > 1e-3f) {
      Place(a, a->transform()->Position());  // moved from outside: start from there
    } else {
      // Sent each frame, so changes to speed, radius or avoidance made at run time take effect.
      dtCrowdAgentParams p = ParamsFor(*a);
      a->surface_->Data()->crowd->updateAgentParameters(a->crowdIndex_, &p);
    }
  }
  for (NavSurface* s : surfaces_) {
    NavSurfaceData* d = s->Data();
    if (d && d->crowd) d->crowd->update(deltaTime, nullptr);
  }
  for (NavAgent* a : agents_) {
    if (a->IsOnNavMesh()) WriteBack(a, deltaTime);
  }
}

bool NavWorld::SamplePosition(const Vector3& point, float maxDistance, Vector3& hit) const {
  Vector3 nearest;
  if (!FindSurface(point, Vector3(maxDistance), nearest)) return false;
  // The search covers a box, whose corners lie about 1.73 times maxDistance away; this cuts it
  // down to a sphere. hit is written only on success.
  if (glm::distance(nearest, point) > maxDistance) return false;
  hit = nearest;
  return true;
}

bool NavWorld::CalculatePath(const Vector3& from, const Vector3& to,
                             std::vector<Vector3>& corners) const {
  corners.clear();
  Vector3 start;
  NavSurface* s = FindSurface(from, placementExtents, start);
  if (!s) return false;
  NavSurfaceData* d = s->Data();
  // Applies pending carves first. Rebuilding a tile invalidates its polygon references, so both
  // ends are looked up after this.
  Flush(d);
  Vector3 offset = s->WorldOffset();
  Vector3 a = from - offset, b = to - offset;
  dtPolyRef startRef = 0, endRef = 0;
  float spos[3], epos[3];
  d->query->findNearestPoly(&a.x, &placementExtents.x, &d->filter, &startRef, spos);
  d->query->findNearestPoly(&b.x, &destinationExtents.x, &d->filter, &endRef, epos);
  if (!startRef || !endRef) return false;
  dtPolyRef path[512];
  int npath = 0;
  // When the goal cannot be reached, findPath still succeeds with a path to the closest polygon it
  // found; comparing the last polygon with endRef rejects that, as well as routes cut off at 512
  // polygons.
  if (dtStatusFailed(
          d->query->findPath(startRef, endRef, spos, epos, &d->filter, path, &npath, 512)) ||
      npath == 0 || path[npath - 1] != endRef) {
    return false;
  }
  float straight[512 * 3];
  int nstraight = 0;
  d->query->findStraightPath(spos, epos, path, npath, straight, nullptr, nullptr, &nstraight, 512);
  for (int i = 0; i < nstraight; ++i) {
    corners.push_back(Vector3(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]) + offset);
  }
  return nstraight > 0;
}

}  // namespace scrap
