// Joints between two bodies (or a body and the world): fixed, hinge and character joints.
#pragma once

#include <limits>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"

namespace scrap {

class Rigidbody;
namespace physics_detail {
struct JointState;
struct WorldImpl;
}  // namespace physics_detail

/// What every joint has: this object's Rigidbody held to connectedBody (the world when empty)
/// at an anchor. With autoConfigureConnectedAnchor the connected anchor and the relative
/// rotation are taken from the poses at the moment the joint is first built, so the pose the
/// bodies stand in then is the joint's rest pose; switching the joint off and on re-measures.
class Joint : public Component {
 public:
  enum class Kind { Fixed, Hinge, Character };
  ~Joint() override;
  virtual Kind JointKind() const = 0;

  Rigidbody* ConnectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(Rigidbody* body);
  /// Anchor in this object's local space.
  const Vector3& Anchor() const { return anchor_; }
  void SetAnchor(const Vector3& a);
  /// Anchor in the connected body's local space (world space without one).
  const Vector3& ConnectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(const Vector3& a);
  bool AutoConfigureConnectedAnchor() const { return autoConfigure_; }
  void SetAutoConfigureConnectedAnchor(bool a) { autoConfigure_ = a; }
  bool EnableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool e);
  /// Force above which the joint breaks (and stops acting); infinity never.
  float BreakForce() const { return breakForce_; }
  void SetBreakForce(float f);
  bool IsBroken() const;

  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  void Rebuild();
  const physics_detail::JointState* StateForWorld() const { return state_; }

 private:
  friend struct physics_detail::WorldImpl;
  physics_detail::JointState* state_ = nullptr;
  physics_detail::JointState* parked_ = nullptr;  // kept while switched off
  Ref<Rigidbody> connectedBody_;
  Vector3 anchor_{0};
  Vector3 connectedAnchor_{0};
  Quaternion connectedRotation_{1, 0, 0, 0};  // this body's rotation in the connected frame
  bool autoConfigure_ = true;
  bool measured_ = false;
  bool enableCollision_ = false;
  float breakForce_ = std::numeric_limits<float>::infinity();
};

/// Locks the two bodies in their relative pose.
class FixedJoint : public Joint {
 public:
  Kind JointKind() const override { return Kind::Fixed; }
};

/// Angle limits of a hinge, degrees, relative to the rest pose.
struct JointLimits {
  float min = 0;
  float max = 0;
};

/// Turns about one axis (in this object's local space) through the anchor; with useLimits the
/// angle from the rest pose stays within limits.
class HingeJoint : public Joint {
 public:
  Kind JointKind() const override { return Kind::Hinge; }
  const Vector3& Axis() const { return axis_; }
  void SetAxis(const Vector3& axis);
  bool UseLimits() const { return useLimits_; }
  const JointLimits& Limits() const { return limits_; }
  void SetLimits(bool use, const JointLimits& limits);
  /// Angle from the rest pose about the axis, degrees (0 outside a simulation).
  float Angle() const;

  void Load(ContentReader& reader) override;

 private:
  Vector3 axis_{1, 0, 0};
  JointLimits limits_;
  bool useLimits_ = false;
};

/// A ball joint for limbs: twist about axis between lowTwistLimit and highTwistLimit, swing
/// about swingAxis up to swing1Limit and about the axis at right angles to both up to
/// swing2Limit (degrees, from the rest pose; axes in this object's local space).
class CharacterJoint : public Joint {
 public:
  Kind JointKind() const override { return Kind::Character; }
  Vector3 axis{1, 0, 0};
  Vector3 swingAxis{0, 1, 0};
  float lowTwistLimit = -20;
  float highTwistLimit = 70;
  float swing1Limit = 40;
  float swing2Limit = 40;
  /// Applies changed axes or limits at the next step.
  void Apply() { Rebuild(); }

  void Load(ContentReader& reader) override;
};

}  // namespace scrap
