// Joint components: editor fields and registration with the world.
#include "platform/physics/Joint.h"

#include <nlohmann/json.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/WorldImpl.h"

namespace scrap {

// Holds the joints' settings and tells the physics world when they change. Setters do not touch
// the Bullet constraint: they store the value and call Rebuild, which only raises flags for the
// world to act on later. Changes to the connected body or the anchor also clear measured_, because
// a rest pose measured earlier no longer fits. Each Load reads the shared fields first, then its
// own, and then checks that the values make sense together.
SCRAP_REGISTER_COMPONENT(FixedJoint);
SCRAP_REGISTER_COMPONENT(HingeJoint);
SCRAP_REGISTER_COMPONENT(CharacterJoint);

Joint::~Joint() {
  if (state_) state_->world->RemoveJoint(this, false);
  if (parked_) parked_->world->FreeParkedJoint(this);
}

void Joint::Rebuild() {
  // A joint outside the world has nothing to mark; its fields simply keep the new values.
  if (!state_) return;
  // Two flags are needed: this one tells which joint changed, the world's tells that there is
  // something to look for.
  state_->dirty = true;
  state_->world->dirty = true;
}

void Joint::SetConnectedBody(Rigidbody* body) {
  connectedBody_.Reset(body);
  measured_ = false;
  Rebuild();
}

void Joint::SetAnchor(const Vector3& a) {
  anchor_ = a;
  measured_ = false;
  Rebuild();
}

void Joint::SetConnectedAnchor(const Vector3& a) {
  // measured_ stays as it is, unlike in SetAnchor: asking for a new measurement could overwrite
  // the anchor just given.
  connectedAnchor_ = a;
  Rebuild();
}

void Joint::SetEnableCollision(bool e) {
  enableCollision_ = e;
  Rebuild();
}

void Joint::SetBreakForce(float f) {
  breakForce_ = f;
  Rebuild();
}

bool Joint::IsBroken() const {
  // A joint that is out of the world reports false, even if it broke earlier.
  return state_ && state_->broken;
}

void Joint::Load(ContentReader& reader) {
  Component::Load(reader);
  reader.Read("connectedBody", connectedBody_);
  reader.Read("anchor", anchor_);
  reader.Read("connectedAnchor", connectedAnchor_);
  reader.Read("autoConfigureConnectedAnchor", autoConfigure_);
  reader.Read("enableCollision", enableCollision_);
  reader.Read("breakForce", breakForce_);
}

void Joint::OnEnable() {
  // Switching the joint on re-measures the connected anchor.
  measured_ = false;
  PhysicsWorld::For(gameObject()->GetScene()).Impl().AddJoint(this);
}

void Joint::OnDisable() {
  if (state_) state_->world->RemoveJoint(this, true);
}

namespace {
// A limit is a number of degrees, or {"limit": degrees} as some editors write it.
void ReadLimit(ContentReader& reader, const char* field, float& out) {
  const nlohmann::json* v = reader.Take(field);
  // An absent field leaves out as it was, so the joint's default limit stands.
  if (!v) return;
  if (v->is_object()) {
    ContentReader lr(reader.Context(), *v, reader.Where() + "/" + field);
    lr.Require("limit", out);
    lr.Take("bounciness");  // accepted and unused: limits here are hard stops
    lr.Take("contactDistance");
    lr.CheckAllRead();
    return;
  }
  // Wraps the plain value in an object of one field, so the reader's usual number check and error
  // path apply: -20 for lowTwistLimit becomes {"lowTwistLimit": -20}.
  nlohmann::json fields = nlohmann::json::object();
  fields[field] = *v;
  ContentReader lr(reader.Context(), fields, reader.Where());
  lr.Read(field, out);
}
}  // namespace

void HingeJoint::SetAxis(const Vector3& axis) {
  axis_ = axis;
  Rebuild();
}

void HingeJoint::SetLimits(bool use, const JointLimits& limits) {
  useLimits_ = use;
  limits_ = limits;
  Rebuild();
}

float HingeJoint::Angle() const {
  const physics_detail::JointState* s = StateForWorld();
  if (!s || !s->constraint) return 0;
  // The cast is unchecked and relies on a HingeJoint's constraint being a btHingeConstraint.
  // Bullet gives the angle in radians.
  auto* hinge = static_cast<btHingeConstraint*>(s->constraint.get());
  return glm::degrees(static_cast<float>(hinge->getHingeAngle()));
}

void HingeJoint::Load(ContentReader& reader) {
  Joint::Load(reader);
  reader.Read("axis", axis_);
  reader.Read("useLimits", useLimits_);
  if (const nlohmann::json* l = reader.Take("limits")) {
    ContentReader lr(reader.Context(), *l, reader.Where() + "/limits");
    if (!l->is_object()) lr.Fail("expected {\"min\": degrees, \"max\": degrees}");
    lr.Read("min", limits_.min);
    lr.Read("max", limits_.max);
    lr.CheckAllRead();
    // Equal limits pass, which allows a hinge held at one angle.
    if (limits_.min > limits_.max) lr.Fail("min is above max");
  }
  if (glm::length(axis_) < 1e-6f) reader.Fail("\"axis\" must not be the zero vector");
}

void CharacterJoint::Load(ContentReader& reader) {
  Joint::Load(reader);
  reader.Read("axis", axis);
  reader.Read("swingAxis", swingAxis);
  ReadLimit(reader, "lowTwistLimit", lowTwistLimit);
  ReadLimit(reader, "highTwistLimit", highTwistLimit);
  ReadLimit(reader, "swing1Limit", swing1Limit);
  ReadLimit(reader, "swing2Limit", swing2Limit);
  if (glm::length(axis) < 1e-6f) reader.Fail("\"axis\" must not be the zero vector");
  // The cross product's length is the part of swingAxis at right angles to axis. For axis (1, 0,
  // 0), a swingAxis of (2, 0, 0) gives 0 and fails, while (1, 1, 0) gives 1. The zero check on
  // axis comes first because normalize divides by the length.
  if (glm::length(glm::cross(glm::normalize(axis), swingAxis)) < 1e-6f)
    reader.Fail("\"swingAxis\" must not be zero or parallel to \"axis\"");
  if (lowTwistLimit > highTwistLimit) reader.Fail("lowTwistLimit is above highTwistLimit");
  if (swing1Limit < 0 || swing2Limit < 0) reader.Fail("swing limits must not be below 0");
}

}  // namespace scrap
