// The navigation subsystem: keeps the scene's surfaces, agents and obstacles, carves the
// obstacles into the surfaces and moves the crowds once per frame.
#pragma once

#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Subsystem.h"

namespace scrap {

class NavAgent;
class NavObstacle;
class NavSurface;
class Scene;

/// Runs in the animation phase (after the frame's updates and tweens, before the late
/// updates): agents set their destinations in Update and the cameras see where they got to.
/// Everything runs in registration order, so a run replays exactly. Requested surface builds
/// get a fixed number of tiles per frame (a tile count, not a time, for the same reason).
class NavWorld : public Subsystem {
 public:
  /// The navigation of scene, added on first use.
  static NavWorld& Get(Scene& scene);
  /// The navigation of the current scene (added on first use), or null without a scene.
  static NavWorld* Current();

  /// How far around an agent's position a surface is looked for (half extents).
  Vector3 placementExtents{1.0f, 2.0f, 1.0f};
  /// How far around a destination a walkable place is looked for (half extents).
  Vector3 destinationExtents{5.0f, 10.0f, 5.0f};
  /// Tiles of requested surface builds (NavSurface::RequestBuild) built per frame, over all
  /// surfaces, the oldest request first.
  int buildTilesPerFrame = 6;

  ~NavWorld() override;
  void OnAnimate(float deltaTime) override;
  void OnSceneShutdown() override;
  /// Builds up to maxTiles tiles of requested surface builds (OnAnimate does this first with
  /// buildTilesPerFrame); returns how many.
  int StepBuilds(int maxTiles);

  /// The nearest walkable position to point within maxDistance (on any surface).
  bool SamplePosition(const Vector3& point, float maxDistance, Vector3& hit) const;
  /// The corners of the shortest path between two points on the same surface; false when
  /// either end is off every surface or no path joins them.
  bool CalculatePath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) const;

  // Called by the components.
  void AddSurface(NavSurface* s);
  void RemoveSurface(NavSurface* s);
  void AddAgent(NavAgent* a);
  void RemoveAgent(NavAgent* a);
  void AddObstacle(NavObstacle* o);
  void RemoveObstacle(NavObstacle* o);
  /// A surface was rebuilt: its old crowd is gone; place its agents and obstacles again.
  void SurfaceRebuilt(NavSurface* s, const std::vector<NavAgent*>& agents);
  /// Puts an agent on the nearest surface at position; false when none is near.
  bool Place(NavAgent* a, const Vector3& position);
  /// Takes an agent off its surface's crowd.
  void Unplace(NavAgent* a);
  const std::vector<NavAgent*>& Agents() const { return agents_; }

 private:
  NavSurface* FindSurface(const Vector3& world, const Vector3& extents, Vector3& nearest) const;
  void Carve(NavObstacle* o);
  void CarveInto(NavObstacle* o, NavSurface* s);
  void Uncarve(NavObstacle* o);
  void WriteBack(NavAgent* a, float deltaTime);

  std::vector<NavSurface*> surfaces_;
  std::vector<NavAgent*> agents_;
  std::vector<NavObstacle*> obstacles_;
  bool shutDown_ = false;
};

}  // namespace scrap
