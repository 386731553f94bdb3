// Bullet-side state of the physics world; included only by the physics sources.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/Physics.h"
#include "platform/engine/SceneState.h"

namespace scrap {
class Scene;
}

namespace scrap::physics_detail {

struct BodyState;
struct BodyRecord;
struct WorldImpl;

/// A scene's physics settings (content/physics.json), reached by its world and the facade.
struct Settings : SceneState {
  uint32_t collisionMask[32];
  Vector3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;
  // A body sleeps once it has moved slower than these for sleepDelay seconds. The angular bound
  // of a body is at least the linear one over its radius of gyration, so a small part rocking in
  // place (a forearm, a chunk) sleeps when its surface has all but stopped, as a body's kinetic
  // energy per unit mass decides it in the usual component engines.
  float sleepLinear = 0.1f;   // m/s
  float sleepAngular = 0.1f;  // rad/s, the least angular bound
  float sleepDelay = 2.0f;    // s
  float contactOffset = 0.01f;
  int solverIterations = 10;
  Settings() {
    for (auto& m : collisionMask) m = 0xFFFFFFFFu;
  }
};
/// The current scene's settings; without a scene, fresh defaults whose changes are dropped.
Settings& CurrentSettings();
/// Sets a body's sleep bounds from the settings and its mass and inertia (set those first).
void SetSleepBounds(const Settings& s, btRigidBody& body);

/// A body's velocities smoothed over a few steps for its sleep test.
struct SleepFilter {
  btVector3 linear{0, 0, 0}, angular{0, 0, 0};
};
/// The world's bodies carry their sleep filter with them (read with their velocities each step).
struct SleepingBody : btRigidBody {
  using btRigidBody::btRigidBody;
  SleepFilter sleep;
};
/// One step of a body's sleep test (in place of Bullet's): it counts as still while its smoothed
/// velocities are under its bounds and its speeds at this step under a few times them, so a body
/// that only trembles in place (a ragdoll's arm pressed against its joint limit, flicking back and
/// forth from step to step) comes to rest, and one that moves, even slowly, does not.
void UpdateSleepTime(btRigidBody& body, SleepFilter& filter, float dt);
/// Bullet's activation update for a world's bodies, with the sleep test above and the delay
/// given (in place of Bullet's global one); filterOf gives each body's filter.
template <typename FilterOf>
void UpdateActivation(btAlignedObjectArray<btRigidBody*>& bodies, float dt, float delay,
                      FilterOf filterOf) {
  for (int i = 0; i < bodies.size(); ++i) {
    btRigidBody* body = bodies[i];
    if (!body) continue;
    UpdateSleepTime(*body, filterOf(*body), dt);
    const int state = body->getActivationState();
    const bool wantsSleep = state != DISABLE_DEACTIVATION &&
                            (state == ISLAND_SLEEPING || state == WANTS_DEACTIVATION ||
                             body->getDeactivationTime() > delay);
    if (wantsSleep) {
      if (body->isStaticOrKinematicObject()) {
        body->setActivationState(ISLAND_SLEEPING);
      } else {
        if (state == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
        if (state == ISLAND_SLEEPING) {
          body->setAngularVelocity(btVector3(0, 0, 0));
          body->setLinearVelocity(btVector3(0, 0, 0));
        }
      }
    } else if (state != DISABLE_DEACTIVATION) {
      body->setActivationState(ACTIVE_TAG);
    }
  }
}
inline bool LayersCollide(const Settings& s, int a, int b) {
  return (s.collisionMask[a] >> b) & 1u;
}
inline bool LayerBitsCollide(const Settings& s, uint32_t a, uint32_t b) {
  while (a) {
    int la = __builtin_ctz(a);
    if (s.collisionMask[la] & b) return true;
    a &= a - 1;
  }
  return false;
}

inline btVector3 ToBt(const Vector3& v) {
  return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quaternion& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform MakeTransform(const Vector3& p, const Quaternion& q) {
  return btTransform(ToBt(q), ToBt(p));
}

/// Frees a tree made with Bullet's aligned allocator.
struct BvhDeleter {
  void operator()(btOptimizedBvh* bvh) const;
};
using BvhPtr = std::unique_ptr<btOptimizedBvh, BvhDeleter>;

/// The tree of a triangle mesh of one layout (triangle count, vertex count, indices), kept so
/// a later mesh of the same layout (a new level's road) copies and refits it instead of
/// building its own.
struct MeshTree {
  std::vector<int> indices;
  size_t vertexCount = 0;
  BvhPtr bvh;
  uint64_t lastUse = 0;
};

/// One collider as the simulation knows it. A disabled collider keeps it (parked), so switching
/// the collider on again builds nothing.
struct ColliderState {
  WorldImpl* world = nullptr;
  Collider* collider = nullptr;
  BvhPtr meshBvh;  // a mesh shape's tree when copied from a kept one (outlives the shape)
  std::unique_ptr<btCollisionShape> shape;  // unit-sized, scaled with setLocalScaling
  std::unique_ptr<btStridingMeshInterface> meshArray;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  const MeshData* meshSource = nullptr;
  uint32_t meshVersion = 0;
  BodyRecord* record = nullptr;  // the collision object holding the shape
  BodyState* body = nullptr;     // the owning body, also for satellites
  // Its standalone collision object, kept out of the Bullet world while the collider is in a
  // compound or parked, so taking it back allocates nothing.
  BodyRecord* spare = nullptr;
  int slot = 0;  // index in record->colliders
  int layer = 0;
  bool trigger = false;
  bool ownerDirty = true;
  bool shapeDirty = true;
  // Last pose pushed into the simulation: relative to the body for compound children, world for
  // standalone colliders.
  Vector3 pos{1e30f};
  Quaternion rot{1, 0, 0, 0};
  Vector3 scale{1};
  size_t index = 0;  // place in the world's collider list (or its parked list)
};

/// One Bullet collision object and the colliders in it.
struct BodyRecord {
  btCollisionObject* object = nullptr;
  std::unique_ptr<btCollisionObject> owned;  // standalone colliders own their object
  BodyState* body = nullptr;                 // set for a body's own compound
  std::vector<ColliderState*> colliders;
  uint32_t layerBits = 0;
  bool trigger = false;
  bool inWorld = false;
  size_t index = 0;  // place in the world's standalone list
  Collider* At(int i) const {
    if (colliders.empty()) return nullptr;
    if (i < 0 || i >= static_cast<int>(colliders.size())) i = 0;
    return colliders[static_cast<size_t>(i)]->collider;
  }
  bool HasRigidbody() const;
};

/// A body's bookkeeping besides its Bullet objects: what a new body starts from and what a
/// parked body taken back is reset to.
struct BodyMotion {
  btTransform frame = btTransform::getIdentity();  // object frame -> centre-of-mass frame
  Vector3 autoCenter{0};
  Quaternion autoRotation{1, 0, 0, 0};
  Vector3 autoInertia{1};
  Vector3 prevPos{0}, currPos{0};
  Quaternion prevRot{1, 0, 0, 0}, currRot{1, 0, 0, 0};
  Vector3 writtenPos{1e30f};
  Quaternion writtenRot{1, 0, 0, 0};
  Vector3 writtenScale{1};
  Vector3 pendingAccel{0}, pendingAngularAccel{0};
  Vector3 movePos{0};
  Quaternion moveRot{1, 0, 0, 0};
  bool hasMovePos = false, hasMoveRot = false;
  // A kinematic body placed by game code (an animated bone): its last placed motion, between the
  // poses of two frames that placed it, handed on as velocity when it turns dynamic (worked out
  // only then: PlacedMotion), and the pose and time of the last placement.
  Vector3 motionFromPos{0}, motionToPos{0}, placedPos{0};
  Quaternion motionFromRot{1, 0, 0, 0}, motionToRot{1, 0, 0, 0}, placedRot{1, 0, 0, 0};
  float motionTime = 0;  // s between the two poses; 0: no motion (it stood still)
  double placedAt = -1;  // game time of the frame that last placed it; -1 never
  bool compoundDirty = true;
  bool flagsDirty = true;
  int depth = 0;
  uint64_t order = 0;
  size_t index = 0;  // place in the world's body list (or its parked list)
};

/// One Rigidbody in the simulation. A disabled body keeps it (parked, out of the Bullet world), so
/// switching the body on again allocates nothing.
struct BodyState : BodyMotion {
  WorldImpl* world = nullptr;
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  BodyRecord record;
  // Dormant: a kinematic body with no collider and no joint to a simulated body (an animated
  // bone of a zombie that is not a ragdoll) only follows its object, out of the Bullet world.
  bool dormant = false;
  bool pinned = false;  // scratch of a step: a joint ties it to a body that is simulated
  bool asWritten = false;  // scratch of WriteInterpolated: still where physics put it
};

struct JointState {
  WorldImpl* world = nullptr;
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyState* a = nullptr;
  BodyState* b = nullptr;
  bool dirty = true;
  bool broken = false;
  bool inWorld = false;  // the constraint is in the Bullet world (not while both ends are dormant)
  size_t index = 0;
};

/// A contact between two colliders gathered after a step.
struct PairRecord {
  Collider* a;
  Collider* b;
  uint64_t key0, key1;
  int firstContact, contactCount;
  Vector3 impulse;
  bool asleep;  // both sides asleep or static: no stay callbacks
  bool operator<(const PairRecord& o) const {
    return key0 != o.key0 ? key0 < o.key0 : key1 < o.key1;
  }
};

struct Event {
  enum Type { CollisionEnter, CollisionStay, CollisionExit, TriggerEnter, TriggerExit } type;
  Collider* a;
  Collider* b;
  int pair;  // index into the current pairs (collision enter / stay)
};

/// The dispatcher filters pairs by layer and never lets two standalone static objects meet.
class FilteringDispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  const Settings* settings = nullptr;  // the world's scene's, set by WorldImpl
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override;
};

/// Bullet's dynamics world, with its constraint list laid out in an order the seam gives and the
/// bodies' sleep test of UpdateSleepTime.
class OrderedDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  /// Lays out the constraint list as `order` (exactly the constraints now in the world).
  void OrderConstraints(const std::vector<btTypedConstraint*>& order);
  const Settings* settings = nullptr;  // the scene's, for the time to fall asleep

 protected:
  void updateActivationState(btScalar timeStep) override;
};

struct WorldImpl {
  explicit WorldImpl(Scene* scene);
  ~WorldImpl();

