// Bullet-side world: registration of colliders and bodies, the step with its transform sync,
// and contact and trigger bookkeeping.
#include "platform/physics/WorldImpl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BulletHeap.h"

namespace scrap::physics_detail {

// With no current scene, the shared scratch object is reset to defaults on each call, so a value
// written through the returned reference is gone at the next call.
Settings& CurrentSettings() {
  if (Scene* s = Scene::Current()) return s->State<Settings>();
  static Settings scratch;
  scratch = Settings();
  return scratch;
}

// A compound's record has body set. A standalone record leaves it null, so its first collider
// tells which body owns it, if there is one.
bool BodyRecord::HasRigidbody() const {
  return body != nullptr || (!colliders.empty() && colliders[0]->body != nullptr);
}

namespace {

// Bullet collision filter bits, one bit each so they can be combined in masks. AddRecordToWorld
// uses them to keep static objects from pairing with one another in the broadphase.
constexpr int kGroupBody = 1, kGroupStatic = 2, kGroupStaticTrigger = 4;

// Bullet may hand over a wrapper for a part of a shape, such as one triangle of a mesh, which
// carries no user pointer. Climbing the parents reaches the shape that BuildShape tagged. The
// result is null if no level has a tag.
ColliderState* StateOf(const btCollisionObjectWrapper* w) {
  for (; w; w = w->m_parent) {
    if (void* p = w->getCollisionShape()->getUserPointer()) return static_cast<ColliderState*>(p);
  }
  return nullptr;
}

// Tags each new contact point with the collider slots of both sides and mixes the materials.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
  ColliderState* a = StateOf(w0);
  ColliderState* b = StateOf(w1);
  // The index fields of the contact point are reused to carry collider slots. GatherContacts reads
  // them back through the record's At, so a slot must match the collider's position in its
  // record's list.
  if (a) cp.m_index0 = a->slot;
  if (b) cp.m_index1 = b->slot;
  // Friction and bounce are mixed per contact rather than per body, because the children of one
  // compound can have different materials.
  if (a && b) {
    const PhysicsMaterial& ma = a->collider->Material();
    const PhysicsMaterial& mb = b->collider->Material();
    cp.m_combinedFriction =
        CombinePhysics(ma.friction, ma.frictionCombine, mb.friction, mb.frictionCombine);
    cp.m_combinedRestitution =
        CombinePhysics(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
  }
  return true;
}

// Child colliders of a compound keep their own layers.
bool ChildShapesCollide(const btCollisionShape* s0, const btCollisionShape* s1) {
  auto* a = static_cast<ColliderState*>(s0->getUserPointer());
  auto* b = static_cast<ColliderState*>(s1->getUserPointer());
  // A shape without a collider state has no layer to test, so its pair is let through.
  if (!a || !b) return true;
  return LayersCollide(*a->world->settings, a->layer, b->layer);
}

// Gives the body that a record moves with, or null for static geometry. needsCollision compares
// these owners to skip pairs within one body.
BodyState* OwnerOf(const BodyRecord* r) {
  if (r->body) return r->body;
  return r->colliders.empty() ? nullptr : r->colliders[0]->body;
}

// Pose of child relative to root's unscaled frame, and the child's scale.
void RelativePose(const Transform* child, const Transform* root, const Vector3& rootScale,
                  Vector3& p, Quaternion& q, Vector3& s) {
  p = Vector3(0);
  q = Quaternion(1, 0, 0, 0);
  s = Vector3(1);
  // Climbs from the child and stops before root, so root's own pose is left out. With a child at
  // (1,0,0) under a parent at (0,3,0) of scale 2 and no rotation, p goes (1,0,0), then (2,3,0). If
  // child is root itself, the loop doesn't run and the pose is the identity.
  for (const Transform* t = child; t && t != root; t = t->Parent()) {
    p = t->LocalPosition() + t->LocalRotation() * (t->LocalScale() * p);
    q = t->LocalRotation() * q;
    s = t->LocalScale() * s;
  }
  // The body frame has no scale of its own, so the root's scale is folded into the offset and the
  // size here. A root scale of 2 turns (2,3,0) into (4,6,0).
  p *= rootScale;
  s *= rootScale;
}

// Spheres and capsules can't be stretched unevenly, so the scale is reduced to what each kind can
// take. For scale (-1,2,3) a sphere gets (3,3,3), and a capsule along y gets (3,2,3): the larger
// cross axis for the radius and its own axis for the length. Signs are dropped, so mirrored
// objects keep positive sizes.
btVector3 ShapeScaling(const ColliderState* cs, const Vector3& scale) {
  Vector3 s = glm::abs(scale);
  switch (cs->collider->ShapeKind()) {
    case Collider::Kind::Sphere: {
      float m = std::max(s.x, std::max(s.y, s.z));
      return {m, m, m};
    }
    case Collider::Kind::Capsule: {
      int axis = static_cast<CapsuleCollider*>(cs->collider)->Direction();
      float r = 0;
      for (int i = 0; i < 3; ++i) {
        if (i != axis) r = std::max(r, s[i]);
      }
      btVector3 out(r, r, r);
      out[axis] = s[axis];
      return out;
    }
    default:
      return ToBt(s);
  }
}

// Serves to share out a body's mass among its colliders, so the shape must already have its
// scaling. A capsule is a cylinder plus one full sphere: radius 0.5 and half height 0.5 give about
// 0.785 + 0.524 = 1.309. Other shapes, hulls included, count as their bounding box, with a floor
// that keeps a flat one above zero.
float ShapeVolume(const btCollisionShape* shape) {
  btVector3 mn, mx;
  shape->getAabb(btTransform::getIdentity(), mn, mx);
  btVector3 d = mx - mn;
  switch (shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
      float r = static_cast<const btSphereShape*>(shape)->getRadius();
      return 4.0f / 3.0f * math::kPi * r * r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCapsuleShape*>(shape);
      float r = c->getRadius(), h = 2 * c->getHalfHeight();
      return math::kPi * r * r * h + 4.0f / 3.0f * math::kPi * r * r * r;
    }
    default:
      return std::max(d.x() * d.y() * d.z(), 1e-6f);
  }
}

}  // namespace

void SetSleepBounds(const Settings& s, btRigidBody& body) {
  // Asleep when the body's surface has all but stopped: the angular bound is the linear one over
  // the radius of gyration about the body's stiffest axis.
  const btVector3 invInertia = body.getInvInertiaDiagLocal();
  const float leastInvInertia = invInertia[invInertia.minAxis()];
  const float gyration =
      body.getInvMass() <= 0 || leastInvInertia <= 0 ? 0
                                                     : std::sqrt(body.getInvMass() / leastInvInertia);
  body.setSleepingThresholds(s.sleepLinear, gyration > 0
                                                ? std::max(s.sleepAngular, s.sleepLinear / gyration)
                                                : s.sleepAngular);
}

void UpdateSleepTime(btRigidBody& body, SleepFilter& f, float dt) {
  const int state = body.getActivationState();
  if (state == ISLAND_SLEEPING || state == DISABLE_DEACTIVATION) return;
  // Smoothed over five steps of 0.02 s (a tremble flicks back and forth within a step or two); a
  // step's speed may reach this many times the bounds (a flick), no more.
  constexpr float kSmoothing = 0.1f;  // s
  constexpr float kFlick = 4.0f;
  const float k = std::min(1.0f, dt / kSmoothing);
  const btVector3& v = body.getLinearVelocity();
  const btVector3& w = body.getAngularVelocity();
  f.linear += (v - f.linear) * k;
  f.angular += (w - f.angular) * k;
  const float lin = body.getLinearSleepingThreshold(), ang = body.getAngularSleepingThreshold();
  const bool still = f.linear.length2() < lin * lin && f.angular.length2() < ang * ang &&
                     v.length2() < kFlick * kFlick * lin * lin &&
                     w.length2() < kFlick * kFlick * ang * ang;
  if (still) {
    body.setDeactivationTime(body.getDeactivationTime() + dt);
  } else {
    body.setDeactivationTime(0);
    body.setActivationState(0);  // as Bullet's own test: neither asleep nor about to be
  }
}

void OrderedDynamicsWorld::updateActivationState(btScalar timeStep) {
  // Every rigid body of the world is made by WorldImpl::AddBody.
  UpdateActivation(m_nonStaticRigidBodies, timeStep, settings->sleepDelay,
                   [](btRigidBody& body) -> SleepFilter& {
                     return static_cast<SleepingBody&>(body).sleep;
                   });
}

