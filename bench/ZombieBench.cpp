// A busy stage, headless: the content car on a road with its navigation surface, 100 walkers
// that have seen it and walk at it, 20 ragdolls on the road, 10 walls breaking and 10 barrels
// going up every two seconds further on, and 30 bullets and 4 homing missiles in flight in a
// firing lane beside the road; the whole frame (logic, navigation, animation, physics) against
// raw Bullet stepping the same bodies in the same run.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

#include "AllocationCounter.h"
#include "BenchCar.h"
#include "Goal.h"
#include "LaneFire.h"
#include "SleepingWorld.h"
#include "game/car/CarController.h"
#include "game/combat/Projectile.h"
#include "game/core/MainManager.h"
#include "game/enemies/ExplosiveBarrel.h"
#include "game/enemies/Wall.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieData.h"
#include "platform/Engine.h"
#include "platform/Nav.h"
#include "platform/Physics.h"
#include "platform/Pool.h"
#include "platform/Render.h"
#include "platform/Spline.h"
#include "platform/physics/BulletHeap.h"

namespace {

using namespace scrap;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWalkers = 100;
constexpr int kRagdolls = 20;
constexpr int kWalls = 10;
constexpr int kBarrels = 10;
constexpr int kBullets = 30;
constexpr int kMissiles = 4;
constexpr int kHazardCycle = 120;  // frames: walls and barrels come back and break every 2 s
constexpr float kLaneX = 30;       // the firing lane, beyond the missiles' search from the road
constexpr int kWarmFrames = 4 * kHazardCycle;
constexpr int kMeasuredFrames = 6 * kHazardCycle;

struct BusyStage {
  Scene scene;
  ContentLibrary library{SCRAPLINE_SOURCE_CONTENT};
  CarController* car = nullptr;
  const Template* plank = nullptr;
  const Template* concrete = nullptr;
  const Template* barrel = nullptr;
  const Template* bullet = nullptr;
  const Template* missile = nullptr;
  std::vector<GameObject*> walls, barrels, bullets, missiles;
  int frame = 0;

  BusyStage() {
    Log::SetEchoToStderr(false);
    Random::InitState(7);  // the same stage whatever ran before it in the process
    Physics::LoadSettings(library.GetData("physics.json"));
    scene.CreateObject("Main")->AddComponent<MainManager>();
    nlohmann::json points = nlohmann::json::array();
    for (int z = -40; z <= 240; z += 20) points.push_back({{"position", {0, 0, z}}});
    nlohmann::json roadJson = {
        {"name", "Road"},
        {"layer", "Road"},
        {"components",
         {{{"type", "SplineComputer"}, {"interpolation", "Linear"}, {"points", points}},
          {{"type", "SplineMesh"},
           {"channels", {{{"name", "Surface"}, {"count", 14}, {"profile", {{-4, 0}, {4, 0}}}}}}},
          {{"type", "MeshCollider"}},
          {{"type", "NavSurface"}, {"cellSize", 0.75}, {"cellHeight", 0.2}}}}};
    library.AddTemplate("templates/bench_busy_road.json", roadJson).Instantiate(scene);
    // A camera high above that sees the whole crowd, so every walker wakes.
    GameObject* cam = scene.CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({90, 70, 40});
    cam->transform()->SetRotation(math::LookRotation(Vector3(0, 0, 40) - Vector3(90, 70, 40)));
    cam->AddComponent<Camera>()->farClipPlane = 500;
    car = bench::BuildBenchCar(library, scene);
    car->UpdateParts(false);
    car->UpdateWheels();
    car->RecalculateWeight();
    BuildLane();
    plank = &library.GetTemplate("generated/templates/hazards/PlankWall.json");
    concrete = &library.GetTemplate("generated/templates/hazards/ConcreteWall.json");
    barrel = &library.GetTemplate("generated/templates/hazards/Barrel.json");
    bullet = &library.GetTemplate("templates/combat/Bullet.json");
    missile = &library.GetTemplate("templates/combat/Missile.json");
    bullets.assign(kBullets, nullptr);
    missiles.assign(kMissiles, nullptr);
    const Template& walker = library.GetTemplate("generated/templates/zombies/Zombie_Walker.json");
    for (int i = 0; i < kWalkers; ++i) {
      const Vector3 at(-3.0f + static_cast<float>(i % 7), 0,
                       12.0f + static_cast<float>(i / 7) * 4.0f);
      Pool::Spawn(walker, at, math::LookRotation({0, 0, -1}));
    }
    for (int i = 0; i < kRagdolls; ++i) {
      // Behind the car, clear of its deactivator 15 units back.
      const Vector3 at(-3.0f + static_cast<float>(i % 4) * 2, 0,
                       -5.0f - static_cast<float>(i / 4) * 1.5f);
      Pool::Spawn(walker, at, math::LookRotation({0, 0, -1}));
    }
    for (int i = 0; i < 10; ++i) scene.Tick(kFrame);
    // The walkers crowd round the car standing still and neither hurt it nor get hurt: the
    // frames measured are steady walking, not a car coming apart.
    for (Zombie* z : Zombie::Active()) {
      z->canRecieveDamage = false;
      z->attackDistance = -1;
    }
    int n = 0;
    for (Zombie* z : Zombie::Active()) {
      if (z->transform()->Position().z < 0 && n < kRagdolls) {
        z->SwitchToRagdoll();
        ++n;
      }
    }
    car->slowDeathTime = 1e9f;
    for (int i = 0; i < 120; ++i) scene.Tick(kFrame);
  }