  // Registration, called by the components.
  void AddCollider(Collider* c);
  /// keep: the collider is only switched off, its state is parked for the next AddCollider.
  void RemoveCollider(Collider* c, bool keep);
  /// Frees the parked state of a collider being destroyed.
  void FreeParkedCollider(Collider* c);
  void ColliderChanged(Collider* c);
  void AddBody(Rigidbody* rb);
  /// keep: the body is only switched off, its state is parked for the next AddBody.
  void RemoveBody(Rigidbody* rb, bool keep);
  /// Frees the parked state of a body being destroyed.
  void FreeParkedBody(Rigidbody* rb);
  void BodyFlagsChanged(Rigidbody* rb);
  void BodyMassChanged(Rigidbody* rb);
  void AddJoint(Joint* j);
  /// keep: the joint is only switched off, its state is parked for the next AddJoint.
  void RemoveJoint(Joint* j, bool keep);
  void FreeParkedJoint(Joint* j);

  void Flush();
  void Step(float dt);
  void WriteInterpolated(float alpha);
  float Alpha() const;

  // Pose helpers.
  static void ObjectPose(const Transform* t, Vector3& p, Quaternion& q);
  btTransform BodyWorld(const BodyState& b, const Vector3& p, const Quaternion& q) const {
    return MakeTransform(p, q) * b.frame;
  }
  void ObjectFromBody(const BodyState& b, Vector3& p, Quaternion& q) const;

