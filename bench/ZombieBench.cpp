// A busy stage, headless: the content car on a road with its navigation surface, 100 walkers
// that have seen it and walk at it, and 20 ragdolls on the road; the whole frame (logic,
// navigation, animation, physics) against raw Bullet stepping the same bodies in the same run.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "AllocationCounter.h"
#include "BenchCar.h"
#include "game/car/CarController.h"
#include "game/core/MainManager.h"
#include "game/enemies/Zombie.h"
#include "platform/Engine.h"
#include "platform/Nav.h"
#include "platform/Physics.h"
#include "platform/Pool.h"
#include "platform/Render.h"
#include "platform/Spline.h"

namespace {

using namespace scrap;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWalkers = 100;
constexpr int kRagdolls = 20;

struct BusyStage {
  Scene scene;
  ContentLibrary library{SCRAPLINE_SOURCE_CONTENT};
  CarController* car = nullptr;
  const MeshData* road = nullptr;

  BusyStage() {
    Log::SetEchoToStderr(false);
    Physics::LoadSettings(library.GetData("physics.json"));
    scene.CreateObject("Main")->AddComponent<MainManager>();
    nlohmann::json points = nlohmann::json::array();
    for (int z = -40; z <= 200; z += 20) points.push_back({{"position", {0, 0, z}}});
    nlohmann::json roadJson = {
        {"name", "Road"},
        {"layer", "Road"},
        {"components",
         {{{"type", "SplineComputer"}, {"interpolation", "Linear"}, {"points", points}},
          {{"type", "SplineMesh"},
           {"channels", {{{"name", "Surface"}, {"count", 12}, {"profile", {{-4, 0}, {4, 0}}}}}}},
          {{"type", "MeshCollider"}},
          {{"type", "NavSurface"}, {"cellSize", 0.75}, {"cellHeight", 0.2}}}}};
    GameObject* roadGo =
        library.AddTemplate("templates/bench_busy_road.json", roadJson).Instantiate(scene);
    road = roadGo->GetComponent<MeshCollider>()->Mesh();
    // A camera high above that sees the whole crowd, so every walker wakes.
    GameObject* cam = scene.CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({60, 40, 30});
    cam->transform()->SetRotation(math::LookRotation(Vector3(0, 0, 30) - Vector3(60, 40, 30)));
    cam->AddComponent<Camera>()->farClipPlane = 500;
    car = bench::BuildBenchCar(library, scene);
    car->UpdateParts(false);
    car->UpdateWheels();
    car->RecalculateWeight();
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
};

// Raw Bullet with the bodies the seam holds: the road, the car's body and wheels, every
// zombie's trigger volume following its zombie, and the ragdolls' jointed bones.
struct RawWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  std::vector<std::pair<btCollisionObject*, Ref<Transform>>> followers;

  static btTransform Pose(const Transform* t) {
    const Vector3 p = t->Position();
    const Quaternion q = t->Rotation();
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
  }
  btCollisionShape* ShapeOf(const Collider* c) {
    btCollisionShape* s = nullptr;
    if (auto* b = dynamic_cast<const BoxCollider*>(c)) {
      const Vector3 h = b->Size() * 0.5f;
      s = new btBoxShape(btVector3(h.x, h.y, h.z));
    } else if (auto* sp = dynamic_cast<const SphereCollider*>(c)) {
      s = new btSphereShape(sp->Radius());
    } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
      s = new btCapsuleShape(cap->Radius(), std::max(0.01f, cap->Height() - 2 * cap->Radius()));
    } else {
      s = new btSphereShape(0.3f);
    }
    shapes.emplace_back(s);
    return s;
  }

