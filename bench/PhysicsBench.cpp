// Physics seam against raw Bullet on the same 500 bodies, and the cost of a frame's queries.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "Goal.h"
#include "SleepingWorld.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

namespace {

using scrap::Vector3;
using Clock = std::chrono::steady_clock;

constexpr float kStep = 0.02f;
// Fills the 25 by 20 grid of PlaceOf exactly; with more, gz would wrap and bodies would share a
// column of the grid.
constexpr int kBodies = 500;
constexpr int kTriggers = 20;

// The bumpy ground both sides stand on: 40 × 40 cells of 2.5 m.
void BuildGround(scrap::MeshData& mesh) {
  // 40 cells need 41 vertices a side, hence the <= in the vertex loops: 1,681 vertices covering
  // -50 to 50 on both axes.
  const int n = 40;
  const float cell = 2.5f, half = n * cell * 0.5f;
  for (int z = 0; z <= n; ++z) {
    for (int x = 0; x <= n; ++x) {
      float px = x * cell - half, pz = z * cell - half;
      mesh.positions.push_back({px, 0.3f * std::sin(px * 0.3f) * std::cos(pz * 0.2f), pz});
    }
  }
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      // Rows are n + 1 = 41 vertices apart. Cell x = 2, z = 1 has i = 43, r = 44, u = 84 and ur =
      // 85. Both triangles are wound so that their normals, by the right-hand rule, point up.
      uint32_t i = static_cast<uint32_t>(z * (n + 1) + x);
      uint32_t r = i + 1, u = i + static_cast<uint32_t>(n + 1), ur = u + 1;
      mesh.indices.insert(mesh.indices.end(), {i, u, r, r, u, ur});
    }
  }
}

// What body i is: 0 box, 1 sphere, 2 capsule, 3 box with a sphere on a child object.
int KindOf(int i) {
  // Cycles through the four kinds, so 500 bodies make 125 of each.
  return i % 4;
}
Vector3 PlaceOf(int i) {
  // Body 27 gets gx = 2 and gz = 1, and 27 % 7 = 6 puts it at (-30, 11, -25.5). The 3 m spacing
  // keeps neighbours apart at the start, and heights run from 2 to 11.
  int gx = i % 25, gz = (i / 25) % 20;
  return {gx * 3.0f - 36.0f, 2.0f + static_cast<float>(i % 7) * 1.5f, gz * 3.0f - 28.5f};
}
Vector3 TriggerPlace(int i) {
  // Five columns by four rows, 15 m apart. The 4 m boxes centred at height 3 span heights 1 to 5,
  // in the way of falling bodies.
  return {(i % 5) * 15.0f - 30.0f, 3.0f, (i / 5) * 15.0f - 22.5f};
}

// ---- the seam ---------------------------------------------------------------------------------

struct SeamScene {
  // The collider is handed this mesh's address, so it is declared before the scene and therefore
  // destroyed after it.
  scrap::MeshData ground;
  std::unique_ptr<scrap::Scene> scene = std::make_unique<scrap::Scene>();
  scrap::PhysicsWorld* world = nullptr;

  SeamScene() {
    BuildGround(ground);
    scrap::Scene& s = *scene;
    s.CreateObject("Ground")->AddComponent<scrap::MeshCollider>()->SetMesh(&ground);
    for (int i = 0; i < kTriggers; ++i) {
      scrap::GameObject* t = s.CreateObject("Trigger");
      t->transform()->SetPosition(TriggerPlace(i));
      auto* box = t->AddComponent<scrap::BoxCollider>();
      // Full edge lengths here; Bullet's box shape takes half extents, so the raw side passes 2
      // for the same box.
      box->SetSize({4, 4, 4});
      box->SetIsTrigger(true);
    }
    for (int i = 0; i < kBodies; ++i) {
      scrap::GameObject* go = s.CreateObject("Body");
      go->transform()->SetPosition(PlaceOf(i));
      switch (KindOf(i)) {
        case 0:
          go->AddComponent<scrap::BoxCollider>();
          break;
        case 1:
          go->AddComponent<scrap::SphereCollider>();
          break;
        case 2:
          go->AddComponent<scrap::CapsuleCollider>();
          break;
        // An off-centre sphere on a child object; RawScene builds the same pair as a compound
        // shape.
        default: {
          go->AddComponent<scrap::BoxCollider>()->SetSize({1.2f, 0.4f, 0.6f});
          scrap::GameObject* child = s.CreateObject("Child", go->transform());
          child->transform()->SetLocalPosition({0.6f, 0.35f, 0});
          child->AddComponent<scrap::SphereCollider>()->SetRadius(0.3f);
        }
      }
      go->AddComponent<scrap::Rigidbody>();
    }
    world = &scrap::PhysicsWorld::For(&s);
  }
};

