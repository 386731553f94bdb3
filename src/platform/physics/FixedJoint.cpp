// FixedJoint component: editor fields and registration with the world.
#include "platform/physics/FixedJoint.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/WorldImpl.h"

namespace scrap {

// Holds a joint's settings and keeps the physics world informed of them. OnEnable registers the
// joint, OnDisable and the destructor remove it, and the setters here end in Rebuild, which only
// raises flags for the world to act on.
SCRAP_REGISTER_COMPONENT(FixedJoint);

FixedJoint::~FixedJoint() {
  if (state_) state_->world->RemoveJoint(this);
}

void FixedJoint::Rebuild() {
  if (!state_) return;
  // One flag marks this joint, the other tells the world that something in it changed, so several
  // edits in a row just set the same flags again.
  state_->dirty = true;
  state_->world->dirty = true;
}

void FixedJoint::SetConnectedBody(Rigidbody* body) {
  connectedBody_.Reset(body);
  measured_ = false;
  Rebuild();
}

void FixedJoint::SetAnchor(const Vector3& a) {
  anchor_ = a;
  // A measurement made for the old anchor no longer fits, so it is dropped; SetConnectedAnchor
  // leaves it standing.
  measured_ = false;
  Rebuild();
}

void FixedJoint::SetConnectedAnchor(const Vector3& a) {
  connectedAnchor_ = a;
  Rebuild();
}

void FixedJoint::SetEnableCollision(bool e) {
  enableCollision_ = e;
  Rebuild();
}

void FixedJoint::SetBreakForce(float f) {
  breakForce_ = f;
  Rebuild();
}

bool FixedJoint::IsBroken() const {
  return state_ && state_->broken;
}

void FixedJoint::Load(ContentReader& reader) {
  Component::Load(reader);
  reader.Read("connectedBody", connectedBody_);
  reader.Read("anchor", anchor_);
  reader.Read("connectedAnchor", connectedAnchor_);
  reader.Read("autoConfigureConnectedAnchor", autoConfigure_);
  reader.Read("enableCollision", enableCollision_);
  reader.Read("breakForce", breakForce_);
}

void FixedJoint::OnEnable() {
  // Switching the joint on re-measures the connected anchor.
  measured_ = false;
  PhysicsWorld::For(gameObject()->GetScene()).Impl().AddJoint(this);
}

void FixedJoint::OnDisable() {
  if (state_) state_->world->RemoveJoint(this);
}

}  // namespace scrap
