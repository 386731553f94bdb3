// Value types of the physics seam: bounds, materials, force modes, contacts and query hits.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/engine/MathTypes.h"

namespace scrap {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

/// An axis-aligned box in world space.
struct Bounds {
  Vector3 center{0};
  Vector3 extents{0};  // half the size
  Vector3 Min() const { return center - extents; }
  Vector3 Max() const { return center + extents; }
  Vector3 Size() const { return extents * 2.0f; }
  bool Contains(const Vector3& p) const;
  /// The point of the box nearest to p (p itself when inside).
  Vector3 ClosestPoint(const Vector3& p) const;
  static Bounds FromMinMax(const Vector3& min, const Vector3& max) {
    return {(min + max) * 0.5f, (max - min) * 0.5f};
  }
};

/// How two touching colliders mix a value. When their modes differ, the one later in this list
/// wins (Maximum over Multiply over Minimum over Average).
enum class PhysicsCombine { Average, Minimum, Multiply, Maximum };

/// Combines a with b under the stronger of the two modes.
float CombinePhysics(float a, PhysicsCombine modeA, float b, PhysicsCombine modeB);

/// Surface response of a collider. Two touching colliders average their values unless one asks
/// for another combine mode (a frictionless wheel uses Minimum).
struct PhysicsMaterial {
  float friction = 0.6f;
  float bounciness = 0.0f;
  PhysicsCombine frictionCombine = PhysicsCombine::Average;
  PhysicsCombine bounceCombine = PhysicsCombine::Average;
  bool operator==(const PhysicsMaterial&) const = default;
};

/// How AddForce and AddTorque interpret their vector: a force over the step (mass-dependent),
/// an acceleration over the step, an instant impulse (mass-dependent), or an instant change of
/// velocity.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Whether a query sees trigger colliders: the global setting (content/physics.json), never, or
/// always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

/// None: the transform shows the pose of the last step. Interpolate: it shows the pose between
/// the last two steps that matches the frame's game time.
enum class RigidbodyInterpolation { None, Interpolate };

/// Axes a body may not move along or turn about, in world axes, combined as bits. A car that
/// drives along one road freezes its sideways slide and its yaw and roll this way.
enum class RigidbodyConstraints : unsigned {
  None = 0,
  FreezePositionX = 1u << 0,
  FreezePositionY = 1u << 1,
  FreezePositionZ = 1u << 2,
  FreezeRotationX = 1u << 3,
  FreezeRotationY = 1u << 4,
  FreezeRotationZ = 1u << 5,
  FreezePosition = 7u,
  FreezeRotation = 7u << 3,
  FreezeAll = 63u,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints c) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(c)) == static_cast<unsigned>(c);
}

/// Discrete tests poses at steps only; Continuous also sweeps fast bodies between steps.
enum class CollisionDetectionMode { Discrete, Continuous };

/// One point of a contact between two colliders.
struct ContactPoint {
  Vector3 point{0};
  /// Unit normal pointing from the other collider towards this one.
  Vector3 normal{0, 1, 0};
  /// Distance between the surfaces, negative while they overlap.
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

/// What a collision callback receives: the other party and the contact points of this step.
/// The contact array lives only during the callback.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the body the other collider belongs to, if any
  /// Velocity of this party relative to the other one at the first contact.
  Vector3 relativeVelocity{0};
  /// Sum of the impulses the solver applied at the contacts this step.
  Vector3 impulse{0};
  const ContactPoint* contacts = nullptr;
  int contactCount = 0;

  GameObject* gameObject() const;
  Transform* transform() const;
  const ContactPoint& GetContact(int index) const { return contacts[index]; }
};

/// Result of a ray or sphere cast.
struct RaycastHit {
  Vector3 point{0};
  Vector3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const;
  Transform* transform() const;
};

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

}  // namespace scrap
