// Rigidbody component: editor fields, velocities, mass properties, forces and sleeping.
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/physics/WorldImpl.h"

namespace scrap {

// Presents a Bullet body as a component. While state_ is set the body is in the world and calls
// reach Bullet; otherwise velocities and poses are kept in the fields or the transform, and forces
// are ignored. Property setters store the value and tell WorldImpl what changed, and those whose
// result is needed at once also flush. Forces skip kinematic bodies and end in Touch, so a
// sleeping body reacts to them.
SCRAP_REGISTER_COMPONENT(Rigidbody);

using physics_detail::FromBt;
using physics_detail::ToBt;

Rigidbody::~Rigidbody() {
  // OnDisable passes true here because the component lives on and may be enabled again; a
  // destroyed one has no further use for its state. A state parked by an earlier disable is freed
  // on the next line.
  if (state_) state_->world->RemoveBody(this, false);
  if (parked_) parked_->world->FreeParkedBody(this);
}

void Rigidbody::Load(ContentReader& reader) {
  Component::Load(reader);
  reader.Read("mass", mass_);
  reader.Read("drag", drag_);
  reader.Read("angularDrag", angularDrag_);
  reader.Read("maxAngularVelocity", maxAngularVelocity_);
  reader.Read("useGravity", useGravity_);
  reader.Read("isKinematic", isKinematic_);
  std::vector<std::string> frozen;
  if (reader.Read("constraints", frozen)) {
    static constexpr std::pair<const char*, RigidbodyConstraints> kNames[] = {
        {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
        {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
        {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
        {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
        {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
        {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
        {"FreezePosition", RigidbodyConstraints::FreezePosition},
        {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
        {"FreezeAll", RigidbodyConstraints::FreezeAll}};
    // A list in the content replaces the earlier constraints, and its names add up as bits:
    // FreezePositionX and FreezeRotationY give 1 | 16 = 17.
    constraints_ = RigidbodyConstraints::None;
    for (const std::string& name : frozen) {
      const auto* it = std::find_if(std::begin(kNames), std::end(kNames),
                                    [&](const auto& n) { return name == n.first; });
      if (it == std::end(kNames)) {
        // Reading stops at the first unknown name; the bits gathered before it stay set.
        reader.Fail("unknown constraint \"" + name + "\"");
        break;
      }
      constraints_ = constraints_ | it->second;
    }
  }
  reader.ReadEnum("interpolation", interpolation_, {"None", "Interpolate"});
  reader.ReadEnum("collisionDetection", collisionDetection_, {"Discrete", "Continuous"});
  // A successful read makes the value custom, whatever it holds, so a centre of (0,0,0) in the
  // content still overrides the one the colliders give.
  if (reader.Read("centerOfMass", centerOfMass_)) customCenterOfMass_ = true;
  if (reader.Read("inertiaTensor", inertiaTensor_)) customInertia_ = true;
  // Bullet treats a mass of 0 as a static body, so it cannot stand for a very light one.
  if (mass_ <= 0) reader.Fail("mass must be positive");
  if (drag_ < 0 || angularDrag_ < 0) reader.Fail("drag must not be negative");
}

void Rigidbody::OnEnable() {
  PhysicsWorld::For(gameObject()->GetScene()).Impl().AddBody(this);
}

void Rigidbody::OnDisable() {
  if (state_) state_->world->RemoveBody(this, true);
}

void Rigidbody::Touch() {
  // Forces activation, so the body is simulated again even if its island had gone to sleep.
  if (state_ && !isKinematic_) state_->body->activate(true);
}

void Rigidbody::SetMass(float mass) {
  // Written as a negation so that NaN is refused along with zero and negative masses; the old mass
  // then stays.
  if (!(mass > 0)) return;
  mass_ = mass;
  if (state_) state_->world->BodyMassChanged(this);
}

void Rigidbody::SetUseGravity(bool use) {
  useGravity_ = use;
  if (state_) state_->world->BodyFlagsChanged(this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  constraints_ = c;
  if (state_) state_->world->BodyFlagsChanged(this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  if (state_) {
    state_->world->BodyFlagsChanged(this);
    // Flushing here makes the switch take effect before the caller's next call rather than at the
    // next step.
    state_->world->Flush();
  }
}

void Rigidbody::SetInterpolation(RigidbodyInterpolation i) {
  interpolation_ = i;
}

void Rigidbody::SetCollisionDetection(CollisionDetectionMode mode) {
  collisionDetection_ = mode;
  if (state_) state_->world->BodyMassChanged(this);
}

Vector3 Rigidbody::Velocity() const {
  return state_ ? FromBt(state_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
  if (!state_) {
    velocity_ = v;
    return;
  }
  if (isKinematic_) return;
  state_->body->setLinearVelocity(ToBt(v));
  // Setting zero does not wake the body, so clearing the velocity of a sleeping one leaves it
  // asleep.
  if (v != Vector3(0)) Touch();
}

Vector3 Rigidbody::AngularVelocity() const {
  return state_ ? FromBt(state_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  if (!state_) {
    angularVelocity_ = w;
    return;
  }
  if (isKinematic_) return;
  state_->body->setAngularVelocity(ToBt(w));
  if (w != Vector3(0)) Touch();
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& p) const {
  if (!state_) return velocity_;
  btRigidBody* b = state_->body.get();
  // Bullet wants the offset from the centre of mass in world axes and adds the spin's share to the
  // linear velocity. A spin of (0,2,0) at offset (0,0,3) adds (6,0,0).
  return FromBt(b->getVelocityInLocalPoint(ToBt(p) - b->getCenterOfMassPosition()));
}

Vector3 Rigidbody::CenterOfMass() const {
  if (customCenterOfMass_) return centerOfMass_;
  if (state_) {
    // The automatic centre depends on the colliders, so pending changes are worked in before it is
    // read.
    state_->world->Flush();
    return state_->autoCenter;
  }
  return Vector3(0);
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
  centerOfMass_ = local;
  customCenterOfMass_ = true;
  if (state_) {
    // The change must be marked before the flush, or the flush would have nothing to apply for it.
    state_->world->BodyMassChanged(this);
    state_->world->Flush();
  }
}

void Rigidbody::ResetCenterOfMass() {
  customCenterOfMass_ = false;
  if (state_) {
    state_->world->BodyMassChanged(this);
    state_->world->Flush();
  }
}

Vector3 Rigidbody::WorldCenterOfMass() const {
  if (state_ && !state_->dormant) {  // a dormant body's Bullet pose waits for it to wake
    state_->world->Flush();
    return FromBt(state_->body->getCenterOfMassPosition());
  }
  // The local centre is rotated and shifted but not scaled, as it is given in unscaled object
  // axes.
  return transform()->Position() + transform()->Rotation() * CenterOfMass();
}

Vector3 Rigidbody::InertiaTensor() const {
  if (customInertia_) return inertiaTensor_;
  if (state_) {
    state_->world->Flush();
    return state_->autoInertia;
  }
  return inertiaTensor_;
}

void Rigidbody::SetInertiaTensor(const Vector3& diagonal) {
  // The automatic rotation is saved while customInertia_ is still false; after that the getter
  // returns the stored field, and the new diagonal would be paired with stale axes.
  if (!customInertia_) inertiaRotation_ = InertiaTensorRotation();
  // Keeps each axis positive: (0, 2, 3) becomes (0.000001, 2, 3).
  inertiaTensor_ = glm::max(diagonal, Vector3(1e-6f));
  customInertia_ = true;
  if (state_) {
    state_->world->BodyFlagsChanged(this);
    state_->world->Flush();
  }
}

Quaternion Rigidbody::InertiaTensorRotation() const {
  if (customInertia_) return inertiaRotation_;
  if (state_) {
    state_->world->Flush();
    return state_->autoRotation;
  }
  return inertiaRotation_;
}

void Rigidbody::SetInertiaTensorRotation(const Quaternion& q) {
  // The same order as in SetInertiaTensor: the automatic diagonal is saved before the flag hides
  // it.
  if (!customInertia_) inertiaTensor_ = InertiaTensor();
  inertiaRotation_ = glm::normalize(q);
  customInertia_ = true;
  if (state_) {
    state_->world->BodyMassChanged(this);
    state_->world->Flush();
  }
}

void Rigidbody::ResetInertiaTensor() {
  customInertia_ = false;
  if (state_) {
    state_->world->BodyMassChanged(this);
    state_->world->Flush();
  }
}

Vector3 Rigidbody::Position() const {
  return state_ ? state_->currPos : transform()->Position();
}
Quaternion Rigidbody::Rotation() const {
  return state_ ? state_->currRot : transform()->Rotation();
}

void Rigidbody::MovePosition(const Vector3& p) {
  if (!state_) {
    transform()->SetPosition(p);
    return;
  }
  // Only records the target for the next step. A second call before that step replaces the first.
  // Outside the world the transform moves at once instead.
  state_->movePos = p;
  state_->hasMovePos = true;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  if (!state_) {
    transform()->SetRotation(q);
    return;
  }
  state_->moveRot = glm::normalize(q);
  state_->hasMoveRot = true;
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
  // One NaN or infinite component makes the sum non-finite, so a single test covers all three and
  // keeps bad values out of the solver.
  if (!state_ || isKinematic_ || !std::isfinite(f.x + f.y + f.z)) return;
  btRigidBody* b = state_->body.get();
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(ToBt(f));
      break;
    case ForceMode::Acceleration:
      // Accelerations add up here, apart from Bullet's force total, so no mass enters into them at
      // this point.
      state_->pendingAccel += f;
      break;
    case ForceMode::Impulse:
      // Bullet divides by the mass: an impulse of 10 on a mass of 2 changes the velocity by 5
      // along an unfrozen axis.
      b->applyCentralImpulse(ToBt(f));
      break;
    case ForceMode::VelocityChange:
      b->setLinearVelocity(b->getLinearVelocity() + ToBt(f));
      break;
  }
  Touch();
}

void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) {
  AddForce(Rotation() * f, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
  if (!state_ || isKinematic_ || !std::isfinite(f.x + f.y + f.z)) return;
  // The lever arm below is measured from the centre of mass, so pending changes that could shift
  // it go in first.
  state_->world->Flush();
  btRigidBody* b = state_->body.get();
  btVector3 rel = ToBt(p) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      b->applyForce(ToBt(f), rel);
      break;
    case ForceMode::Acceleration:
      // Bullet divides the force by the mass again, so multiplying first cancels it: 3 on a mass
      // of 2 becomes a force of 6 and accelerates the centre by 3.
      b->applyForce(ToBt(f * mass_), rel);
      break;
    case ForceMode::Impulse:
      b->applyImpulse(ToBt(f), rel);
      break;
    case ForceMode::VelocityChange:
      b->applyImpulse(ToBt(f * mass_), rel);
      break;
  }
  Touch();
}

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
  if (!state_ || isKinematic_ || !std::isfinite(t.x + t.y + t.z)) return;
  btRigidBody* b = state_->body.get();
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(ToBt(t));
      break;
    case ForceMode::Acceleration:
      state_->pendingAngularAccel += t;
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(ToBt(t));
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + ToBt(t));
      break;
  }
  Touch();
}

void Rigidbody::AddRelativeTorque(const Vector3& t, ForceMode mode) {
  AddTorque(Rotation() * t, mode);
}

void Rigidbody::AddExplosionForce(float force, const Vector3& origin, float radius,
                                  float upwardsModifier, ForceMode mode) {
  if (!state_ || isKinematic_) return;
  state_->world->Flush();
  Vector3 com = WorldCenterOfMass();
  // The point of the body nearest to the blast: its colliders' bounds, else its centre of mass.
  Vector3 point = com;
  float best = std::numeric_limits<float>::max();
  for (const auto* cs : state_->record.colliders) {
    Vector3 q = cs->collider->ClosestPointOnBounds(origin);
    float d = glm::length(q - origin);
    // The strict comparison keeps the earlier collider when two are equally near. With no
    // colliders the loop leaves the centre of mass in place.
    if (d < best) {
      best = d;
      point = q;
    }
  }
  float distance = glm::length(point - origin);
  if (radius > 0 && distance > radius) return;
  // With radius 10 and distance 4 the factor is 0.6, so a force of 500 pushes with 300. It reaches
  // 0 exactly at the radius.
  float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
  // Lowers the source for the direction only; distance and fall-off keep the real origin. A blast
  // at (0,0,0), a point at (3,0,0) and a modifier of 3 give a push along (3,3,0), 45 degrees
  // upwards.
  Vector3 from = origin - Vector3(0, upwardsModifier, 0);
  Vector3 dir = point - from;
  // A source lying on the nearest point gives no direction, so the push goes towards the centre of
  // mass, and straight up if that coincides too. Without this, normalising would divide by zero.
  if (glm::length(dir) < 1e-5f) dir = com - from;
  if (glm::length(dir) < 1e-5f) dir = Vector3(0, 1, 0);
  AddForceAtPosition(glm::normalize(dir) * (force * falloff), point, mode);
}

bool Rigidbody::IsSleeping() const {
  // A body outside the world or a kinematic one counts as awake, whatever Bullet's activation
  // state says.
  return state_ && !isKinematic_ && !state_->body->isActive();
}

void Rigidbody::Sleep() {
  if (!state_ || isKinematic_) return;
  // The velocities are cleared before sleeping so that the body does not resume its old motion
  // when something wakes it.
  state_->body->setLinearVelocity(btVector3(0, 0, 0));
  state_->body->setAngularVelocity(btVector3(0, 0, 0));
  state_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  Touch();
}

}  // namespace scrap
