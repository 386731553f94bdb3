// The scene's physics subsystem: steps the simulation, syncs transforms and sends the collision
// and trigger callbacks.
#pragma once

#include <memory>
#include <span>

#include "platform/engine/Layers.h"
#include "platform/engine/Subsystem.h"
#include "platform/physics/PhysicsTypes.h"

namespace scrap {

class Scene;
namespace physics_detail {
struct WorldImpl;
}

/// One simulation per scene, added on first use by any physics component or query.
class PhysicsWorld : public Subsystem {
 public:
  explicit PhysicsWorld(Scene* scene);
  ~PhysicsWorld() override;

  /// The scene's world, created when missing.
  static PhysicsWorld& For(Scene* scene);

  /// Moved transforms into the simulation, one step, poses back, then the callbacks.
  void Step(float step);

  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
               LayerMask mask, QueryTriggerInteraction triggers);
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                  float maxDistance, LayerMask mask, QueryTriggerInteraction triggers);
  /// Writes up to out.size() colliders touching the sphere; returns how many were written.
  int OverlapSphere(const Vector3& center, float radius, std::span<Collider*> out, LayerMask mask,
                    QueryTriggerInteraction triggers);

  /// Applies the scene's physics settings (gravity, sleep thresholds) to this world.
  void ApplySettings();
  /// Number of bodies and collision objects in the simulation (for tests and tools).
  int BodyCount() const;
  int CollisionObjectCount() const;

  int Order() const override { return 100; }
  void OnInput() override;
  void OnFixedStep(float step) override;

  physics_detail::WorldImpl& Impl() { return *impl_; }

 private:
  std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace scrap