// Runs for pairs the broadphase found, before any contact is computed. Objects without a record
// fall back to Bullet's own rule. The tests below use the records' owners and layer bits.
bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  auto* ra = static_cast<BodyRecord*>(a->getUserPointer());
  auto* rb = static_cast<BodyRecord*>(b->getUserPointer());
  if (!ra || !rb) return btCollisionDispatcher::needsCollision(a, b);
  bool trigger = ra->trigger || rb->trigger;
  // A sleeping pair stays as it was, but triggers keep watching sleeping bodies.
  if (!trigger && !a->isActive() && !b->isActive()) return false;
  BodyState* oa = OwnerOf(ra);
  BodyState* ob = OwnerOf(rb);
  // With no body on either side both are static, so nothing could move them into or out of
  // contact.
  if (!oa && !ob) return false;
  // Triggers and concave meshes under a body are separate collision objects, so without this test
  // they would collide with their own body's compound.
  if (oa == ob) return false;
  // This is a coarse test: a compound's bits are the union of its children's layers.
  // ChildShapesCollide and GatherContacts filter the individual colliders afterwards.
  if (!LayerBitsCollide(*settings, ra->layerBits, rb->layerBits)) return false;
  // Bullet's per-object ignore lists are consulted here. BuildJoint relies on this when a joint
  // switches off collision between the two bodies it links.
  return a->checkCollideWith(b) && b->checkCollideWith(a);
}

// Applies the layer test again before the solver sees a manifold. Bullet's base rule then drops
// the response for triggers, which carry CF_NO_CONTACT_RESPONSE.
bool FilteringDispatcher::needsResponse(const btCollisionObject* a, const btCollisionObject* b) {
  auto* ra = static_cast<BodyRecord*>(a->getUserPointer());
  auto* rb = static_cast<BodyRecord*>(b->getUserPointer());
  if (ra && rb && !LayerBitsCollide(*settings, ra->layerBits, rb->layerBits)) return false;
  return btCollisionDispatcher::needsResponse(a, b);
}

WorldImpl::WorldImpl(Scene* s) : scene(s), settings(&s->State<Settings>()) {
  dispatcher.settings = settings;
  world.settings = settings;
  gContactAddedCallback = &OnContactAdded;
  gCompoundChildShapePairCallback = &ChildShapesCollide;
  gCompoundCompoundChildShapePairCallback = &ChildShapesCollide;
  world.setGravity(btVector3(0, 0, 0));  // each body carries its own gravity
  world.getSolverInfo().m_numIterations = settings->solverIterations;
  world.setForceUpdateAllAabbs(false);
  queryObject.setCollisionShape(&querySphere);
  pairs.reserve(256);
  previousPairs.reserve(256);
  triggers.reserve(128);
  previousTriggers.reserve(128);
  contacts.reserve(1024);
  previousContacts.reserve(1024);
  scratchContacts.reserve(64);
  events.reserve(256);
  overlapBuffer.resize(256);
  queryStack.reserve(256);
  ReservePairBlocks();
}

WorldImpl::~WorldImpl() {
  for (std::vector<JointState*>* list : {&joints, &parkedJoints}) {
    for (JointState* j : *list) {
      DropJoint(j);
      (list == &joints ? j->joint->state_ : j->joint->parked_) = nullptr;
      delete j;
    }
  }
  for (ColliderState* cs : colliders) {
    Detach(cs);
    DropSpare(cs);
    cs->collider->state_ = nullptr;
    delete cs;
  }
  for (ColliderState* cs : parkedColliders) {
    DropSpare(cs);
    cs->collider->parked_ = nullptr;
    delete cs;
  }
  for (BodyState* b : bodies) {
    if (b->record.inWorld) world.removeRigidBody(b->body.get());
    b->rb->state_ = nullptr;
    delete b;
  }
  for (BodyState* b : parkedBodies) {
    b->rb->parked_ = nullptr;
    delete b;
  }
}

// ---- registration -----------------------------------------------------------------------------

namespace {

// Parked states wait in a list of their own; swap-remove keeps the indices.
template <class State>
void DropFromList(std::vector<State*>& list, State* s) {
  size_t i = s->index;
  list[i] = list.back();
  list[i]->index = i;
  list.pop_back();
}

template <class State>
void AppendToList(std::vector<State*>& list, State* s) {
  s->index = list.size();
  list.push_back(s);
}

// Takes an object's parked state off the parked list (null when it has none).
template <class State>
State* Unpark(State*& parked, std::vector<State*>& list) {
  State* s = parked;
  if (!s) return nullptr;
  parked = nullptr;
  DropFromList(list, s);
  return s;
}

}  // namespace

void WorldImpl::AddCollider(Collider* c) {
  if (c->state_) return;
  ColliderState* cs = Unpark(c->parked_, parkedColliders);
  if (cs) {
    // Back from the parked list with its shape (rebuilt if it changed while off).
    cs->ownerDirty = true;
    cs->pos = Vector3(1e30f);
  } else {
    cs = new ColliderState;
    cs->world = this;
    cs->collider = c;
    c->Token();  // callbacks hold weak references; make the record now, not during a step
  }
  cs->layer = c->gameObject()->Layer();
  AppendToList(colliders, cs);
  c->state_ = cs;
  dirty = true;
}

void WorldImpl::RemoveCollider(Collider* c, bool keep) {
  ColliderState* cs = c->state_;
  if (!cs) return;
  Detach(cs);
  c->state_ = nullptr;
  DropFromList(colliders, cs);
  if (keep) {
    AppendToList(parkedColliders, cs);
    c->parked_ = cs;
  } else {
    DropSpare(cs);
    delete cs;
  }
  ForgetCollider(c);
}

void WorldImpl::FreeParkedCollider(Collider* c) {
  ColliderState* cs = Unpark(c->parked_, parkedColliders);
  if (!cs) return;
  DropSpare(cs);
  delete cs;
}

void WorldImpl::DropSpare(ColliderState* cs) {
  if (!cs->spare) return;
  RemoveRecordFromWorld(cs->spare);
  delete cs->spare;
  cs->spare = nullptr;
}

void WorldImpl::ColliderChanged(Collider* c) {
  if (!c->state_) return;
  // The shape isn't touched until Flush, so several edits in one frame cost one rebuild.
  c->state_->shapeDirty = true;
  dirty = true;
}

void WorldImpl::AddBody(Rigidbody* rb) {
  if (rb->state_) return;
  BodyState* b = Unpark(rb->parked_, parkedBodies);
  if (b) {
    // Back from the parked list: the Bullet body as a new one would be, with its old storage.
    static_cast<BodyMotion&>(*b) = BodyMotion();
    btRigidBody* body = b->body.get();
    body->setCollisionShape(b->compound.get());
    body->setCollisionFlags(0);
    body->setMassProps(rb->mass_, btVector3(1, 1, 1));
    body->clearForces();
    body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(ACTIVE_TAG);
    body->setDeactivationTime(0);
  } else {
    b = new BodyState;
    b->world = this;
    b->rb = rb;
    b->compound = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(rb->mass_, nullptr, b->compound.get(),
                                                  btVector3(1, 1, 1));
    b->body = std::make_unique<SleepingBody>(info);
    b->body->setUserPointer(&b->record);
    b->record.object = b->body.get();
    b->record.body = b;
  }
  rb->state_ = b;
  Vector3 p;
  Quaternion q;
  ObjectPose(rb->transform(), p, q);
  b->prevPos = b->currPos = b->writtenPos = p;
  b->prevRot = b->currRot = b->writtenRot = q;
  b->body->setWorldTransform(MakeTransform(p, q));
  b->body->setInterpolationWorldTransform(MakeTransform(p, q));
  b->body->setLinearVelocity(ToBt(rb->velocity_));
  b->body->setAngularVelocity(ToBt(rb->angularVelocity_));
  b->body->setDamping(0, 0);
  b->order = nextOrder++;
  for (const Transform* t = rb->transform()->Parent(); t; t = t->Parent()) ++b->depth;
  b->index = bodies.size();
  bodies.push_back(b);
  bodiesUnsorted = true;
  ApplyBodyFlags(b);
  world.addRigidBody(b->body.get(), kGroupBody, -1);
  b->record.inWorld = true;
  // Colliders below may now belong to this body.
  scratchColliders.clear();
  rb->gameObject()->GetComponentsInChildren<Collider>(scratchColliders);
  for (Collider* c : scratchColliders) {
    if (c->state_) c->state_->ownerDirty = true;
  }
  // Its own joints, those hanging from it, and any joint still waiting for a body. (Rebuilding
  // every joint woke every jointed body, so no ragdoll ever slept while bullets flew.)
  for (JointState* j : joints) {
    if (!j->constraint || j->joint->gameObject() == rb->gameObject() ||
        j->joint->ConnectedBody() == rb)
      j->dirty = true;
  }
  dirty = true;
}

void WorldImpl::RemoveBody(Rigidbody* rb, bool keep) {
  BodyState* b = rb->state_;
  if (!b) return;
  rb->velocity_ = FromBt(b->body->getLinearVelocity());
  rb->angularVelocity_ = FromBt(b->body->getAngularVelocity());
  for (JointState* j : joints) {
    if (j->a == b || j->b == b) {
      DropJoint(j);
      j->dirty = true;
    }
  }
  // Its colliders look for an owner again: those in its compound and its standalone satellites.
  for (ColliderState* cs : b->record.colliders) {
    cs->record = nullptr;
    cs->body = nullptr;
    cs->ownerDirty = true;
  }
  b->record.colliders.clear();
  for (BodyRecord* r : standalone) {
    ColliderState* cs = r->colliders[0];
    if (cs->body == b) {
      cs->body = nullptr;
      cs->ownerDirty = true;
    }
  }
  if (b->record.inWorld) world.removeRigidBody(b->body.get());
  b->record.inWorld = false;
  if (b->dormant) --dormantBodies;
  b->dormant = false;
  bodies.erase(bodies.begin() + static_cast<long>(b->index));
  for (size_t i = b->index; i < bodies.size(); ++i) bodies[i]->index = i;
  rb->state_ = nullptr;
  if (keep) {
    // Parked: the compound is emptied (its shapes belong to the colliders).
    btCompoundShape& comp = *b->compound;
    while (comp.getNumChildShapes() > 0) comp.removeChildShapeByIndex(comp.getNumChildShapes() - 1);
    b->body->setCollisionShape(b->compound.get());
    AppendToList(parkedBodies, b);
    rb->parked_ = b;
  } else {
    delete b;
  }
  dirty = true;
}

