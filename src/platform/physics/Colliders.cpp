// Collider components: editor fields, registration with the world, bounds and closest points.
#include <algorithm>
#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/physics/WorldImpl.h"

namespace scrap {

// Keeps the colliders' own fields and passes each change on to the physics world. A collider that
// takes part in the world has state_, one that was switched off may have parked_, and one that was
// never enabled has neither. Setters store the value first and then, where the shape is affected,
// go through ShapeChanged, which picks the world or the parked state. OnEnable and OnDisable move
// the collider in and out of its scene's world. For bounds and nearest points the subclasses
// answer in unscaled local space, and the base class converts to and from world space.
SCRAP_REGISTER_COMPONENT(BoxCollider);
SCRAP_REGISTER_COMPONENT(SphereCollider);
SCRAP_REGISTER_COMPONENT(CapsuleCollider);
SCRAP_REGISTER_COMPONENT(MeshCollider);

// Compares the distance from the center on each axis with the half-size, so a point on a face
// counts as inside: with extents of 1, x = 1 is in and x = 1.01 is out.
bool Bounds::Contains(const Vector3& p) const {
  Vector3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

Vector3 Bounds::ClosestPoint(const Vector3& p) const {
  return glm::clamp(p, Min(), Max());
}

GameObject* Collision::gameObject() const {
  return collider ? collider->gameObject() : nullptr;
}
Transform* Collision::transform() const {
  return collider ? collider->transform() : nullptr;
}
Rigidbody* RaycastHit::rigidbody() const {
  return collider ? collider->AttachedRigidbody() : nullptr;
}
// A hit on a child collider of a compound body gives the body's transform, not the child's; the
// collider's own transform is used when no body is found.
Transform* RaycastHit::transform() const {
  if (!collider) return nullptr;
  Rigidbody* rb = collider->AttachedRigidbody();
  return rb ? rb->transform() : collider->transform();
}

// Lets go of whichever state is held, since both point back to this collider. The false marks a
// removal for good, where OnDisable passes true.
Collider::~Collider() {
  if (state_) state_->world->RemoveCollider(this, false);
  if (parked_) parked_->world->FreeParkedCollider(this);
}

void Collider::SetIsTrigger(bool trigger) {
  // Setting the same value again must not cost a shape change in the world.
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

void Collider::SetMaterial(const PhysicsMaterial& m) {
  material_ = m;
  // Friction and bounciness are written straight to the Bullet object only when its record has no
  // body. Otherwise just the stored material changes here.
  if (state_ && state_->record && !state_->record->body) {
    state_->record->object->setFriction(m.friction);
    state_->record->object->setRestitution(m.bounciness);
  }
}

void Collider::ShapeChanged() {
  if (state_) {
    state_->world->ColliderChanged(this);
  } else if (parked_) {
    parked_->shapeDirty = true;  // rebuilt when it is switched on again
  }
}

Rigidbody* Collider::AttachedRigidbody() const {
  // The body the world has already linked is the quick answer. Without one the search climbs from
  // this object to the root, so a Rigidbody on the same object wins over one on an ancestor.
  if (state_ && state_->body) return state_->body->rb;
  if (!gameObject()) return nullptr;
  for (Transform* t = transform(); t; t = t->Parent()) {
    if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
  }
  return nullptr;
}

// Encloses the eight transformed corners of the local box, so a rotated shape can get a box larger
// than itself: a sphere of radius 1 turned 45 degrees about y reports about 1.41 as its half-size
// in x and z.
Bounds Collider::GetBounds() const {
  const Transform* t = transform();
  if (!state_) return {t->Position(), Vector3(0)};
  Vector3 mn, mx;
  LocalBounds(mn, mx);
  const Matrix4& m = t->LocalToWorldMatrix();
  // Starts inside out, so the first corner replaces both values.
  Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i choose max or min for x, y and z: i = 5 (binary 101) gives max x,
    // min y, max z.
    Vector3 c((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
    Vector3 w = Vector3(m * Vector4(c, 1));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  return Bounds::FromMinMax(lo, hi);
}

Vector3 Collider::ClosestPoint(const Vector3& worldPoint) const {
  const Transform* t = transform();
  // The search runs in local space, so the subclasses need not know about position, rotation or
  // scale.
  return t->TransformPoint(LocalClosestPoint(t->InverseTransformPoint(worldPoint)));
}

void Collider::Load(ContentReader& reader) {
  Component::Load(reader);
  reader.Read("isTrigger", isTrigger_);
  reader.Read("center", center_);
  reader.Read("friction", material_.friction);
  reader.Read("bounciness", material_.bounciness);
  reader.ReadEnum("frictionCombine", material_.frictionCombine,
                  {"Average", "Minimum", "Multiply", "Maximum"});
  reader.ReadEnum("bounceCombine", material_.bounceCombine,
                  {"Average", "Minimum", "Multiply", "Maximum"});
}

float CombinePhysics(float a, PhysicsCombine modeA, float b, PhysicsCombine modeB) {
  // The mode with the larger enum value decides for both sides, so swapping the two colliders
  // gives the same result. When Multiply wins, 0.4 and 0.5 give 0.2; when Average wins, 0.45.
  switch (modeA > modeB ? modeA : modeB) {
    case PhysicsCombine::Minimum:
      return a < b ? a : b;
    case PhysicsCombine::Multiply:
      return a * b;
    case PhysicsCombine::Maximum:
      return a > b ? a : b;
    case PhysicsCombine::Average:
      break;
  }
  return 0.5f * (a + b);
}

void Collider::OnEnable() {
  PhysicsWorld::For(gameObject()->GetScene()).Impl().AddCollider(this);
}

void Collider::OnDisable() {
  if (state_) state_->world->RemoveCollider(this, true);
}

// ---- box --------------------------------------------------------------------------------------

void BoxCollider::SetSize(const Vector3& s) {
  size_ = s;
  ShapeChanged();
}

void BoxCollider::Load(ContentReader& reader) {
  Collider::Load(reader);
  reader.Read("size", size_);
}

Vector3 BoxCollider::LocalClosestPoint(const Vector3& p) const {
  // A negative size counts by its magnitude, which also keeps -h below h for the clamp: a size of
  // -2 gives a half-size of 1.
  Vector3 h = glm::abs(size_) * 0.5f;
  return Center() + glm::clamp(p - Center(), -h, h);
}

void BoxCollider::LocalBounds(Vector3& min, Vector3& max) const {
  Vector3 h = glm::abs(size_) * 0.5f;
  min = Center() - h;
  max = Center() + h;
}

// ---- sphere -----------------------------------------------------------------------------------

void SphereCollider::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}

void SphereCollider::Load(ContentReader& reader) {
  Collider::Load(reader);
  reader.Read("radius", radius_);
}

Vector3 SphereCollider::LocalClosestPoint(const Vector3& p) const {
  Vector3 d = p - Center();
  float len = glm::length(d);
  // Points inside return unchanged. With a radius of 0 or more this also keeps the center, where
  // len is 0, away from the division below.
  if (len <= radius_) return p;
  // Shortens the offset to the radius: radius 0.5 and a point 2 away give a factor of 0.25.
  return Center() + d * (radius_ / len);
}

void SphereCollider::LocalBounds(Vector3& min, Vector3& max) const {
  min = Center() - Vector3(radius_);
  max = Center() + Vector3(radius_);
}

// ---- capsule ----------------------------------------------------------------------------------

void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
  // direction_ indexes vector components, so it has to stay within 0-2: an axis of 5 becomes 2.
  direction_ = std::clamp(axis, 0, 2);
  ShapeChanged();
}

void CapsuleCollider::Load(ContentReader& reader) {
  Collider::Load(reader);
  reader.Read("radius", radius_);
  reader.Read("height", height_);
  reader.ReadEnum("direction", direction_, {"X", "Y", "Z"});
  if (direction_ < 0 || direction_ > 2) reader.Fail("direction must be X, Y or Z (0-2)");
}

Vector3 CapsuleCollider::LocalClosestPoint(const Vector3& p) const {
  Vector3 axis(0);
  axis[direction_] = 1;
  // Half the length of the segment between the cap centers: height 2 and radius 0.5 give 0.5. A
  // height below twice the radius would go negative and reverse the clamp's limits, so it becomes
  // 0 and the capsule acts as a sphere.
  float half = std::max(0.0f, height_ * 0.5f - radius_);
  float s = std::clamp(glm::dot(p - Center(), axis), -half, half);
  // q is the segment's nearest point to p; from here on the sphere's rule applies around q.
  Vector3 q = Center() + axis * s;
  Vector3 d = p - q;
  float len = glm::length(d);
  if (len <= radius_) return p;
  return q + d * (radius_ / len);
}

void CapsuleCollider::LocalBounds(Vector3& min, Vector3& max) const {
  Vector3 h(radius_);
  // Along its axis the capsule reaches half its height, but never less than the radius, which
  // matches the sphere that a short capsule turns into.
  h[direction_] = std::max(radius_, height_ * 0.5f);
  min = Center() - h;
  max = Center() + h;
}

// ---- mesh -------------------------------------------------------------------------------------

void MeshCollider::SetMesh(MeshData* mesh) {
  mesh_.Reset(mesh);
  ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
  convex_ = convex;
  ShapeChanged();
}

void MeshCollider::Load(ContentReader& reader) {
  Collider::Load(reader);
  reader.Read("convex", convex_);
}

// A concave mesh has no inside; the nearest point of its bounds stands in for both kinds.
Vector3 MeshCollider::LocalClosestPoint(const Vector3& p) const {
  Vector3 mn, mx;
  LocalBounds(mn, mx);
  return glm::clamp(p, mn, mx);
}

void MeshCollider::LocalBounds(Vector3& min, Vector3& max) const {
  // Without a mesh the bounds are a single point at the local origin, and LocalClosestPoint then
  // returns that point.
  min = max = Vector3(0);
  if (const MeshData* m = mesh_.Get()) m->Bounds(min, max);
}

}  // namespace scrap