// ---- raw Bullet, the same bodies --------------------------------------------------------------

struct RawScene {
  // Bullet's vertex array keeps pointers into these two vectors and copies nothing, so they must
  // not be resized once it is built.
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // Uses the four objects above by address, so they must be declared before it and outlive it.
  scrap::bench::SleepingWorld world{&dispatcher, &broadphase, &solver, &config};
  std::unique_ptr<btTriangleIndexVertexArray> array;
  // Bullet owns neither shapes nor objects; these vectors do. With objects declared last, bodies
  // are destroyed before the shapes they point to.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  RawScene() {
    scrap::MeshData mesh;
    BuildGround(mesh);
    for (const Vector3& p : mesh.positions) vertices.insert(vertices.end(), {p.x, p.y, p.z});
    indices.assign(mesh.indices.begin(), mesh.indices.end());
    world.setGravity(btVector3(0, -9.81f, 0));
    array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices.size() / 3), indices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(mesh.positions.size()), vertices.data(),
        3 * static_cast<int>(sizeof(btScalar)));
    AddStatic(new btBvhTriangleMeshShape(array.get(), true), btVector3(0, 0, 0), false);
    for (int i = 0; i < kTriggers; ++i) {
      Vector3 p = TriggerPlace(i);
      AddStatic(new btBoxShape(btVector3(2, 2, 2)), btVector3(p.x, p.y, p.z), true);
    }
    for (int i = 0; i < kBodies; ++i) {
      btCollisionShape* shape = nullptr;
      // Stays identity for the simple shapes, whose centre of mass is already their origin; only
      // the compound changes it.
      btTransform principal = btTransform::getIdentity();
      switch (KindOf(i)) {
        case 0:
          shape = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
          break;
        case 1:
          shape = new btSphereShape(0.5f);
          break;
        case 2:
          // The height leaves out the round ends: 1.0 plus two radii of 0.5 makes a capsule 2 m
          // tall.
          shape = new btCapsuleShape(0.5f, 1.0f);
          break;
        default: {
          auto* comp = new btCompoundShape(false);
          auto* box = new btBoxShape(btVector3(0.6f, 0.2f, 0.3f));
          auto* ball = new btSphereShape(0.3f);
          // A compound does not delete its children, so they are owned here beside it.
          shapes.emplace_back(box);
          shapes.emplace_back(ball);
          comp->addChildShape(btTransform::getIdentity(), box);
          comp->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0.6f, 0.35f, 0)),
                              ball);
          // The masses add up to the body's 1.0. With the box at the origin and the ball at (0.6,
          // 0.35, 0), the centre of mass is 0.3 of the way, at (0.18, 0.105, 0).
          btScalar masses[2] = {0.7f, 0.3f};
          btVector3 inertia;
          comp->calculatePrincipalAxisTransform(masses, principal, inertia);
          // Bullet takes a body's origin as its centre of mass. Shifting the children by the
          // inverse puts that centre at the origin and lines the axes up with the principal
          // inertia.
          btTransform inv = principal.inverse();
          for (int c = 0; c < 2; ++c)
            comp->updateChildTransform(c, inv * comp->getChildTransform(c));
          shape = comp;
        }
      }
      shapes.emplace_back(shape);
      btVector3 inertia;
      shape->calculateLocalInertia(1.0f, inertia);
      // With no motion state, the body's own world transform is the only record of its pose, so it
      // is set directly below.
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, inertia);
      auto* body = new btRigidBody(info);
      Vector3 p = PlaceOf(i);
      // Multiplying by principal undoes the shift of the children, so the compound's box still
      // starts exactly at PlaceOf.
      body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)) *
                              principal);
      body->setDamping(0, 0.05f);
      world.Adopt(*body);  // the game's sleep rule
      world.addRigidBody(body);
      objects.emplace_back(body);
    }
  }
  // The world is destroyed after the objects and its destructor still visits whatever it holds, so
  // everything is taken out first.
  ~RawScene() {
    for (auto& o : objects) {
      // upcast gives null for the plain collision objects, the ground and the triggers, which take
      // the other removal call.
      if (auto* b = btRigidBody::upcast(o.get())) {
        world.removeRigidBody(b);
      } else {
        world.removeCollisionObject(o.get());
      }
    }
  }
  // Takes ownership of the shape and creates an immovable object for it.
  void AddStatic(btCollisionShape* shape, const btVector3& at, bool trigger) {
    shapes.emplace_back(shape);
    auto* o = new btCollisionObject;
    o->setCollisionShape(shape);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    // Overlaps are still detected, but bodies pass through without being pushed.
    if (trigger)
      o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // The mask leaves out the static group, so the ground and the triggers form no pairs with one
    // another.
    world.addCollisionObject(o, btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    objects.emplace_back(o);
  }
};

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Both worlds step the same drop side by side: 300 steps (6 s: falling, piling up, settling).
void BM_PhysicsStepSeamVsRaw(benchmark::State& state) {
  scrap::Log::SetEchoToStderr(false);
  const int steps = 300;
  double seam = 0, raw = 0;
  uint64_t seamAllocs = 0, rawAllocs = 0;
  int64_t counted = 0, runs = 0;
  for (auto _ : state) {
    // Building and tearing down the worlds stays out of the reported time. The ratio rests on the
    // clock readings around each step instead.
    state.PauseTiming();
    auto seamScene = std::make_unique<SeamScene>();
    auto rawScene = std::make_unique<RawScene>();
    state.ResumeTiming();
    // Alternating the two worlds step by step lets a slow spell of the machine fall on both, which
    // steadies the ratio.
    for (int i = 0; i < steps; ++i) {
      uint64_t a0 = scrap::bench::AllocationCount();
      auto t0 = Clock::now();
      seamScene->world->Step(kStep);
      auto t1 = Clock::now();
      uint64_t a1 = scrap::bench::AllocationCount();
      // Zero substeps makes Bullet advance by exactly the time given, in one step, without its
      // accumulator or interpolation.
      rawScene->world.stepSimulation(kStep, 0, kStep);
      auto t2 = Clock::now();
      uint64_t a2 = scrap::bench::AllocationCount();
      seam += Seconds(t1 - t0);
      raw += Seconds(t2 - t1);
      // After the pile-up has formed its pairs, and from the second drop on: the first drop of
      // the process fills the recycling heap's free lists (they keep their high-water mark), as
      // a session's first stage does; every later drop's steady steps allocate nothing.
      if (i >= steps / 2 && runs > 0) {
        seamAllocs += a1 - a0;
        rawAllocs += a2 - a1;
        ++counted;
      }
    }
    ++runs;
    state.PauseTiming();
    seamScene.reset();
    rawScene.reset();
    state.ResumeTiming();
  }
  double n = static_cast<double>(runs * steps);
  state.counters["seam_ms_per_step"] = 1e3 * seam / n;
  state.counters["raw_ms_per_step"] = 1e3 * raw / n;
  // Passes while the seam costs at most 15% more than raw Bullet.
  scrap::bench::Goal(state, "ratio", seam / raw, 1.15);
  scrap::bench::Goal(state, "seam_allocs_per_step",
                     static_cast<double>(seamAllocs) / static_cast<double>(counted), 0);
  state.counters["raw_allocs_per_step"] =
      static_cast<double>(rawAllocs) / static_cast<double>(counted);
}
// Three drops give 900 timed steps, and 300 for the allocation check: the last 150 of the second
// and third. A single iteration would leave counted at 0 and the averages undefined.
BENCHMARK(BM_PhysicsStepSeamVsRaw)->Iterations(3)->Unit(benchmark::kMillisecond);