void WorldImpl::FreeParkedBody(Rigidbody* rb) {
  delete Unpark(rb->parked_, parkedBodies);
}

void WorldImpl::BodyFlagsChanged(Rigidbody* rb) {
  if (!rb->state_) return;
  rb->state_->flagsDirty = true;
  dirty = true;
}

void WorldImpl::BodyMassChanged(Rigidbody* rb) {
  if (!rb->state_) return;
  // Inertia is computed from the mass, so a mass change goes through RebuildCompound, which in
  // turn sets flagsDirty to hand both values to Bullet.
  rb->state_->compoundDirty = true;
  dirty = true;
}

void WorldImpl::AddJoint(Joint* j) {
  if (j->state_) return;
  JointState* js = Unpark(j->parked_, parkedJoints);
  if (js) {
    js->dirty = true;
    js->broken = false;
  } else {
    js = new JointState;
    js->world = this;
    js->joint = j;
  }
  AppendToList(joints, js);
  j->state_ = js;
  dirty = true;
}

void WorldImpl::RemoveJoint(Joint* j, bool keep) {
  JointState* js = j->state_;
  if (!js) return;
  DropJoint(js);
  DropFromList(joints, js);
  j->state_ = nullptr;
  if (keep) {
    AppendToList(parkedJoints, js);
    j->parked_ = js;
  } else {
    delete js;
  }
}

void WorldImpl::FreeParkedJoint(Joint* j) {
  delete Unpark(j->parked_, parkedJoints);
}

// ---- owners, shapes and compounds -------------------------------------------------------------

void WorldImpl::Detach(ColliderState* cs) {
  BodyRecord* r = cs->record;
  if (!r) return;
  if (r->body && r == &r->body->record) {
    auto& v = r->colliders;
    v.erase(std::remove(v.begin(), v.end(), cs), v.end());
    // The compound must not keep the shape past this call: the collider may be freed next.
    BodyState* b = r->body;
    if (cs->shape) {
      b->compound->removeChildShape(cs->shape.get());
      if (b->body->getCollisionShape() == cs->shape.get())
        b->body->setCollisionShape(b->compound.get());
    }
    if (r->inWorld) {
      broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b->body->getBroadphaseHandle(),
                                                                &dispatcher);
    }
    b->compoundDirty = true;
    dirty = true;
  } else {
    // Kept out of the world for the collider's next time on its own.
    RemoveRecordFromWorld(r);
    DropFromList(standalone, r);
    r->colliders.clear();
    cs->spare = r;
  }
  cs->record = nullptr;
  cs->body = nullptr;
}

void WorldImpl::ResolveOwner(ColliderState* cs) {
  Collider* c = cs->collider;
  BodyState* owner = nullptr;
  for (Transform* t = c->transform(); t; t = t->Parent()) {
    Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>();
    if (rb && rb->state_) {
      owner = rb->state_;
      break;
    }
  }
  cs->layer = c->gameObject()->Layer();
  bool rebuilt = false;
  if (cs->shapeDirty || cs->trigger != c->IsTrigger()) {
    Detach(cs);
    cs->trigger = c->IsTrigger();
    BuildShape(cs);
    cs->shapeDirty = false;
    rebuilt = true;
  }
  if (!cs->shape) return;
  bool concave = c->ShapeKind() == Collider::Kind::Mesh && !static_cast<MeshCollider*>(c)->Convex();
  bool standaloneWanted = !owner || cs->trigger || concave;
  bool inCompound = cs->record && cs->record->body;
  if (!rebuilt && cs->record && cs->body == owner && inCompound == !standaloneWanted) {
    if (inCompound) {
      owner->compoundDirty = true;  // centre or material edits
    } else {
      SyncStandalone(cs->record, true);
    }
    return;
  }
  Detach(cs);
  cs->body = owner;
  if (!standaloneWanted) {
    cs->record = &owner->record;
    owner->record.colliders.push_back(cs);
    owner->compoundDirty = true;
    return;
  }
  BodyRecord* r = cs->spare;
  cs->spare = nullptr;
  if (!r) {
    r = new BodyRecord;
    r->owned = std::make_unique<btCollisionObject>();
    r->object = r->owned.get();
    r->object->setUserPointer(r);
  }
  r->colliders.push_back(cs);
  r->trigger = cs->trigger;
  r->layerBits = 1u << cs->layer;
  r->object->setCollisionShape(cs->shape.get());
  AppendToList(standalone, r);
  cs->record = r;
  cs->slot = 0;
  SyncStandalone(r, true);
  AddRecordToWorld(r);
}

void BvhDeleter::operator()(btOptimizedBvh* bvh) const {
  bvh->~btOptimizedBvh();
  btAlignedFree(bvh);
}

std::unique_ptr<btBvhTriangleMeshShape> WorldImpl::MakeMeshShape(ColliderState* cs,
                                                                 size_t vertexCount) {
  auto* array = static_cast<btTriangleIndexVertexArray*>(cs->meshArray.get());
  btVector3 lo, hi;
  array->getPremadeAabb(&lo, &hi);
  auto same = [&](const MeshTree& t) {
    return t.vertexCount == vertexCount && t.indices == cs->meshIndices;
  };
  auto kept = std::find_if(meshTrees.begin(), meshTrees.end(), same);
  if (kept != meshTrees.end()) {
    // The same layout as a mesh laid before: its tree's shape (which triangles share a node)
    // holds; only the nodes' bounds change, refitted to these vertices in one pass.
    kept->lastUse = ++meshTreeUses;
    void* memory = btAlignedAlloc(sizeof(btOptimizedBvh), 16);
    cs->meshBvh = BvhPtr(new (memory) btOptimizedBvh(*kept->bvh));
    cs->meshBvh->refit(array, lo, hi);
    auto shape = std::make_unique<btBvhTriangleMeshShape>(array, true, false);
    shape->setOptimizedBvh(cs->meshBvh.get());
    return shape;
  }
  auto shape = std::make_unique<btBvhTriangleMeshShape>(array, true);
  // Kept for the next mesh of this layout: a handful of layouts, the least recently used
  // making room.
  constexpr size_t kKeptLayouts = 4;
  MeshTree* slot = nullptr;
  if (meshTrees.size() < kKeptLayouts) {
    slot = &meshTrees.emplace_back();
  } else {
    slot = &*std::min_element(meshTrees.begin(), meshTrees.end(),
                              [](const MeshTree& a, const MeshTree& b) {
                                return a.lastUse < b.lastUse;
                              });
  }
  slot->indices = cs->meshIndices;
  slot->vertexCount = vertexCount;
  slot->lastUse = ++meshTreeUses;
  void* memory = btAlignedAlloc(sizeof(btOptimizedBvh), 16);
  slot->bvh = BvhPtr(new (memory) btOptimizedBvh(*shape->getOptimizedBvh()));
  return shape;
}