  // Internals.
  void ResolveOwner(ColliderState* cs);
  void Detach(ColliderState* cs);
  void BuildShape(ColliderState* cs);
  /// A triangle mesh shape over cs's mesh arrays, its tree copied and refitted from a kept
  /// tree of the same layout, or built (and kept for the next mesh of its layout).
  std::unique_ptr<btBvhTriangleMeshShape> MakeMeshShape(ColliderState* cs, size_t vertexCount);
  void RebuildCompound(BodyState* b);
  void ApplyBodyFlags(BodyState* b);
  void AddRecordToWorld(BodyRecord* r);
  void RemoveRecordFromWorld(BodyRecord* r);
  void DropSpare(ColliderState* cs);
  /// A kinematic body with no collider and nothing pending: it may sit out steps (dormant).
  static bool MayDoze(const BodyState* b);
  void Doze(BodyState* b);
  void Wake(BodyState* b);
  /// Dormant bodies that must take part again wake (Flush: at once, so queries see them).
  void WakeWhereNeeded();
  /// Before a step: which bodies sit it out, and which joints are in the Bullet world.
  void UpdateDormancy();
  /// A joint's constraint is in the Bullet world unless all its bodies are dormant.
  void PlaceJoints();
  /// Bullet's constraint list in the joints' order, whatever order they were built in.
  void OrderConstraints();
  /// A dormant body's step: its pose follows its object, its motion measured as for any placed
  /// kinematic body.
  void SyncDormant(BodyState* b);
  void SyncStandalone(BodyRecord* r, bool force);
  void SyncBodyIn(BodyState* b);
  /// Moves the simulated body to a pose game code gave its object; false when it was already
  /// there.
  bool TeleportIfPlaced(BodyState* b, const Vector3& p, const Quaternion& q);
  /// Before a kinematic body follows its transform: measures the placed motion.
  void TrackPlacedMotion(BodyState* b, const Vector3& p, const Quaternion& q);
  static void PlacedMotion(const BodyState& b, Vector3& velocity, Vector3& angularVelocity);
  void WriteBack(BodyState* b, float alpha);
  void BuildJoint(JointState* j);
  void DropJoint(JointState* j);
  void GatherContacts();
  void Dispatch();
  void DispatchTrigger(Event::Type type, Collider* a, Collider* b);
  void DispatchCollision(Event::Type type, Collider* self, Collider* other, const PairRecord* pair,
                         bool flip);
  void SendTo(GameObject* go, Event::Type type, Collider* other, const Collision* col);
  void ForgetCollider(Collider* c);
  void SortBodies();