// One 60 fps frame's share of 10,000 ray casts and 1,000 sphere overlaps a second.
void BM_PhysicsQueriesPerFrame(benchmark::State& state) {
  scrap::Log::SetEchoToStderr(false);
  SeamScene scene;
  // Three seconds of falling, so the queries meet bodies that have come down among one another.
  for (int i = 0; i < 150; ++i) scene.world->Step(kStep);
  // A fixed seed gives every run the same rays and spheres.
  scrap::Random::InitState(3);
  std::vector<Vector3> rays, centres;
  // 10,000 / 60 is 166.7, rounded up to 167; the 1,000 overlaps give 17 in the same way.
  for (int i = 0; i < 167; ++i) {
    // Height 15 is above the highest starting place, 11, so rays start clear of the bodies and
    // point down.
    rays.push_back({scrap::Random::Range(-40.0f, 40.0f), 15, scrap::Random::Range(-30.0f, 30.0f)});
  }
  for (int i = 0; i < 17; ++i) {
    centres.push_back(
        {scrap::Random::Range(-40.0f, 40.0f), 1, scrap::Random::Range(-30.0f, 30.0f)});
  }
  scrap::Collider* found[64];
  scrap::RaycastHit hit;
  int hits = 0, overlaps = 0;
  auto runFrame = [&] {  // timed by the benchmark loop: its time per iteration is the figure
    for (const Vector3& o : rays) {
      hits += scrap::Physics::Raycast(o, {0.1f, -1, 0.05f}, hit, 30.0f);
    }
    for (const Vector3& c : centres) overlaps += scrap::Physics::OverlapSphereNonAlloc(c, 3, found);
  };
  // Lets buffers that grow on first use do so before the tally is read.
  runFrame();  // warm up
  uint64_t before = scrap::bench::AllocationCount();
  int64_t frames = 0;
  auto start = Clock::now();
  for (auto _ : state) {
    runFrame();
    ++frames;
  }
  const double ms = 1e3 * Seconds(Clock::now() - start) / static_cast<double>(frames);
  // Read before any counter is written: reporting allocates.
  const double allocs =
      static_cast<double>(scrap::bench::AllocationCount() - before) / static_cast<double>(frames);
  scrap::bench::Goal(state, "frame_ms", ms, 0.5);
  scrap::bench::Goal(state, "allocs_per_frame", allocs, 0);
  // The warm-up frame added to hits and overlaps too, hence frames + 1; the time and allocation
  // figures leave it out and divide by frames.
  state.counters["hits_per_frame"] = static_cast<double>(hits) / static_cast<double>(frames + 1);
  state.counters["found_per_frame"] =
      static_cast<double>(overlaps) / static_cast<double>(frames + 1);
}
BENCHMARK(BM_PhysicsQueriesPerFrame)->Unit(benchmark::kMicrosecond);

// Sphere casts, a projectile's or a wheel's worth per frame, for the allocation check.
void BM_PhysicsSphereCasts(benchmark::State& state) {
  scrap::Log::SetEchoToStderr(false);
  SeamScene scene;
  for (int i = 0; i < 150; ++i) scene.world->Step(kStep);
  scrap::RaycastHit hit;
  int hits = 0;
  // An uncounted first cast, so that one-off allocations stay out of the figure.
  scrap::Physics::SphereCast({0, 15, 0}, 0.3f, {0, -1, 0}, hit, 30);
  uint64_t before = scrap::bench::AllocationCount();
  int64_t calls = 0;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      // The 50 casts start 1.5 apart from x = -37 to 36.5 and lean towards +z on the way down.
      hits += scrap::Physics::SphereCast({i * 1.5f - 37.0f, 15, 0}, 0.3f, {0, -1, 0.2f}, hit, 30);
    }
    calls += 50;
  }
  state.counters["allocs_per_cast"] =
      static_cast<double>(scrap::bench::AllocationCount() - before) / static_cast<double>(calls);
  // Makes the hit total count as used, so the compiler cannot drop the work behind it.
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_PhysicsSphereCasts)->Unit(benchmark::kMicrosecond);

}  // namespace