void WorldImpl::BuildShape(ColliderState* cs) {
  Collider* c = cs->collider;
  DropSpare(cs);  // it holds the old shape
  cs->shape.reset();
  cs->meshBvh.reset();
  cs->meshArray.reset();
  switch (c->ShapeKind()) {
    case Collider::Kind::Box: {
      Vector3 h = glm::abs(static_cast<BoxCollider*>(c)->Size()) * 0.5f;
      h = glm::max(h, Vector3(1e-4f));
      auto box = std::make_unique<btBoxShape>(ToBt(h));
      box->setMargin(std::min(0.04f, 0.2f * std::min(h.x, std::min(h.y, h.z))));
      cs->shape = std::move(box);
      break;
    }
    case Collider::Kind::Sphere:
      cs->shape = std::make_unique<btSphereShape>(
          std::max(1e-4f, static_cast<SphereCollider*>(c)->Radius()));
      break;
    case Collider::Kind::Capsule: {
      auto* cc = static_cast<CapsuleCollider*>(c);
      float r = std::max(1e-4f, cc->Radius());
      float h = std::max(0.0f, cc->Height() - 2 * r);
      if (cc->Direction() == 0) {
        cs->shape = std::make_unique<btCapsuleShapeX>(r, h);
      } else if (cc->Direction() == 2) {
        cs->shape = std::make_unique<btCapsuleShapeZ>(r, h);
      } else {
        cs->shape = std::make_unique<btCapsuleShape>(r, h);
      }
      break;
    }
    case Collider::Kind::Mesh: {
      auto* mc = static_cast<MeshCollider*>(c);
      const MeshData* m = mc->Mesh();
      cs->meshSource = m;
      cs->meshVersion = m ? m->version : 0;
      if (!m || m->TriangleCount() == 0) break;
      cs->meshVertices.clear();
      for (const Vector3& p : m->positions) {
        cs->meshVertices.push_back(p.x);
        cs->meshVertices.push_back(p.y);
        cs->meshVertices.push_back(p.z);
      }
      if (mc->Convex()) {
        auto hull = std::make_unique<btConvexHullShape>(cs->meshVertices.data(),
                                                        static_cast<int>(m->positions.size()),
                                                        static_cast<int>(3 * sizeof(btScalar)));
        hull->setMargin(0.01f);
        cs->shape = std::move(hull);
        break;
      }
      cs->meshIndices.assign(m->indices.begin(),
                             m->indices.begin() + static_cast<long>(m->TriangleCount()) * 3);
      for (int& i : cs->meshIndices) {
        if (i < 0 || static_cast<size_t>(i) >= m->positions.size()) i = 0;  // keep the mesh sane
      }
      auto array = std::make_unique<btTriangleIndexVertexArray>(
          m->TriangleCount(), cs->meshIndices.data(), static_cast<int>(3 * sizeof(int)),
          static_cast<int>(m->positions.size()), cs->meshVertices.data(),
          static_cast<int>(3 * sizeof(btScalar)));
      // The bounds of the vertices the triangles use: what Bullet would find with six passes
      // over every triangle, found with one.
      btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
      for (int i : cs->meshIndices) {
        const btVector3 v(m->positions[static_cast<size_t>(i)].x,
                          m->positions[static_cast<size_t>(i)].y,
                          m->positions[static_cast<size_t>(i)].z);
        lo.setMin(v);
        hi.setMax(v);
      }
      array->setPremadeAabb(lo, hi);
      cs->meshArray = std::move(array);
      cs->shape = MakeMeshShape(cs, m->positions.size());
      break;
    }
  }
  if (cs->shape) cs->shape->setUserPointer(cs);
  cs->pos = Vector3(1e30f);  // force a pose sync
}

void WorldImpl::RebuildCompound(BodyState* b) {
  b->compoundDirty = false;
  Rigidbody* rb = b->rb;
  btCompoundShape& comp = *b->compound;
  while (comp.getNumChildShapes() > 0) comp.removeChildShapeByIndex(comp.getNumChildShapes() - 1);
  auto& list = b->record.colliders;
  std::sort(list.begin(), list.end(), [](const ColliderState* x, const ColliderState* y) {
    return x->collider->InstanceId() < y->collider->InstanceId();
  });
  Vector3 rootScale = rb->transform()->LossyScale();
  b->writtenScale = rootScale;
  b->record.layerBits = 0;
  static thread_local std::vector<btScalar> masses;
  masses.clear();
  float totalVolume = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    ColliderState* cs = list[i];
    cs->slot = static_cast<int>(i);
    cs->layer = cs->collider->gameObject()->Layer();
    b->record.layerBits |= 1u << cs->layer;
    RelativePose(cs->collider->transform(), rb->transform(), rootScale, cs->pos, cs->rot,
                 cs->scale);
    cs->shape->setLocalScaling(ShapeScaling(cs, cs->scale));
    Vector3 center = cs->pos + cs->rot * (cs->scale * cs->collider->Center());
    comp.addChildShape(MakeTransform(center, cs->rot), cs->shape.get());
    float v = ShapeVolume(cs->shape.get());
    masses.push_back(v);
    totalVolume += v;
  }
  float mass = rb->mass_ > 0 ? rb->mass_ : 1e-3f;
  if (!list.empty()) {
    for (auto& m : masses) m = mass * m / totalVolume;
    btTransform principal;
    btVector3 inertia;
    comp.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    b->autoCenter = FromBt(principal.getOrigin());
    b->autoRotation = glm::normalize(FromBt(principal.getRotation()));
    b->autoInertia = glm::max(FromBt(inertia), Vector3(1e-6f));
  } else {
    b->autoCenter = Vector3(0);
    b->autoRotation = Quaternion(1, 0, 0, 0);
    b->autoInertia = Vector3(mass * 0.1f);
  }
  Vector3 center = rb->customCenterOfMass_ ? rb->centerOfMass_ : b->autoCenter;
  Quaternion axes = rb->customInertia_ ? rb->inertiaRotation_ : b->autoRotation;
  // Keep the object where it is while the centre-of-mass frame moves under it.
  Vector3 objPos = b->writtenPos;  // a dormant body's Bullet pose waits for it to wake
  Quaternion objRot = b->writtenRot;
  if (!b->dormant) ObjectFromBody(*b, objPos, objRot);
  b->frame = MakeTransform(center, axes);
  // Joints hold their frames in the centre-of-mass frame of each body: rebuild them on top of
  // the new one (their measured anchors are kept), or they pull towards the old centre.
  for (JointState* j : joints) {
    if (j->a == b || j->b == b) j->dirty = true;
  }
  btTransform inv = b->frame.inverse();
  for (int i = 0; i < comp.getNumChildShapes(); ++i) {
    comp.updateChildTransform(i, inv * comp.getChildTransform(i), false);
  }
  comp.recalculateLocalAabb();
  btRigidBody* body = b->body.get();
  // A lone collider centred on the centre of mass is used directly: cheaper, and Bullet only
  // sweeps convex shapes for continuous detection.
  btCollisionShape* use = &comp;
  if (comp.getNumChildShapes() == 1) {
    const btTransform& ct = comp.getChildTransform(0);
    const btMatrix3x3& m = ct.getBasis();
    float off = 0;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) off = std::max(off, std::fabs(m[r][c] - (r == c ? 1.0f : 0.0f)));
    }
    if (ct.getOrigin().length() < 1e-5f && off < 1e-5f) use = comp.getChildShape(0);
  }
  body->setCollisionShape(use);
  btTransform w = BodyWorld(*b, objPos, objRot);
  body->setWorldTransform(w);
  body->setInterpolationWorldTransform(w);
  b->flagsDirty = true;
  // Continuous detection scaled to the smallest extent of the shape.
  btVector3 mn, mx;
  comp.getAabb(btTransform::getIdentity(), mn, mx);
  btVector3 d = mx - mn;
  float minExtent = list.empty() ? 0.1f : std::max(0.01f, std::min(d.x(), std::min(d.y(), d.z())));
  if (rb->collisionDetection_ == CollisionDetectionMode::Continuous) {
    body->setCcdMotionThreshold(0.5f * minExtent);
    body->setCcdSweptSphereRadius(0.4f * minExtent);
  } else {
    body->setCcdMotionThreshold(0);
  }
  if (b->record.inWorld) {
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(body->getBroadphaseHandle(),
                                                              &dispatcher);
    world.updateSingleAabb(body);
    if (!rb->isKinematic_) body->activate(true);  // a changed shape may no longer rest
  }
}

void WorldImpl::ApplyBodyFlags(BodyState* b) {
  b->flagsDirty = false;
  Rigidbody* rb = b->rb;
  btRigidBody* body = b->body.get();
  bool wasKinematic = body->isKinematicObject();
  bool kinematic = rb->isKinematic_;
  bool handover = wasKinematic && !kinematic && (b->record.inWorld || b->dormant);
  if (handover) {
    // Hand the body over from where its object stands now (an animated bone's latest pose).
    Vector3 p;
    Quaternion q;
    ObjectPose(rb->transform(), p, q);
    TrackPlacedMotion(b, p, q);
    TeleportIfPlaced(b, p, q);
  }
  bool readd = b->record.inWorld && wasKinematic != kinematic;
  if (readd) world.removeRigidBody(body);
  int flags = body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (kinematic) {
    body->setMassProps(0, btVector3(0, 0, 0));
    flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    Vector3 inertia = rb->customInertia_ ? rb->inertiaTensor_ : b->autoInertia;
    body->setMassProps(rb->mass_ > 0 ? rb->mass_ : 1e-3f, ToBt(inertia));
    flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    body->setCollisionFlags(flags);
    if (wasKinematic || body->getActivationState() == DISABLE_DEACTIVATION) {
      body->forceActivationState(ACTIVE_TAG);
    }
    if (handover) {
      // It flies on with the motion it was animated with, so nothing jumps or stops dead.
      Vector3 v, w;
      PlacedMotion(*b, v, w);
      body->setLinearVelocity(ToBt(v));
      body->setAngularVelocity(ToBt(w));
    }
    body->activate(true);
  }
  auto free = [rb](RigidbodyConstraints c) {
    return HasConstraint(rb->constraints_, c) ? btScalar(0) : btScalar(1);
  };
  body->setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                  free(RigidbodyConstraints::FreezePositionY),
                                  free(RigidbodyConstraints::FreezePositionZ)));
  body->setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                   free(RigidbodyConstraints::FreezeRotationY),
                                   free(RigidbodyConstraints::FreezeRotationZ)));
  body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body->setGravity(rb->useGravity_ && !kinematic ? ToBt(settings->gravity) : btVector3(0, 0, 0));
  body->updateInertiaTensor();
  SetSleepBounds(*settings, *body);
  if (readd) world.addRigidBody(body, kGroupBody, -1);
}