  // A floor beside the road and four targets the missiles home on (on the zombie bone layer).
  void BuildLane() {
    GameObject* floor = scene.CreateObject("Lane");
    floor->SetLayer(Layers::NameToLayer("Road"));
    floor->transform()->SetPosition({kLaneX, -0.5f, 60});
    floor->AddComponent<BoxCollider>()->SetSize({10, 1, 160});
    for (int i = 0; i < 4; ++i) {
      GameObject* t = scene.CreateObject("Target");
      t->SetLayer(Layers::NameToLayer("ZombieRagdoll"));
      t->SetTag(ZombieData::tag);
      t->transform()->SetPosition({kLaneX, 0.8f, 14.0f + 3.0f * static_cast<float>(i)});
      t->AddComponent<BoxCollider>()->SetSize({0.6f, 1.6f, 0.6f});
    }
  }

  // Ten walls across the road, plank and concrete in turn, and two rows of five barrels, far
  // ahead of the crowd; last cycle's walls go back to the pool first.
  void SpawnHazards() {
    for (GameObject* w : walls) {
      if (Pool::IsSpawned(w)) Pool::Despawn(w);
    }
    for (GameObject* b : barrels) {
      if (Pool::IsSpawned(b)) Pool::Despawn(b);
    }
    walls.clear();
    barrels.clear();
    const Quaternion facing = math::LookRotation({0, 0, -1});
    for (int i = 0; i < kWalls; ++i)
      walls.push_back(Pool::Spawn(i % 2 ? *concrete : *plank, {0, 0, 110.0f + 12.0f * i}, facing));
    for (int i = 0; i < kBarrels; ++i) {
      const float z = (i < 5 ? 120.0f : 180.0f) + 1.7f * static_cast<float>(i % 5);
      barrels.push_back(Pool::Spawn(*barrel, {-2.5f, 0, z}, facing));
    }
  }

  void Burst() {
    for (GameObject* w : walls) w->GetComponent<Wall>()->DealDamage(1000);
    barrels[0]->GetComponent<ExplosiveBarrel>()->DealDamage(100);
    barrels[5]->GetComponent<ExplosiveBarrel>()->DealDamage(100);
  }

  // Bullets and missiles fired down the lane, each replaced once it has landed.
  void Fire() {
    for (GameObject*& b : bullets) bench::RefireLane(b, *bullet, *missile, false, kLaneX, 0);
    for (GameObject*& m : missiles) bench::RefireLane(m, *bullet, *missile, true, kLaneX, 0);
  }

