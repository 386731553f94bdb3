// The physics seam the game talks to: rigid bodies, colliders, joints (fixed, hinge, character),
// layers and the scene queries (ray, sphere cast, sphere overlap).
#pragma once

#include <span>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Layers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace scrap {

/// Static facade over the current scene's PhysicsWorld and physics settings. Queries see the
/// poses of the last step (plus colliders added since); they allocate nothing. A new scene starts
/// from the defaults (every layer collides with every layer) until its settings are loaded.
class Physics {
 public:
  /// Closest hit along the ray within maxDistance.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, LayerMask mask = LayerMask::Everything(),
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction,
                      float maxDistance = kInfinity, LayerMask mask = LayerMask::Everything(),
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// First collider met by a sphere swept along direction; colliders already overlapping the
  /// sphere at the start are not reported.
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                         RaycastHit& hit, float maxDistance = kInfinity,
                         LayerMask mask = LayerMask::Everything(),
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Every collider touching or inside the sphere, into the caller's buffer; returns the count
  /// written (at most results.size()).
  static int OverlapSphereNonAlloc(
      const Vector3& center, float radius, std::span<Collider*> results,
      LayerMask mask = LayerMask::Everything(),
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Same into an internal buffer reused by the next call (up to 256 colliders).
  static std::span<Collider* const> OverlapSphere(
      const Vector3& center, float radius, LayerMask mask = LayerMask::Everything(),
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  /// Reads layer names, the collision matrix, gravity, sleep thresholds and the trigger policy
  /// of queries (content/physics.json) into the current scene, replacing what it had. Throws
  /// ContentError on a malformed document (the scene keeps its settings).
  static void LoadSettings(const nlohmann::json& settings,
                           const std::string& file = "physics.json");

  static Vector3 Gravity();
  static void SetGravity(const Vector3& g);
  static bool QueriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  /// Layers that layer collides with.
  static LayerMask CollisionMask(int layer);
};

}  // namespace scrap