// Expects a standalone record with exactly one collider. One under a body is kinematic and may
// meet anything, while one without a body is static and is kept from other static objects by its
// mask.
void WorldImpl::AddRecordToWorld(BodyRecord* r) {
  ColliderState* cs = r->colliders[0];
  btCollisionObject* o = r->object;
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  int group, mask;
  if (cs->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (cs->body) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    group = kGroupBody;
    mask = -1;
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    group = cs->trigger ? kGroupStaticTrigger : kGroupStatic;
    // The mask clears bits 2 and 4, so among the groups used here only bodies, group 1, are left.
    mask = ~(kGroupStatic | kGroupStaticTrigger);
  }
  o->setCollisionFlags(flags);
  if (cs->trigger || cs->body) {
    // Triggers and colliders carried by a body stay active so that their pairs are still looked
    // at. Plain static ones count as asleep, which lets needsCollision skip them against a
    // sleeping body.
    o->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    o->forceActivationState(ISLAND_SLEEPING);
  }
  const PhysicsMaterial& m = cs->collider->Material();
  o->setFriction(m.friction);
  o->setRestitution(m.bounciness);
  world.addCollisionObject(o, group, mask);
  r->inWorld = true;
}

void WorldImpl::RemoveRecordFromWorld(BodyRecord* r) {
  if (!r->inWorld) return;
  world.removeCollisionObject(r->object);
  r->inWorld = false;
}

void WorldImpl::SyncStandalone(BodyRecord* r, bool force) {
  ColliderState* cs = r->colliders[0];
  const Transform* t = cs->collider->transform();
  Vector3 p = t->Position();
  Quaternion q = t->Rotation();
  Vector3 s = t->LossyScale();
  // Exact comparison is enough because the stored values came from the same Transform. The far-off
  // position set by BuildShape makes the first call after a rebuild go through.
  if (!force && p == cs->pos && q == cs->rot && s == cs->scale) return;
  bool scaled = s != cs->scale;
  cs->pos = p;
  cs->rot = q;
  cs->scale = s;
  if (scaled || force) cs->shape->setLocalScaling(ShapeScaling(cs, s));
  Vector3 center = p + q * (s * cs->collider->Center());
  btTransform w = MakeTransform(center, q);
  r->object->setWorldTransform(w);
  // Both transforms are set alike, so a carried collider gets no velocity out of its move.
  r->object->setInterpolationWorldTransform(w);
  if (r->inWorld) world.updateSingleAabb(r->object);
}

void WorldImpl::SortBodies() {
  bodiesUnsorted = false;
  // (depth, order) is unique per body: the plain sort gives the stable order without a buffer.
  std::sort(bodies.begin(), bodies.end(), [](const BodyState* x, const BodyState* y) {
    return x->depth != y->depth ? x->depth < y->depth : x->order < y->order;
  });
  for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->index = i;
}

// ---- joints -----------------------------------------------------------------------------------

void WorldImpl::DropJoint(JointState* j) {
  if (j->constraint) {
    if (j->inWorld) {
      world.removeConstraint(j->constraint.get());
      constraintsUnordered = true;
    }
    j->constraint.reset();
  }
  j->inWorld = false;
  j->a = j->b = nullptr;
}

namespace {

// Bullet turns a hinge about the z axis of its frames and twists a cone-twist joint about x.
Quaternion JointAxes(const Joint& joint) {
  switch (joint.JointKind()) {
    case Joint::Kind::Fixed:
      return Quaternion(1, 0, 0, 0);
    case Joint::Kind::Hinge:
      return glm::rotation(Vector3(0, 0, 1),
                           glm::normalize(static_cast<const HingeJoint&>(joint).Axis()));
    case Joint::Kind::Character: {
      const auto& cj = static_cast<const CharacterJoint&>(joint);
      Vector3 x = glm::normalize(cj.axis);
      Vector3 y = glm::normalize(cj.swingAxis - x * glm::dot(cj.swingAxis, x));
      Vector3 z = glm::cross(x, y);
      return glm::quat_cast(glm::mat3(x, y, z));
    }
  }
  return Quaternion(1, 0, 0, 0);
}

// Bullet's twist limit is symmetric about the rest pose: turning this body's frame to the
// middle of an asymmetric range centres it there.
Quaternion TwistOffset(const Joint& joint) {
  if (joint.JointKind() != Joint::Kind::Character) return Quaternion(1, 0, 0, 0);
  const auto& cj = static_cast<const CharacterJoint&>(joint);
  float mid = glm::radians(0.5f * (cj.lowTwistLimit + cj.highTwistLimit));
  return glm::angleAxis(-mid, Vector3(1, 0, 0));  // Bullet measures this body against the other
}

std::unique_ptr<btTypedConstraint> MakeConstraint(const Joint& joint, btRigidBody& a,
                                                  btRigidBody& b, const btTransform& frameA,
                                                  const btTransform& frameB) {
  switch (joint.JointKind()) {
    case Joint::Kind::Fixed:
      break;
    case Joint::Kind::Hinge: {
      const auto& hj = static_cast<const HingeJoint&>(joint);
      auto hinge = std::make_unique<btHingeConstraint>(a, b, frameA, frameB);
      if (hj.UseLimits())
        hinge->setLimit(glm::radians(hj.Limits().min), glm::radians(hj.Limits().max));
      return hinge;
    }
    case Joint::Kind::Character: {
      const auto& cj = static_cast<const CharacterJoint&>(joint);
      auto cone = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
      // Bullet's first swing span is about the frame's z axis, the second about y (swingAxis).
      cone->setLimit(glm::radians(cj.swing2Limit), glm::radians(cj.swing1Limit),
                     glm::radians(0.5f * (cj.highTwistLimit - cj.lowTwistLimit)));
      return cone;
    }
  }
  return std::make_unique<btFixedConstraint>(a, b, frameA, frameB);
}

}  // namespace

void WorldImpl::BuildJoint(JointState* j) {
  j->dirty = false;
  DropJoint(j);
  Joint* fj = j->joint;
  Rigidbody* self = fj->gameObject()->GetComponent<Rigidbody>();
  if (!self || !self->state_) return;
  Rigidbody* other = fj->ConnectedBody();
  if (other && !other->state_) return;
  BodyState* a = self->state_;
  BodyState* b = other ? other->state_ : nullptr;
  if (a->compoundDirty) RebuildCompound(a);
  if (b && b->compoundDirty) RebuildCompound(b);
  // A body game code has just placed (a car put back at its checkpoint while a wheel comes
  // back) must be measured where it now stands, not where the last step left it: a joint
  // measured across the jump would drag the two together again.
  for (BodyState* s : {a, b}) {
    if (!s) continue;
    Vector3 p;
    Quaternion q;
    ObjectPose(s->rb->transform(), p, q);
    TeleportIfPlaced(s, p, q);
  }
  Vector3 pa = a->currPos;
  Quaternion qa = a->currRot;
  if (fj->autoConfigure_ && !fj->measured_) {
    Vector3 anchorWorld = pa + qa * fj->anchor_;
    if (b) {
      fj->connectedAnchor_ = glm::inverse(b->currRot) * (anchorWorld - b->currPos);
      fj->connectedRotation_ = glm::inverse(b->currRot) * qa;
    } else {
      fj->connectedAnchor_ = anchorWorld;
      fj->connectedRotation_ = qa;
    }
    fj->measured_ = true;
  }
  // The joint's axes in A's object frame; the frame in B is the same frame as it stood when
  // measured, so the pose at that moment is the joint's rest pose (zero angles).
  Quaternion axes = JointAxes(*fj);
  btTransform frameA = a->frame.inverse() * MakeTransform(fj->anchor_, axes * TwistOffset(*fj));
  btTransform jointInB = MakeTransform(fj->connectedAnchor_, fj->connectedRotation_ * axes);
  btRigidBody& rbB = b ? *b->body : btTypedConstraint::getFixedBody();
  btTransform frameB = b ? b->frame.inverse() * jointInB : jointInB;
  j->constraint = MakeConstraint(*fj, *a->body, rbB, frameA, frameB);
  if (std::isfinite(fj->breakForce_)) {
    j->constraint->setBreakingImpulseThreshold(fj->breakForce_ * scene->Clock().fixedDeltaTime);
  }
  j->a = a;
  j->b = b;
  j->broken = false;
  // Between dormant bodies it waits outside the world (PlaceJoints).
  if (!a->dormant || (b && !b->dormant)) {
    world.addConstraint(j->constraint.get(), !fj->enableCollision_);
    j->inWorld = true;
    constraintsUnordered = true;
  }
  if (!fj->enableCollision_ && b && a->record.inWorld) {
    // Contacts from before the joint would keep pushing the two apart.
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(a->body->getBroadphaseHandle(),
                                                              &dispatcher);
  }
  a->body->activate(true);
  if (b) b->body->activate(true);
}

// ---- stepping ---------------------------------------------------------------------------------

