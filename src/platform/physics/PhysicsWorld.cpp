// The physics subsystem and its scene queries.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics/WorldImpl.h"

namespace scrap {

using physics_detail::BodyRecord;
using physics_detail::ColliderState;
using physics_detail::FromBt;
using physics_detail::ToBt;

namespace {

// Answers scene queries with Bullet tests and turns the hits back into colliders. Each query
// flushes pending changes into the simulation, then walks Bullet's broadphase for candidate
// objects: Accepts drops whole objects by layer and trigger policy, and the layer of the single
// collider is tested once its shape is known. Stepping, interpolation and settings go to the
// WorldImpl behind impl_, which also holds a sphere shape and a tree stack that the queries reuse,
// so two queries must not run on one world at the same time.
constexpr float kFarAway = 1e5f;

bool HitsTriggers(const physics_detail::Settings& s, QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide ||
         (q == QueryTriggerInteraction::UseGlobal && s.queriesHitTriggers);
}

// Broadphase filter shared by the queries: layer mask and trigger policy per collision object.
bool Accepts(const btBroadphaseProxy* proxy, uint32_t mask, bool triggers) {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  auto* r = static_cast<const BodyRecord*>(o->getUserPointer());
  // An object without a record cannot be traced back to a collider, so it is skipped; callers that
  // pass this test may use the record without a null check.
  if (!r || (r->trigger && !triggers)) return false;
  return (r->layerBits & mask) != 0;
}

// The collider a query hit on a collision object, or null when its own layer is masked off.
Collider* HitCollider(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info,
                      uint32_t mask) {
  auto* r = static_cast<const BodyRecord*>(o->getUserPointer());
  if (!r || r->colliders.empty()) return nullptr;
  // Bullet reports the child of a compound shape in m_triangleIndex, and the children stand in the
  // same order as the record's colliders. Without a body the number may mean a triangle, so the
  // first collider is taken.
  int child = (r->body && info) ? info->m_triangleIndex : 0;
  if (child < 0 || child >= static_cast<int>(r->colliders.size())) child = 0;
  ColliderState* cs = r->colliders[static_cast<size_t>(child)];
  // The layer is a bit number: layer 3 passes when the mask has the bit with value 8. The body may
  // have passed the broadphase through another collider's layer, so this one is tested again.
  if (!((mask >> cs->layer) & 1u)) return nullptr;
  return cs->collider;
}

// Keeps the nearest accepted hit of a ray. The collider stays null when nothing was accepted,
// which is how Raycast recognises a miss.
struct RayCallback : btCollisionWorld::RayResultCallback {
  uint32_t mask;
  bool triggers;
  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0};
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return Accepts(proxy, mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    Collider* c = HitCollider(r.m_collisionObject, r.m_localShapeInfo, mask);
    // Returning the unchanged fraction leaves the ray at its current length, so a masked-off
    // collider does not hide what lies behind it.
    if (!c) return m_closestHitFraction;
    // Shortening the ray to this hit makes Bullet pass over farther ones, so the last hit stored
    // is the nearest.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    // Bullet may give the normal in the object's own axes. Only the rotation is applied, because a
    // direction must not be shifted by the object's position.
    normal = normalInWorld
                 ? r.m_hitNormalLocal
                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  uint32_t mask;
  bool triggers;
  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0}, point{0, 0, 0};
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return Accepts(proxy, mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    // A sphere that starts inside a collider passes over it and can still report another one
    // further along.
    if (r.m_hitFraction <= 0) return m_closestHitFraction;  // overlapping at the start
    Collider* c = HitCollider(r.m_hitCollisionObject, r.m_localShapeInfo, mask);
    if (!c) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    collider = c;
    // Despite the field's name, Bullet gives this point in world space, so it needs no transform,
    // unlike the normal.
    point = r.m_hitPointLocal;
    normal = normalInWorld
                 ? r.m_hitNormalLocal
                 : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

// Sphere against the triangles of a concave mesh, in the mesh's scaled local space.
struct TriangleSphereTest : btTriangleCallback {
  btVector3 center;
  float radius2;
  bool hit = false;
  void processTriangle(btVector3* t, int, int) override {
    // Bullet's triangle walk cannot be stopped from here, so later triangles are merely skipped
    // once one touches.
    if (hit) return;
    // Closest point on a triangle (Ericson, Real-Time Collision Detection 5.1.5).
    btVector3 a = t[0], b = t[1], c = t[2], p = center;
    btVector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = ab.dot(ap), d2 = ac.dot(ap);
    btVector3 q;
    // The centre lies behind corner a along both edges, so a itself is nearest.
    if (d1 <= 0 && d2 <= 0) {
      q = a;
    } else {
      btVector3 bp = p - b;
      float d3 = ab.dot(bp), d4 = ac.dot(bp);
      btVector3 cp = p - c;
      float d5 = ab.dot(cp), d6 = ac.dot(cp);
      // These are unscaled barycentric weights of c, b and a. A weight of zero or less puts the
      // centre on or beyond the edge opposite that corner, which the edge cases below rely on.
      float vc = d1 * d4 - d3 * d2, vb = d5 * d2 - d1 * d6, va = d3 * d6 - d5 * d4;
      if (d3 >= 0 && d4 <= d3) {
        q = b;
      } else if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        // Projects onto edge ab. With a = (0,0,0), b = (2,0,0) and the centre at (0.5,-1,0), d1 is
        // 1 and d3 is -3, so q lies a quarter along, at (0.5,0,0).
        q = a + ab * (d1 / (d1 - d3));
      } else if (d6 >= 0 && d5 <= d6) {
        q = c;
      } else if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        q = a + ac * (d2 / (d2 - d6));
      } else if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        q = b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
      } else {
        // The nearest point is inside the face. For a = (0,0,0), b = (2,0,0), c = (0,2,0) and
        // centre (0.5,0.5,1), the weights va, vb, vc are 8, 4, 4, which gives q = (0.5,0.5,0).
        float denom = 1.0f / (va + vb + vc);
        q = a + ab * (vb * denom) + ac * (vc * denom);
      }
    }
    if ((q - p).length2() <= radius2) hit = true;
  }
};

