// A joint that locks two bodies (or a body and the world) in their relative pose.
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

/// Holds this object's Rigidbody to connectedBody (the world when empty). With
/// autoConfigureConnectedAnchor the connected anchor and relative rotation are taken from the
/// poses at the moment the joint is enabled, so switching it off and on re-measures them.
class FixedJoint : public Component {
 public:
  ~FixedJoint() override;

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
  /// Force above which the joint breaks (and disables itself); infinity never.
  float BreakForce() const { return breakForce_; }
  void SetBreakForce(float f);
  bool IsBroken() const;

  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct physics_detail::WorldImpl;
  void Rebuild();
  physics_detail::JointState* state_ = nullptr;
  Ref<Rigidbody> connectedBody_;
  Vector3 anchor_{0};
  Vector3 connectedAnchor_{0};
  Quaternion connectedRotation_{1, 0, 0, 0};  // this body's rotation in the connected frame
  bool autoConfigure_ = true;
  bool measured_ = false;
  bool enableCollision_ = false;
  float breakForce_ = std::numeric_limits<float>::infinity();
};

}  // namespace scrap