void WorldImpl::ObjectPose(const Transform* t, Vector3& p, Quaternion& q) {
  p = t->Position();
  q = t->Rotation();
}

void WorldImpl::ObjectFromBody(const BodyState& b, Vector3& p, Quaternion& q) const {
  // The body's transform is the object's pose times the frame, so multiplying by the inverse frame
  // gives the object's pose back.
  btTransform t = b.body->getWorldTransform() * b.frame.inverse();
  p = FromBt(t.getOrigin());
  q = FromBt(t.getRotation());
}

void WorldImpl::Flush() {
  if (!dirty) return;
  dirty = false;
  for (size_t i = 0; i < colliders.size(); ++i) {
    ColliderState* cs = colliders[i];
    if (cs->ownerDirty || cs->shapeDirty || !cs->record) {
      cs->ownerDirty = false;
      ResolveOwner(cs);
    }
  }
  if (bodiesUnsorted) SortBodies();
  for (BodyState* b : bodies) {
    if (b->compoundDirty) RebuildCompound(b);
    if (b->flagsDirty) ApplyBodyFlags(b);
  }
  if (dormantBodies > 0) WakeWhereNeeded();
  for (JointState* j : joints) {
    if (j->dirty) BuildJoint(j);
  }
  if (jointsUnplaced) PlaceJoints();
  if (constraintsUnordered) OrderConstraints();
}

// ---- dormant bodies ---------------------------------------------------------------------------

bool WorldImpl::MayDoze(const BodyState* b) {
  return b->rb->isKinematic_ && b->record.colliders.empty() && !b->hasMovePos &&
         !b->hasMoveRot && !b->flagsDirty && !b->compoundDirty;
}

void WorldImpl::Doze(BodyState* b) {
  if (b->record.inWorld) world.removeRigidBody(b->body.get());
  b->record.inWorld = false;
  b->dormant = true;
  ++dormantBodies;
  jointsUnplaced = true;
}

void WorldImpl::Wake(BodyState* b) {
  b->dormant = false;
  --dormantBodies;
  // At its pose of the last step (SyncDormant keeps it); the step to come or the hand-over moves
  // it on from there, as for any body.
  btRigidBody* body = b->body.get();
  const btTransform w = BodyWorld(*b, b->writtenPos, b->writtenRot);
  body->setWorldTransform(w);
  body->setInterpolationWorldTransform(w);
  world.addRigidBody(body, kGroupBody, -1);
  b->record.inWorld = true;
  jointsUnplaced = true;
}

void WorldImpl::WakeWhereNeeded() {
  // A collider joined it or it turned dynamic: into the world now, so queries see it.
  for (BodyState* b : bodies) {
    if (b->dormant && !MayDoze(b)) Wake(b);
  }
}

void WorldImpl::UpdateDormancy() {
  for (BodyState* b : bodies) b->pinned = false;
  for (JointState* j : joints) {
    if (!j->constraint || (MayDoze(j->a) && (!j->b || MayDoze(j->b)))) continue;
    j->a->pinned = true;
    if (j->b) j->b->pinned = true;
  }
  for (BodyState* b : bodies) {
    const bool doze = MayDoze(b) && !b->pinned;
    if (doze == b->dormant) continue;
    if (doze) {
      Doze(b);
    } else {
      Wake(b);
    }
  }
  if (jointsUnplaced) PlaceJoints();
  if (constraintsUnordered) OrderConstraints();
}

void WorldImpl::PlaceJoints() {
  jointsUnplaced = false;
  for (JointState* j : joints) {
    if (!j->constraint) continue;
    const bool wanted = !j->a->dormant || (j->b && !j->b->dormant);
    if (wanted == j->inWorld) continue;
    if (wanted) {
      world.addConstraint(j->constraint.get(), !j->joint->enableCollision_);
    } else {
      world.removeConstraint(j->constraint.get());
    }
    j->inWorld = wanted;
    constraintsUnordered = true;
  }
}

void OrderedDynamicsWorld::OrderConstraints(const std::vector<btTypedConstraint*>& order) {
  m_constraints.resize(0);
  for (btTypedConstraint* c : order) m_constraints.push_back(c);
}

void WorldImpl::OrderConstraints() {
  // Bullet solves the joints of an island in the order of its list (after an unstable sort by
  // island), and removing one moves the last into its place: the list's order would follow the
  // history of builds, and the game's outcomes follow the solving order.
  constraintsUnordered = false;
  scratchConstraints.clear();
  for (JointState* j : joints) {
    if (j->inWorld) scratchConstraints.push_back(j->constraint.get());
  }
  world.OrderConstraints(scratchConstraints);
}

void WorldImpl::SyncDormant(BodyState* b) {
  Vector3 p;
  Quaternion q;
  ObjectPose(b->rb->transform(), p, q);
  TrackPlacedMotion(b, p, q);
  // Out of the world, its Bullet body is left alone until it wakes (a thousand walking bones
  // would each be touched every step); it wakes where it was last placed.
  b->prevPos = b->currPos = b->writtenPos = p;
  b->prevRot = b->currRot = b->writtenRot = q;
}

bool WorldImpl::TeleportIfPlaced(BodyState* b, const Vector3& p, const Quaternion& q) {
  if (p == b->writtenPos && q == b->writtenRot) return false;
  // Game code placed the object: teleport, keeping the velocity.
  btRigidBody* body = b->body.get();
  btTransform w = BodyWorld(*b, p, q);
  body->setWorldTransform(w);
  body->setInterpolationWorldTransform(w);
  if (!b->rb->isKinematic_) body->activate(true);
  b->prevPos = b->currPos = b->writtenPos = p;
  b->prevRot = b->currRot = b->writtenRot = q;
  if (b->record.inWorld) world.updateSingleAabb(body);
  return true;
}

void WorldImpl::TrackPlacedMotion(BodyState* b, const Vector3& p, const Quaternion& q) {
  // Frames, not steps: an animator places its bones once a frame, and a frame may run zero,
  // one or several steps. The motion is the move since the last placing frame over the game
  // time between the two frames.
  constexpr double kStale = 0.25;  // s without a placement: the body stood still
  double now = scene->Clock().gameTime;
  bool placed = p != b->writtenPos || q != b->writtenRot;
  if (!placed) {
    if (now != b->placedAt) b->motionTime = 0;
    return;
  }
  double elapsed = now - b->placedAt;
  if (b->placedAt < 0 || elapsed > kStale) {
    b->motionTime = 0;
  } else if (elapsed > 0) {
    b->motionFromPos = b->placedPos;
    b->motionFromRot = b->placedRot;
    b->motionToPos = p;
    b->motionToRot = q;
    b->motionTime = static_cast<float>(elapsed);
  }
  b->placedPos = p;
  b->placedRot = q;
  b->placedAt = now;
}

void WorldImpl::PlacedMotion(const BodyState& b, Vector3& v, Vector3& w) {
  constexpr float kTeleportSpeed = 50;  // m/s above which a placement is a jump, not motion
  v = w = Vector3(0);
  if (b.motionTime <= 0) return;
  const float dt = b.motionTime;
  v = (b.motionToPos - b.motionFromPos) / dt;
  Quaternion dq = b.motionToRot * glm::inverse(b.motionFromRot);
  if (dq.w < 0) dq = -dq;
  const float angle = 2.0f * std::acos(std::min(1.0f, dq.w));
  const float s = std::sqrt(std::max(0.0f, 1.0f - dq.w * dq.w));
  w = s > 1e-6f ? Vector3(dq.x, dq.y, dq.z) / s * (angle / dt) : Vector3(0);
  if (glm::length(v) > kTeleportSpeed) v = w = Vector3(0);
}

void WorldImpl::SyncBodyIn(BodyState* b) {
  Rigidbody* rb = b->rb;
  btRigidBody* body = b->body.get();
  Transform* t = rb->transform();
  Vector3 p;
  Quaternion q;
  ObjectPose(t, p, q);
  // Child colliders moved relative to the body, or the body was scaled: rebuild the compound.
  Vector3 rootScale = t->LossyScale();
  bool changed = rootScale != b->writtenScale;
  for (size_t i = 0; i < b->record.colliders.size() && !changed; ++i) {
    ColliderState* cs = b->record.colliders[i];
    Vector3 cp, cscale;
    Quaternion cq;
    RelativePose(cs->collider->transform(), t, rootScale, cp, cq, cscale);
    changed = cp != cs->pos || cq != cs->rot || cscale != cs->scale;
  }
  if (body->isKinematicObject()) TrackPlacedMotion(b, p, q);
  TeleportIfPlaced(b, p, q);
  if (changed) RebuildCompound(b);
  if (b->flagsDirty) ApplyBodyFlags(b);
  if (b->hasMovePos || b->hasMoveRot) {
    Vector3 tp = b->hasMovePos ? b->movePos : b->currPos;
    Quaternion tq = b->hasMoveRot ? b->moveRot : b->currRot;
    btTransform w = BodyWorld(*b, tp, tq);
    body->setWorldTransform(w);  // a kinematic body gets the sweep velocity from this
    if (!rb->isKinematic_) {
      body->setInterpolationWorldTransform(w);
      body->activate(true);
    }
    b->hasMovePos = b->hasMoveRot = false;
  }
}