// Moves the centre into the collider's own frame, finds the nearest point of the shape there and
// compares squared lengths, which saves a root. Exact contact counts as touching.
bool SphereTouches(const ColliderState* cs, const btTransform& world, const btVector3& center,
                   float radius) {
  Collider* c = cs->collider;
  const btCollisionShape* shape = cs->shape.get();
  btTransform inv = world.inverse();
  btVector3 local = inv * center;
  btVector3 sc = shape->getLocalScaling();
  switch (c->ShapeKind()) {
    case Collider::Kind::Box: {
      auto* box = static_cast<const btBoxShape*>(shape);
      btVector3 h = box->getHalfExtentsWithMargin();
      // Clamping gives the nearest point of the box, or the centre itself when inside. With half
      // extents of 1, a centre at (3,0,0) clamps to (1,0,0), so a radius of 2 just touches.
      btVector3 q(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                  std::clamp(local.z(), -h.z(), h.z()));
      return (q - local).length2() <= radius * radius;
    }
    case Collider::Kind::Sphere: {
      float r = static_cast<const btSphereShape*>(shape)->getRadius() + radius;
      return local.length2() <= r * r;
    }
    case Collider::Kind::Capsule: {
      auto* cap = static_cast<const btCapsuleShape*>(shape);
      int axis = cap->getUpAxis();
      float half = cap->getHalfHeight();
      btVector3 q(0, 0, 0);
      // The nearest point on the capsule's core segment; the rounded ends then follow from adding
      // the two radii.
      q[axis] = std::clamp(local[axis], -half, half);
      float r = cap->getRadius() + radius;
      return (local - q).length2() <= r * r;
    }
    case Collider::Kind::Mesh: {
      if (auto* mesh = dynamic_cast<const btConcaveShape*>(shape)) {
        TriangleSphereTest test;
        // Triangles come scaled; the test point is in the unscaled local frame of the object.
        test.center = local;
        test.radius2 = radius * radius;
        btVector3 r(radius, radius, radius);
        (void)sc;
        // The box around the sphere limits the walk to nearby triangles. The surface is what gets
        // tested, not the volume it encloses.
        mesh->processAllTriangles(&test, local - r, local + r);
        return test.hit;
      }
      // Convex hull: its bounds are a fair stand-in for the blast and search radii it serves.
      btVector3 mn, mx;
      shape->getAabb(btTransform::getIdentity(), mn, mx);
      btVector3 q(std::clamp(local.x(), mn.x(), mx.x()), std::clamp(local.y(), mn.y(), mx.y()),
                  std::clamp(local.z(), mn.z(), mx.z()));
      return (q - local).length2() <= radius * radius;
    }
  }
  return false;
}

// Bullet calls Process for each tree leaf whose box meets the query box; the exact test against
// each collider happens here.
struct OverlapCollector : btDbvt::ICollide {
  physics_detail::WorldImpl* impl;
  btVector3 center;
  float radius;
  uint32_t mask;
  bool triggers;
  std::span<Collider*> out;
  int count = 0;
  void Process(const btDbvtNode* leaf) override {
    auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
    if (!Accepts(proxy, mask, triggers)) return;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* r = static_cast<const BodyRecord*>(o->getUserPointer());
    for (size_t i = 0; i < r->colliders.size(); ++i) {
      ColliderState* cs = r->colliders[i];
      if (!((mask >> cs->layer) & 1u)) continue;
      btTransform world = o->getWorldTransform();
      if (r->body) {
        // A body's object transform places the whole compound, so the child's own offset is needed
        // to reach the collider. Without a body, the object's transform is already the collider's.
        world = world * r->body->compound->getChildTransform(static_cast<int>(i));
      }
      if (!SphereTouches(cs, world, center, radius)) continue;
      // Once the span is full, further colliders are dropped. They arrive in tree order, so the
      // ones kept are not necessarily the nearest.
      if (count < static_cast<int>(out.size())) out[static_cast<size_t>(count++)] = cs->collider;
    }
  }
};

}  // namespace