  /// One frame of play: the hazards' cycle, the lane's refills, the scene's tick.
  void Frame() {
    const int phase = frame++ % kHazardCycle;
    if (phase == 0) SpawnHazards();
    if (phase == 1) Burst();
    Fire();
    scene.Tick(kFrame);
  }
};

// Raw Bullet with the bodies the seam simulates: every rigid body that is not dormant (dynamic,
// or kinematic with a collider) as a compound of its colliders, every standalone collider
// (triggers, the road, the walls' volumes, the walkers' volumes) following its object, the
// joints of the bodies simulated at the start. Bodies come and go with their seam twins (a
// chunk thrown, a bullet fired) taking their pose and velocity. Layers filter pairs the way raw
// Bullet does it, with broadphase groups and masks.
struct RawWorld {
  // Groups and masks, and two objects without a body (a walker's volume and the road, a spawn
  // activator and a walker's volume) never paired, as the seam pairs them.
  struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
      if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
          (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0)
        return false;
      return btRigidBody::upcast(static_cast<btCollisionObject*>(a->m_clientObject)) ||
             btRigidBody::upcast(static_cast<btCollisionObject*>(b->m_clientObject));
    }
  } filter;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  bench::SleepingWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;

  struct Twin {
    Ref<Rigidbody> rb;       // a body twin, or
    Ref<Collider> collider;  // a standalone collider's twin
    std::unique_ptr<btCollisionObject> object;
    btRigidBody* body = nullptr;
    int group = 0, mask = 0;
    bool in = false, want = false, kinematic = false, follows = false;
  };
  std::vector<Twin> twins;
  std::unordered_map<const Rigidbody*, btRigidBody*> byBody;

  static btTransform Pose(const Transform* t) {
    const Vector3 p = t->Position();
    const Quaternion q = t->Rotation();
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
  }
  btCollisionShape* Keep(btCollisionShape* s) {
    shapes.emplace_back(s);
    return s;
  }
  btCollisionShape* ShapeOf(const Collider* c) {
    if (auto* b = dynamic_cast<const BoxCollider*>(c)) {
      const Vector3 h = glm::abs(b->Size()) * 0.5f;
      return Keep(new btBoxShape(btVector3(h.x, h.y, h.z)));
    }
    if (auto* sp = dynamic_cast<const SphereCollider*>(c))
      return Keep(new btSphereShape(sp->Radius()));
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
      const float h = std::max(0.01f, cap->Height() - 2 * cap->Radius());
      if (cap->Direction() == 0) return Keep(new btCapsuleShapeX(cap->Radius(), h));
      if (cap->Direction() == 2) return Keep(new btCapsuleShapeZ(cap->Radius(), h));
      return Keep(new btCapsuleShape(cap->Radius(), h));
    }
    if (auto* m = dynamic_cast<const MeshCollider*>(c); m && m->Mesh()) {
      const MeshData* mesh = m->Mesh();
      for (const Vector3& p : mesh->positions) vertices.insert(vertices.end(), {p.x, p.y, p.z});
      indices.assign(mesh->indices.begin(), mesh->indices.end());
      array = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(indices.size() / 3), indices.data(), 3 * static_cast<int>(sizeof(int)),
          static_cast<int>(mesh->positions.size()), vertices.data(),
          3 * static_cast<int>(sizeof(btScalar)));
      return Keep(new btBvhTriangleMeshShape(array.get(), true));
    }
    return Keep(new btSphereShape(0.3f));
  }
  static int MaskOf(uint32_t layers) {
    uint32_t mask = 0;
    for (int l = 0; l < 32; ++l) {
      if ((layers >> l) & 1u) mask |= Physics::CollisionMask(l).value;
    }
    return static_cast<int>(mask);
  }

  explicit RawWorld(BusyStage& stage) {
    world.setGravity(btVector3(0, -9.81f, 0));
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Every body and collider the stage holds, the pooled ones waiting too.
    std::vector<Rigidbody*> rbs;
    std::vector<Collider*> colliders;
    for (GameObject* root : stage.scene.Roots()) {
      root->GetComponentsInChildren<Rigidbody>(rbs, true);
      root->GetComponentsInChildren<Collider>(colliders, true);
    }
    for (Rigidbody* rb : rbs) AddBodyTwin(rb, colliders);
    for (Collider* c : colliders) {
      if (!c->IsTrigger() && c->AttachedRigidbody()) continue;
      Twin t;
      t.collider = c;
      t.object = std::make_unique<btCollisionObject>();
      t.object->setCollisionShape(ShapeOf(c));
      // The walkers' volumes move with them; the rest stand where they are put.
      t.follows = c->gameObject()->GetComponent<Zombie>() != nullptr;
      int flags =
          t.follows ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
      if (c->IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      t.object->setCollisionFlags(flags);
      t.object->forceActivationState(t.follows ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
      t.group = 1 << c->gameObject()->Layer();
      t.mask = MaskOf(1u << c->gameObject()->Layer());
      twins.push_back(std::move(t));
    }
    Sync();
    Apply();
    // The joints of what is simulated now: the ragdolls' bones and the car's wheels.
    std::vector<Joint*> found;
    for (GameObject* root : stage.scene.Roots()) root->GetComponentsInChildren<Joint>(found);
    for (Joint* j : found) {
      Rigidbody* self = j->gameObject()->GetComponent<Rigidbody>();
      auto a = byBody.find(self), b = byBody.find(j->ConnectedBody());
      if (a == byBody.end() || b == byBody.end() || !a->second->isInWorld() ||
          !b->second->isInWorld())
        continue;
      btTransform inA = btTransform::getIdentity();
      btTransform inB = b->second->getWorldTransform().inverse() * a->second->getWorldTransform();
      btTypedConstraint* c = nullptr;
      if (dynamic_cast<FixedJoint*>(j)) {
        c = new btFixedConstraint(*a->second, *b->second, inA, inB);
      } else {
        auto* cone = new btConeTwistConstraint(*a->second, *b->second, inA, inB);
        cone->setLimit(0.5f, 0.4f, 0.5f);
        c = cone;
      }
      world.addConstraint(c, true);
      joints.emplace_back(c);
    }
  }
  void AddBodyTwin(Rigidbody* rb, const std::vector<Collider*>& colliders) {
    auto* comp = static_cast<btCompoundShape*>(Keep(new btCompoundShape(false)));
    uint32_t layers = 0;
    const btTransform inv = Pose(rb->transform()).inverse();
    for (Collider* c : colliders) {
      if (c->IsTrigger() || c->AttachedRigidbody() != rb) continue;
      const Vector3 centre = c->transform()->TransformPoint(c->Center());
      btTransform at = Pose(c->transform());
      at.setOrigin(btVector3(centre.x, centre.y, centre.z));
      comp->addChildShape(inv * at, ShapeOf(c));
      layers |= 1u << c->gameObject()->Layer();
    }
    if (comp->getNumChildShapes() == 0) return;  // never more than dormant
    btVector3 inertia(0, 0, 0);
    comp->calculateLocalInertia(rb->Mass(), inertia);
    btRigidBody::btRigidBodyConstructionInfo info(rb->Mass(), nullptr, comp, inertia);
    auto* body = new btRigidBody(info);
    world.Adopt(*body);
    body->setDamping(rb->Drag() > 0 ? 0.1f : 0.0f, 0.05f);
    if (rb->CollisionDetection() == CollisionDetectionMode::Continuous) {
      body->setCcdMotionThreshold(0.05f);
      body->setCcdSweptSphereRadius(0.04f);
    }
    Twin t;
    t.rb = rb;
    t.body = body;
    t.object.reset(body);
    t.group = static_cast<int>(layers);
    t.mask = MaskOf(layers);
    byBody[rb] = body;
    twins.push_back(std::move(t));
  }
  ~RawWorld() {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (Twin& t : twins) {
      if (!t.in) continue;
      if (t.body) {
        world.removeRigidBody(t.body);
      } else {
        world.removeCollisionObject(t.object.get());
      }
    }
  }
  /// Which twins the seam's stage now simulates (bookkeeping, not timed).
  void Sync() {
    for (Twin& t : twins) {
      if (t.body) {
        Rigidbody* rb = t.rb.Get();
        bool live = rb && rb->IsActiveAndEnabled();
        if (live && rb->IsKinematic()) {
          // Kinematic with a collider on: followed; without one it is dormant in the seam too.
          live = false;
          std::vector<Collider*> cs;
          rb->gameObject()->GetComponentsInChildren<Collider>(cs);
          for (Collider* c : cs) live = live || (!c->IsTrigger() && c->IsActiveAndEnabled());
        }
        t.want = live;
        t.kinematic = live && rb->IsKinematic();
      } else {
        Collider* c = t.collider.Get();
        t.want = c && c->IsActiveAndEnabled();
      }
    }
  }
  /// Bodies in and out of the world as their seam twins come and go, followers placed.
  void Apply() {
    for (Twin& t : twins) {
      if (t.want && !t.in) {
        if (t.body) {
          Rigidbody* rb = t.rb.Get();
          t.body->setWorldTransform(Pose(rb->transform()));
          t.body->setLinearVelocity(
              btVector3(rb->Velocity().x, rb->Velocity().y, rb->Velocity().z));
          const Vector3 w = rb->AngularVelocity();
          t.body->setAngularVelocity(btVector3(w.x, w.y, w.z));
          if (t.kinematic) {
            t.body->setCollisionFlags(t.body->getCollisionFlags() |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
            t.body->forceActivationState(DISABLE_DEACTIVATION);
          }
          world.addRigidBody(t.body, t.group, t.mask);
        } else {
          t.object->setWorldTransform(Pose(t.collider->transform()));
          world.addCollisionObject(t.object.get(), t.group, t.mask);
        }
        t.in = true;
      } else if (!t.want && t.in) {
        if (t.body) {
          world.removeRigidBody(t.body);
          t.body->setCollisionFlags(t.body->getCollisionFlags() &
                                    ~btCollisionObject::CF_KINEMATIC_OBJECT);
          t.body->forceActivationState(ACTIVE_TAG);
        } else {
          world.removeCollisionObject(t.object.get());
        }
        t.in = false;
      } else if (t.in && t.kinematic) {
        t.object->setWorldTransform(Pose(t.rb->transform()));
      } else if (t.in && t.follows) {
        t.object->setWorldTransform(Pose(t.collider->transform()));
      }
    }
  }
  void Step() {
    Apply();
    world.stepSimulation(kFrame, 0, kFrame);
  }
};

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// One frame of the busy stage, and raw Bullet stepping the same bodies right after it.
void BM_BusyZombieStageFrame(benchmark::State& state) {
  BusyStage stage;
  for (int i = 0; i < kWarmFrames; ++i) stage.Frame();  // pools filled, effects made once
  RawWorld raw(stage);
  for (int i = 0; i < 10; ++i) {
    stage.Frame();
    raw.Sync();
    raw.Step();
  }
  // The mirror's pairs took small blocks from the lists the seam's world reserved: topped up
  // again, as a second world of the game's does when it is made.
  physics_detail::ReservePairBlocks();
  double frame = 0, bullet = 0, worst = 0;
  int64_t frames = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    const uint64_t before = bench::AllocationCount();
    auto t0 = Clock::now();
    stage.Frame();
    auto t1 = Clock::now();
    allocations += bench::AllocationCount() - before;
    raw.Sync();
    auto t2 = Clock::now();
    raw.Step();
    auto t3 = Clock::now();
    frame += Seconds(t1 - t0);
    bullet += Seconds(t3 - t2);
    worst = std::max(worst, Seconds(t1 - t0));
    ++frames;
  }
  const double n = static_cast<double>(frames);
  int moving = 0, ragdolls = 0;
  for (Zombie* z : Zombie::Active()) {
    moving += z->currentState == ZombieState::Moving || z->currentState == ZombieState::Attacking;
    ragdolls += z->currentState == ZombieState::Ragdoll;
  }
  const double allocsPerFrame = static_cast<double>(allocations) / n;
  bench::Goal(state, "frame_ms", 1e3 * frame / n, 2.0);
  bench::Goal(state, "ratio", frame / bullet, 1.6);
  bench::Goal(state, "allocs_per_frame", allocsPerFrame, 0.0);
  state.counters["raw_bullet_ms"] = 1e3 * bullet / n;
  state.counters["worst_frame_ms"] = 1e3 * worst;
  state.counters["walking"] = moving;
  state.counters["ragdolls"] = ragdolls;
  state.counters["projectiles"] = Projectile::ActiveCount(stage.scene);
}
BENCHMARK(BM_BusyZombieStageFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);

}  // namespace