  explicit RawWorld(BusyStage& stage) {
    world.setGravity(btVector3(0, -9.81f, 0));
    for (const Vector3& p : stage.road->positions) vertices.insert(vertices.end(), {p.x, p.y, p.z});
    indices.assign(stage.road->indices.begin(), stage.road->indices.end());
    array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices.size() / 3), indices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(stage.road->positions.size()), vertices.data(),
        3 * static_cast<int>(sizeof(btScalar)));
    auto* ground = new btCollisionObject;
    auto* mesh = new btBvhTriangleMeshShape(array.get(), true);
    shapes.emplace_back(mesh);
    ground->setCollisionShape(mesh);
    world.addCollisionObject(ground, btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    objects.emplace_back(ground);
    // The car: its body as one box, its wheels as their capsules.
    AddBody(new btBoxShape(btVector3(0.6f, 0.5f, 1.5f)), Pose(stage.car->transform()), 4, false);
    for (const Wheel& w : stage.car->wheels) {
      if (w.rigidbody) {
        AddBody(ShapeOf(w.rigidbody->gameObject()->GetComponent<Collider>()),
                Pose(w.rigidbody->transform()), 0.5f, false);
      }
    }
    for (Zombie* z : Zombie::Active()) {
      if (z->currentState == ZombieState::Ragdoll) {
        std::vector<btRigidBody*> bodies;
        for (auto& rb : z->rigidbodies) {
          const Collider* c = rb->gameObject()->GetComponent<Collider>();
          bodies.push_back(AddBody(ShapeOf(c), Pose(rb->transform()), rb->Mass(), false));
        }
        for (size_t i = 1; i < bodies.size(); ++i) {
          // Each bone hangs from the one before it in the list (its parent or a sibling's).
          btTransform a = btTransform::getIdentity(), b = bodies[i]->getWorldTransform().inverse() *
                                                          bodies[i - 1]->getWorldTransform();
          auto* j = new btConeTwistConstraint(*bodies[i], *bodies[i - 1], a, b.inverse());
          j->setLimit(0.5f, 0.4f, 0.5f);
          world.addConstraint(j, true);
          joints.emplace_back(j);
        }
      } else {
        // The trigger volume, moved to its zombie before every step.
        auto* o = new btCollisionObject;
        o->setCollisionShape(ShapeOf(z->gameObject()->GetComponent<Collider>()));
        o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o->setWorldTransform(Pose(z->transform()));
        world.addCollisionObject(o);
        objects.emplace_back(o);
        followers.emplace_back(o, Ref<Transform>(z->transform()));
      }
    }
  }
  ~RawWorld() {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& o : objects) {
      if (auto* b = btRigidBody::upcast(o.get())) {
        world.removeRigidBody(b);
      } else {
        world.removeCollisionObject(o.get());
      }
    }
  }
  btRigidBody* AddBody(btCollisionShape* shape, const btTransform& pose, float mass,
                       bool kinematic) {
    btVector3 inertia(0, 0, 0);
    if (!kinematic) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0 : mass, nullptr, shape, inertia);
    auto* b = new btRigidBody(info);
    b->setWorldTransform(pose);
    b->setSleepingThresholds(0.1f, 0.1f);
    world.addRigidBody(b);
    objects.emplace_back(b);
    return b;
  }
  void Step() {
    for (auto& [o, t] : followers) {
      if (t) o->setWorldTransform(Pose(t.Get()));
    }
    world.stepSimulation(kFrame, 0, kFrame);
  }
};

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// One frame of the busy stage, and raw Bullet stepping the same bodies right after it.
void BM_BusyZombieStageFrame(benchmark::State& state) {
  BusyStage stage;
  RawWorld raw(stage);
  double frame = 0, bullet = 0;
  int64_t frames = 0;
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    auto t0 = Clock::now();
    stage.scene.Tick(kFrame);
    auto t1 = Clock::now();
    raw.Step();
    auto t2 = Clock::now();
    frame += Seconds(t1 - t0);
    bullet += Seconds(t2 - t1);
    ++frames;
  }
  const double n = static_cast<double>(frames);
  int moving = 0, ragdolls = 0;
  for (Zombie* z : Zombie::Active()) {
    moving += z->currentState == ZombieState::Moving || z->currentState == ZombieState::Attacking;
    ragdolls += z->currentState == ZombieState::Ragdoll;
  }
  state.counters["frame_ms"] = 1e3 * frame / n;
  state.counters["raw_bullet_ms"] = 1e3 * bullet / n;
  state.counters["ratio"] = frame / bullet;
  state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - before) / n;
  state.counters["walking"] = moving;
  state.counters["ragdolls"] = ragdolls;
}
BENCHMARK(BM_BusyZombieStageFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