PhysicsWorld::PhysicsWorld(Scene* scene)
    : impl_(std::make_unique<physics_detail::WorldImpl>(scene)) {}

// Defined here because the unique_ptr needs the complete WorldImpl to delete it, and the header
// only declares that type.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::For(Scene* scene) {
  if (PhysicsWorld* w = scene->GetSubsystem<PhysicsWorld>()) return *w;
  return *scene->AddSubsystem<PhysicsWorld>(scene);
}

void PhysicsWorld::Step(float step) {
  impl_->Step(step);
}

void PhysicsWorld::OnFixedStep(float step) {
  impl_->Step(step);
}

void PhysicsWorld::OnInput() {
  // Frames without a physics step still move interpolated bodies along.
  const TimeState& t = impl_->scene->Clock();
  // At fixedTime 1.00 with a step of 0.02, a game time of 1.03 still has a step due and nothing is
  // written, while 1.01 has none and the poses are blended. The small tolerance absorbs rounding
  // when both sides should be equal.
  if (t.fixedTime + t.fixedDeltaTime <= t.gameTime + 1e-9) return;  // a step follows
  impl_->WriteInterpolated(impl_->Alpha());
}

void PhysicsWorld::ApplySettings() {
  const physics_detail::Settings& s = *impl_->settings;
  impl_->world.getSolverInfo().m_numIterations = s.solverIterations;
  for (auto* b : impl_->bodies) b->flagsDirty = true;  // sleep bounds are set with the flags
  impl_->dirty = true;
}

int PhysicsWorld::BodyCount() const {
  return static_cast<int>(impl_->bodies.size());
}
int PhysicsWorld::CollisionObjectCount() const {
  // Dormant bodies sit out of Bullet's world but are still the scene's bodies.
  return impl_->world.getNumCollisionObjects() + impl_->dormantBodies;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
  float len = glm::length(direction);
  // A near-zero direction cannot be normalised. The negated comparison also turns away a NaN
  // distance. On every miss, hit keeps its old contents.
  if (len < 1e-8f || !(maxDistance > 0)) return false;
  impl_->Flush();
  // An infinite distance must be cut before the end point is computed, since infinity times a zero
  // component of the direction gives NaN.
  float dist = std::min(maxDistance, kFarAway);
  Vector3 dir = direction / len;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
  RayCallback cb;
  cb.mask = mask.value;
  cb.triggers = HitsTriggers(*impl_->settings, triggers);
  impl_->world.rayTest(from, to, cb);
  if (!cb.collider) return false;
  // The fraction runs from 0 at the origin to 1 at the end point: 0.25 of a 40 unit ray is a
  // distance of 10.
  hit.distance = cb.m_closestHitFraction * dist;
  hit.point = origin + dir * hit.distance;
  hit.normal = glm::normalize(FromBt(cb.normal));
  hit.collider = cb.collider;
  return true;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                              RaycastHit& hit, float maxDistance, LayerMask mask,
                              QueryTriggerInteraction triggers) {
  float len = glm::length(direction);
  if (len < 1e-8f || !(maxDistance > 0) || !(radius > 0)) return false;
  impl_->Flush();
  float dist = std::min(maxDistance, kFarAway);
  Vector3 dir = direction / len;
  // The shared sphere keeps the radius of the previous cast, so it must be set before each sweep.
  impl_->querySphere.setUnscaledRadius(radius);
  SweepCallback cb;
  cb.mask = mask.value;
  cb.triggers = HitsTriggers(*impl_->settings, triggers);
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * dist));
  impl_->world.convexSweepTest(&impl_->querySphere, from, to, cb, 0.0f);
  if (!cb.collider) return false;
  // This is how far the sphere's centre travels, whereas hit.point is the contact on the surface,
  // so origin plus direction times distance does not give the point.
  hit.distance = cb.m_closestHitFraction * dist;
  hit.point = FromBt(cb.point);
  hit.normal = glm::normalize(FromBt(cb.normal));
  hit.collider = cb.collider;
  return true;
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::span<Collider*> out,
                                LayerMask mask, QueryTriggerInteraction triggers) {
  // A radius of 0 is allowed and tests a single point; a negative or NaN radius finds nothing.
  if (!(radius >= 0) || out.empty()) return 0;
  impl_->Flush();
  OverlapCollector collector;
  collector.impl = impl_.get();
  collector.center = ToBt(center);
  collector.radius = radius;
  collector.mask = mask.value;
  collector.triggers = HitsTriggers(*impl_->settings, triggers);
  collector.out = out;
  btVector3 r(radius, radius, radius);
  btDbvtVolume volume = btDbvtVolume::FromMM(ToBt(center) - r, ToBt(center) + r);
  btDbvtBroadphase& bp = impl_->broadphase;
  // Bullet keeps moving and resting proxies in separate trees, so both must be searched. A tree
  // without entries has a null root.
  for (btDbvt& set : bp.m_sets) {
    if (set.m_root) set.collideTVNoStackAlloc(set.m_root, volume, impl_->queryStack, collector);
  }
  return collector.count;
}

}  // namespace scrap