void WorldImpl::Step(float dt) {
  // Layer changes and rebuilt meshes since the last step.
  for (ColliderState* cs : colliders) {
    Collider* c = cs->collider;
    int layer = c->gameObject()->Layer();
    if (layer != cs->layer) {
      cs->layer = layer;
      if (BodyRecord* r = cs->record) {
        if (r->body) {
          r->layerBits = 0;
          for (ColliderState* o : r->colliders) r->layerBits |= 1u << o->layer;
        } else {
          r->layerBits = 1u << layer;
        }
        if (r->inWorld) {
          broadphase.getOverlappingPairCache()->cleanProxyFromPairs(
              r->object->getBroadphaseHandle(), &dispatcher);
        }
      }
    }
    if (c->ShapeKind() == Collider::Kind::Mesh) {
      const MeshData* m = static_cast<MeshCollider*>(c)->Mesh();
      if (m != cs->meshSource || (m && m->version != cs->meshVersion)) {
        cs->shapeDirty = true;
        dirty = true;
      }
    }
  }
  Flush();
  // Parents are written before their children; re-parenting can change that order.
  for (BodyState* b : bodies) {
    int depth = 0;
    for (const Transform* t = b->rb->transform()->Parent(); t; t = t->Parent()) ++depth;
    if (depth != b->depth) {
      b->depth = depth;
      bodiesUnsorted = true;
    }
  }
  if (bodiesUnsorted) SortBodies();
  UpdateDormancy();
  for (BodyState* b : bodies) {
    if (b->dormant) {
      SyncDormant(b);
    } else {
      SyncBodyIn(b);
    }
  }
  for (BodyRecord* r : standalone) SyncStandalone(r, false);
  for (BodyState* b : bodies) {
    Rigidbody* rb = b->rb;
    if (rb->isKinematic_) continue;
    btRigidBody* body = b->body.get();
    if (b->pendingAccel != Vector3(0) || b->pendingAngularAccel != Vector3(0)) {
      body->setLinearVelocity(body->getLinearVelocity() + ToBt(b->pendingAccel * dt));
      body->setAngularVelocity(body->getAngularVelocity() + ToBt(b->pendingAngularAccel * dt));
      b->pendingAccel = b->pendingAngularAccel = Vector3(0);
      body->activate(true);
    }
    if (rb->constraints_ != RigidbodyConstraints::None) {
      // Velocities set by game code on a frozen axis are dropped, as the solver would.
      body->setLinearVelocity(body->getLinearVelocity() * body->getLinearFactor());
      body->setAngularVelocity(body->getAngularVelocity() * body->getAngularFactor());
    }
    if (!body->isActive()) continue;
    if (rb->drag_ > 0) body->setLinearVelocity(body->getLinearVelocity() / (1 + rb->drag_ * dt));
    btVector3 w = body->getAngularVelocity();
    if (rb->angularDrag_ > 0) w /= (1 + rb->angularDrag_ * dt);
    float len = w.length();
    if (rb->maxAngularVelocity_ >= 0 && len > rb->maxAngularVelocity_) {
      w *= rb->maxAngularVelocity_ / len;
    }
    body->setAngularVelocity(w);
  }
  world.stepSimulation(dt, 0, dt);
  float alpha = Alpha();
  for (BodyState* b : bodies) WriteBack(b, alpha);
  for (JointState* j : joints) {
    if (j->constraint && !j->constraint->isEnabled() && !j->broken) {
      j->broken = true;
    }
  }
  GatherContacts();
  Dispatch();
}

float WorldImpl::Alpha() const {
  const TimeState& t = scene->Clock();
  if (t.fixedDeltaTime <= 0) return 1;
  // The share of a fixed step that game time has run past the last one: with gameTime 1.03,
  // fixedTime 1.02 and a step of 0.02 it is 0.5.
  return math::Clamp01(static_cast<float>((t.gameTime - t.fixedTime) / t.fixedDeltaTime));
}

void WorldImpl::WriteBack(BodyState* b, float alpha) {
  if (b->dormant) return;  // its object is where it stands
  Rigidbody* rb = b->rb;
  btRigidBody* body = b->body.get();
  Vector3 p;
  Quaternion q;
  if (!rb->isKinematic_ && !body->isActive() && b->prevPos == b->currPos &&
      b->prevRot == b->currRot) {
    return;  // asleep and already shown where it lies
  }
  ObjectFromBody(*b, p, q);
  b->prevPos = b->currPos;
  b->prevRot = b->currRot;
  b->currPos = p;
  b->currRot = q;
  if (rb->isKinematic_ && b->prevPos == p && b->prevRot == q) return;
  if (rb->interpolation_ == RigidbodyInterpolation::Interpolate) {
    p = glm::mix(b->prevPos, b->currPos, alpha);
    q = glm::slerp(b->prevRot, b->currRot, alpha);
  }
  Transform* t = rb->transform();
  t->SetPositionAndRotation(p, q);
  ObjectPose(t, b->writtenPos, b->writtenRot);
}

void WorldImpl::WriteInterpolated(float alpha) {
  // Only bodies still where physics put them; a moved one is synced at the next step. Which
  // they are is decided before anything is written: writing a parent carries the bodies under
  // it, and that is not game code placing them (taken for a placement, the next step would
  // teleport the child to where its parent's in-between pose had carried it, and wake it).
  for (BodyState* b : bodies) {
    Vector3 p;
    Quaternion q;
    ObjectPose(b->rb->transform(), p, q);
    b->asWritten = p == b->writtenPos && q == b->writtenRot;
  }
  for (BodyState* b : bodies) {  // parents before children
    if (!b->asWritten) continue;
    Rigidbody* rb = b->rb;
    Transform* t = rb->transform();
    const bool moving = b->prevPos != b->currPos || b->prevRot != b->currRot;
    if (rb->interpolation_ == RigidbodyInterpolation::Interpolate && moving) {
      t->SetPositionAndRotation(glm::mix(b->prevPos, b->currPos, alpha),
                                glm::slerp(b->prevRot, b->currRot, alpha));
    } else {
      // Carried by a parent written above: back where physics put it.
      Vector3 p;
      Quaternion q;
      ObjectPose(t, p, q);
      if (p == b->writtenPos && q == b->writtenRot) continue;
      t->SetPositionAndRotation(b->writtenPos, b->writtenRot);
    }
    ObjectPose(t, b->writtenPos, b->writtenRot);
  }
}

// ---- contacts and callbacks -------------------------------------------------------------------

namespace {

// One contact point with its colliders in id order. Sorting by the two ids brings together the
// points of a pair, even when they come from different manifolds.
struct RawContact {
  uint64_t k0, k1;
  Collider* a;
  Collider* b;
  ContactPoint cp;
  float impulse;
  bool asleep;
  bool operator<(const RawContact& o) const { return k0 != o.k0 ? k0 < o.k0 : k1 < o.k1; }
};

// The buffer lives on between steps, so its memory is reused.
std::vector<RawContact>& RawContacts() {
  static thread_local std::vector<RawContact> raw = [] {
    std::vector<RawContact> v;
    v.reserve(1024);
    return v;
  }();
  return raw;
}

}  // namespace

void WorldImpl::GatherContacts() {
  // The last step's lists become the previous ones that Dispatch compares against, and the older
  // storage is reused for this step.
  std::swap(pairs, previousPairs);
  std::swap(contacts, previousContacts);
  std::swap(triggers, previousTriggers);
  pairs.clear();
  contacts.clear();
  triggers.clear();
  std::vector<RawContact>& raw = RawContacts();
  raw.clear();
  const float touch = settings->contactOffset;
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int np = m->getNumContacts();
    if (np == 0) continue;
    auto* ra = static_cast<BodyRecord*>(m->getBody0()->getUserPointer());
    auto* rb = static_cast<BodyRecord*>(m->getBody1()->getUserPointer());
    if (!ra || !rb) continue;
    bool trigger = ra->trigger || rb->trigger;
    bool asleep = !m->getBody0()->isActive() && !m->getBody1()->isActive();
    for (int j = 0; j < np; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // Bullet keeps points that are still some distance apart, so contactOffset decides what
      // counts as touching.
      if (pt.getDistance() > touch) continue;
      Collider* ca = ra->At(pt.m_index0);
      Collider* cb = rb->At(pt.m_index1);
      // Layers are checked per collider here, since the records' bits describe the whole compound.
      if (!ca || !cb || !LayersCollide(*settings, ca->state_->layer, cb->state_->layer)) continue;
      RawContact rc;
      // Ordering by id gives a pair the same key whichever way round Bullet stores it. The normal
      // is turned to match, so it always points towards a.
      bool swap = cb->InstanceId() < ca->InstanceId();
      rc.a = swap ? cb : ca;
      rc.b = swap ? ca : cb;
      rc.k0 = rc.a->InstanceId();
      rc.k1 = rc.b->InstanceId();
      Vector3 normal = FromBt(pt.m_normalWorldOnB);  // from B towards A
      if (swap) normal = -normal;
      rc.cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      rc.cp.normal = normal;
      rc.cp.separation = pt.getDistance();
      rc.cp.thisCollider = rc.a;
      rc.cp.otherCollider = rc.b;
      rc.impulse = trigger ? 0.0f : pt.getAppliedImpulse();
      rc.asleep = asleep;
      raw.push_back(rc);
      if (trigger) break;  // one point is enough to know a trigger pair overlaps
    }
  }
  // Besides grouping points by pair, this sort gives pairs and triggers the order that the merge
  // in Dispatch depends on.
  std::sort(raw.begin(), raw.end());
  for (size_t i = 0; i < raw.size();) {
    size_t j = i;
    bool trigger = raw[i].a->state_->trigger || raw[i].b->state_->trigger;
    PairRecord pr{raw[i].a, raw[i].b,   raw[i].k0, raw[i].k1, static_cast<int>(contacts.size()),
                  0,        Vector3(0), true};
    for (; j < raw.size() && raw[j].k0 == raw[i].k0 && raw[j].k1 == raw[i].k1; ++j) {
      // A pair counts as asleep only if every one of its points does.
      pr.asleep = pr.asleep && raw[j].asleep;
      if (!trigger) {
        contacts.push_back(raw[j].cp);
        // Impulses add up as vectors: two points with an upward normal and impulses 2 and 3 give 5
        // upwards.
        pr.impulse += raw[j].cp.normal * raw[j].impulse;
        ++pr.contactCount;
      }
    }
    (trigger ? triggers : pairs).push_back(pr);
    i = j;
  }
}

