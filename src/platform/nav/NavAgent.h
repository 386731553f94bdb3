// A navigation agent: walks its object over a navigation surface towards a destination,
// steering around other agents and carved obstacles.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"

namespace scrap {

class NavSurface;

/// Enabled, it joins the crowd of the surface under it and moves its Transform every frame
/// (in the animation phase); disabled, it leaves the crowd and the object stays where it is.
/// Moving the Transform from outside places the agent again where it was put.
class NavAgent : public Component {
 public:
  // Editor fields.
  float speed = 3.5f;           // top speed, units per second
  float acceleration = 8.0f;    // units per second squared
  float angularSpeed = 120.0f;  // degrees per second the object turns to face its motion
  float radius = 0.5f;
  float height = 2.0f;
  float stoppingDistance = 0.0f;  // it stops this close to its destination
  float baseOffset = 0.0f;        // height of the object above the surface
  int avoidanceQuality = 3;       // 0 (none) to 3 (best)
  bool updatePosition = true;
  bool updateRotation = true;

  ~NavAgent() override;
  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnDisable() override;

  /// Asks for a path to the nearest walkable place to target on the agent's surface (looked
  /// for within NavWorld::destinationExtents, then eight times as far). False (and nothing
  /// changes) when the agent is not on a surface or nothing walkable is within reach.
  bool SetDestination(const Vector3& target);
  /// Where the agent is heading (its current destination on the surface).
  Vector3 Destination() const;
  bool HasPath() const { return hasTarget_; }
  /// Stops following the path; SetDestination starts again.
  void ResetPath();
  /// Halts (true) or resumes (false) the current path.
  void SetStopped(bool stopped);
  bool IsStopped() const { return stopped_; }
  /// Places the agent at a new position at once.
  bool Warp(const Vector3& position);

  /// True while the agent stands on a navigation surface and walks in its crowd.
  bool IsOnNavMesh() const { return surface_.Get() != nullptr && crowdIndex_ >= 0; }
  /// Path distance left to the destination (straight beyond the corners known); 0 without one.
  float RemainingDistance() const;
  /// World velocity of the last step.
  Vector3 Velocity() const;
  NavSurface* Surface() const { return surface_.Get(); }

 private:
  friend class NavWorld;
  Ref<NavSurface> surface_;
  int crowdIndex_ = -1;
  Vector3 destination_{0};       // world, as of the last time it was set or left the surface
  Vector3 destinationLocal_{0};  // on the surface, in its mesh space
  Vector3 lastWritten_{0};
  bool hasTarget_ = false;
  bool stopped_ = false;
  bool registered_ = false;
};

}  // namespace scrap