  // Bullet's pools of contact manifolds and collision algorithms, made whole with the world: its
  // default of 4,096 each holds 4.2 MB for the life of the scene, where 20 autoplayed stages
  // reach about 950 manifolds; past the pool Bullet allocates from the recycling heap
  // (BulletHeap.cpp).
  static btDefaultCollisionConstructionInfo CollisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 2048;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 2048;
    return info;
  }

  // Bullet's solver keeps its per-step arrays and grows them to the largest step so far; a
  // step with more joints awake than any before grew them mid-play. Sized with the world for
  // the busiest stage (20 ragdolls of about ten joints, up to six rows each, and the car's).
  struct ReservedSolver : btSequentialImpulseConstraintSolver {
    static constexpr int kJoints = 1024;
    static constexpr int kJointRows = 4096;
    ReservedSolver() {
      m_tmpConstraintSizesPool.reserve(kJoints);
      m_tmpSolverNonContactConstraintPool.reserve(kJointRows);
      m_orderNonContactConstraintPool.reserve(kJointRows);
    }
  };

  Scene* scene;
  Settings* settings;  // the scene's; lives as long as the scene
  btDefaultCollisionConfiguration config{CollisionPools()};
  FilteringDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  ReservedSolver solver;
  OrderedDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<ColliderState*> colliders;
  std::vector<MeshTree> meshTrees;  // the latest mesh layouts' trees, the least used replaced
  uint64_t meshTreeUses = 0;
  std::vector<BodyState*> bodies;  // parents before children
  std::vector<BodyRecord*> standalone;
  std::vector<JointState*> joints;
  // Switched-off components' states, kept for when they come back.
  std::vector<ColliderState*> parkedColliders;
  std::vector<BodyState*> parkedBodies;
  std::vector<JointState*> parkedJoints;
  int dormantBodies = 0;
  bool jointsUnplaced = false;  // a body dozed or woke since the joints were placed
  bool constraintsUnordered = false;  // a constraint entered or left Bullet's list
  std::vector<btTypedConstraint*> scratchConstraints;
  bool dirty = true;
  bool bodiesUnsorted = false;
  uint64_t nextOrder = 0;

  // Contact state, reused every step.
  std::vector<PairRecord> pairs, previousPairs;
  std::vector<PairRecord> triggers, previousTriggers;
  std::vector<ContactPoint> contacts, previousContacts, scratchContacts;
  std::vector<Event> events;
  size_t eventCursor = 0;
  std::vector<Component*> scratchComponents;
  std::vector<Collider*> scratchColliders;
  std::vector<Collider*> overlapBuffer;
  int dispatchDepth = 0;

  // Query objects.
  btSphereShape querySphere{1.0f};
  btNodeStack queryStack;
  btCollisionObject queryObject;
};

}  // namespace scrap::physics_detail