void WorldImpl::Dispatch() {
  events.clear();
  // Triggers: enter for new pairs, exit for gone ones.
  auto merge = [&](std::vector<PairRecord>& prev, std::vector<PairRecord>& cur, bool trigger) {
    size_t i = 0, j = 0;
    // Walks two lists sorted by key side by side. With previous pairs A and C and current pairs B
    // and C, A exits and B enters. C gives a stay for a collision and nothing for a trigger.
    while (i < prev.size() || j < cur.size()) {
      bool takePrev = j >= cur.size() || (i < prev.size() && prev[i] < cur[j]);
      bool takeCur = i >= prev.size() || (j < cur.size() && cur[j] < prev[i]);
      if (takePrev) {
        // A cleared entry was handled by ForgetCollider, which has already sent its exit.
        if (prev[i].a) {
          events.push_back(
              {trigger ? Event::TriggerExit : Event::CollisionExit, prev[i].a, prev[i].b, -1});
        }
        ++i;
      } else if (takeCur) {
        events.push_back({trigger ? Event::TriggerEnter : Event::CollisionEnter, cur[j].a, cur[j].b,
                          static_cast<int>(j)});
        ++j;
      } else {
        Event::Type type = trigger ? Event::TriggerEnter : Event::CollisionEnter;
        // The same key with a cleared previous entry means the collider was removed and has come
        // back, so the pair enters again instead of staying.
        if (prev[i].a) type = trigger ? type : Event::CollisionStay;
        // Resting pairs send no stay events, so sleeping piles cost no callbacks.
        bool quiet = type == Event::CollisionStay && cur[j].asleep;
        if ((!prev[i].a || !trigger) && !quiet) {
          events.push_back({type, cur[j].a, cur[j].b, static_cast<int>(j)});
        }
        ++i;
        ++j;
      }
    }
  };
  merge(previousTriggers, triggers, true);
  merge(previousPairs, pairs, false);
  ++dispatchDepth;
  for (size_t e = 0; e < events.size(); ++e) {
    // The event is copied, because a callback can remove a collider and have ForgetCollider clear
    // entries in this list.
    Event ev = events[e];
    if (!ev.a || !ev.b) continue;
    switch (ev.type) {
      case Event::TriggerEnter:
      case Event::TriggerExit:
        DispatchTrigger(ev.type, ev.a, ev.b);
        break;
      default: {
        const PairRecord* pr = ev.pair >= 0 ? &pairs[static_cast<size_t>(ev.pair)] : nullptr;
        DispatchCollision(ev.type, ev.a, ev.b, pr, false);
        // The list entry is read again, not the copy, since the first side's callback may just
        // have removed one of the two.
        if (events[e].a && events[e].b) DispatchCollision(ev.type, ev.b, ev.a, pr, true);
        break;
      }
    }
  }
  --dispatchDepth;
  events.clear();
}

void WorldImpl::SendTo(GameObject* go, Event::Type type, Collider* other, const Collision* col) {
  // col is null for trigger events, which use other instead. An inactive object hears nothing.
  if (!go || !go->ActiveInHierarchy()) return;
  const auto& comps = go->Components();
  // The size is read anew on each pass, so the loop also copes with a list that grows during a
  // callback.
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    switch (type) {
      case Event::TriggerEnter:
        c->OnTriggerEnter(*other);
        break;
      case Event::TriggerExit:
        c->OnTriggerExit(*other);
        break;
      case Event::CollisionEnter:
        c->OnCollisionEnter(*col);
        break;
      case Event::CollisionStay:
        c->OnCollisionStay(*col);
        break;
      case Event::CollisionExit:
        c->OnCollisionExit(*col);
        break;
    }
  }
}

void WorldImpl::DispatchTrigger(Event::Type type, Collider* a, Collider* b) {
  // Each side hears of the other: its own object first, then the body owning it.
  Ref<Collider> ra(a), rb(b);
  auto send = [&](Collider* self, Collider* other) {
    GameObject* go = self->gameObject();
    Rigidbody* body = self->AttachedRigidbody();
    SendTo(go, type, other, nullptr);
    // The body is told separately only if it sits on another object, otherwise its components
    // would hear the event twice.
    if (body && body->gameObject() != go && ra && rb)
      SendTo(body->gameObject(), type, other, nullptr);
  };
  send(a, b);
  if (ra && rb) send(b, a);
}

void WorldImpl::DispatchCollision(Event::Type type, Collider* self, Collider* other,
                                  const PairRecord* pair, bool flip) {
  Collision col;
  col.collider = other;
  col.rigidbody = other->AttachedRigidbody();
  // Exit events come without a pair, so their contacts, impulse and relative velocity keep the
  // defaults of Collision.
  if (pair && pair->contactCount > 0) {
    scratchContacts.clear();
    for (int i = 0; i < pair->contactCount; ++i) {
      // Each point is copied, since both directions read the same stored contacts. Flipping makes
      // the normal point towards self on either side and swaps the two colliders.
      ContactPoint cp = contacts[static_cast<size_t>(pair->firstContact + i)];
      if (flip) {
        cp.normal = -cp.normal;
        std::swap(cp.thisCollider, cp.otherCollider);
      }
      scratchContacts.push_back(cp);
    }
    // This points into a shared buffer that the next dispatch with contacts overwrites, so a
    // callback that needs the points later must copy them. Exits sent from ForgetCollider pass no
    // pair and leave the buffer alone.
    col.contacts = scratchContacts.data();
    col.contactCount = pair->contactCount;
    col.impulse = flip ? -pair->impulse : pair->impulse;
    Rigidbody* mine = self->AttachedRigidbody();
    Vector3 at = scratchContacts[0].point;
    Vector3 va = mine ? mine->GetPointVelocity(at) : Vector3(0);
    Vector3 vb = col.rigidbody ? col.rigidbody->GetPointVelocity(at) : Vector3(0);
    // Velocity of self relative to other at the first contact point, read after the solver has
    // run. A side without a body counts as still.
    col.relativeVelocity = va - vb;
  }
  GameObject* go = self->gameObject();
  Rigidbody* body = self->AttachedRigidbody();
  SendTo(go, type, other, &col);
  if (body && body->gameObject() != go) SendTo(body->gameObject(), type, other, &col);
}

void WorldImpl::ForgetCollider(Collider* c) {
  // Pending callbacks of this step no longer name it.
  for (Event& e : events) {
    // Both sides are cleared, since an event with one side missing can't be delivered. Dispatch
    // skips such entries.
    if (e.a == c || e.b == c) e.a = e.b = nullptr;
  }
  // A touching pair ends now too, so what was scraping or pressing hears that it stopped.
  for (size_t i = 0; i < pairs.size(); ++i) {
    PairRecord& p = pairs[i];
    if (p.a != c && p.b != c) continue;
    Collider* a = p.a;
    Collider* b = p.b;
    // The entry is cleared before the callbacks run, so a removal from inside one can't send this
    // exit again, and the next step's merge passes over it.
    p.a = p.b = nullptr;
    DispatchCollision(Event::CollisionExit, a, b, nullptr, false);
    DispatchCollision(Event::CollisionExit, b, a, nullptr, true);
  }
  // A collider leaving while inside a trigger reports the exit now, while it still exists.
  for (size_t i = 0; i < triggers.size(); ++i) {
    PairRecord& p = triggers[i];
    if (p.a != c && p.b != c) continue;
    Collider* a = p.a;
    Collider* b = p.b;
    p.a = p.b = nullptr;
    DispatchTrigger(Event::TriggerExit, a, b);
  }
}

}  // namespace scrap::physics_detail
