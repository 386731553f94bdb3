// A simulated body: the colliders on its object and on child objects without a body of their own
// form its shape; after each step its pose is written back to the transform.
#pragma once

#include "platform/engine/Component.h"
#include "platform/physics/PhysicsTypes.h"

namespace scrap {

namespace physics_detail {
struct BodyState;
struct WorldImpl;
}  // namespace physics_detail

/// Rigid body component. Drag damps velocity by 1 / (1 + drag × step) every step.
class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float Mass() const { return mass_; }
  void SetMass(float mass);
  float Drag() const { return drag_; }
  void SetDrag(float drag) { drag_ = drag < 0 ? 0 : drag; }
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag) { angularDrag_ = drag < 0 ? 0 : drag; }
  /// Angular speed limit in radians per second (default 7).
  float MaxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float w) { maxAngularVelocity_ = w; }
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  RigidbodyConstraints Constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints c);
  bool IsKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  RigidbodyInterpolation Interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation i);
  CollisionDetectionMode CollisionDetection() const { return collisionDetection_; }
  void SetCollisionDetection(CollisionDetectionMode mode);

  Vector3 Velocity() const;
  void SetVelocity(const Vector3& v);
  /// Radians per second, world axes.
  Vector3 AngularVelocity() const;
  void SetAngularVelocity(const Vector3& w);
  /// Velocity of the body's material at a world point.
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;

  /// Centre of mass relative to the object's origin (object axes, unscaled).
  Vector3 CenterOfMass() const;
  void SetCenterOfMass(const Vector3& local);
  /// Back to the centre the colliders give.
  void ResetCenterOfMass();
  Vector3 WorldCenterOfMass() const;
  /// Diagonal inertia tensor, in the axes given by InertiaTensorRotation().
  Vector3 InertiaTensor() const;
  void SetInertiaTensor(const Vector3& diagonal);
  Quaternion InertiaTensorRotation() const;
  void SetInertiaTensorRotation(const Quaternion& q);
  /// Back to the tensor and rotation the colliders give.
  void ResetInertiaTensor();

  /// The simulated pose (the transform may show an interpolated one).
  Vector3 Position() const;
  Quaternion Rotation() const;
  /// Moves with the next step: a kinematic body sweeps there (pushing what it meets), a dynamic
  /// body is placed there keeping its velocity.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                          ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  /// A push away from origin, falling off linearly to 0 at radius (radius 0: no fall-off), at
  /// the body's point nearest to origin. upwardsModifier lowers the origin of the direction only,
  /// which lifts the push.
  void AddExplosionForce(float force, const Vector3& origin, float radius,
                         float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct physics_detail::WorldImpl;
  void Touch();  // wakes the body in the world
  physics_detail::BodyState* state_ = nullptr;
  physics_detail::BodyState* parked_ = nullptr;  // kept while switched off
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = 7.0f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  CollisionDetectionMode collisionDetection_ = CollisionDetectionMode::Discrete;
  // Values kept while the body is outside the world.
  Vector3 velocity_{0}, angularVelocity_{0};
  Vector3 centerOfMass_{0};
  Vector3 inertiaTensor_{1};
  Quaternion inertiaRotation_{1, 0, 0, 0};
  bool customCenterOfMass_ = false;
  bool customInertia_ = false;
};

}  // namespace scrap
