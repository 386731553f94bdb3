// A busy fight: 30 bullets in flight (each replaced as it lands) and 4 homing missiles chasing
// targets ahead, with the shipped projectile templates and physics settings.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "LaneFire.h"
#include "game/combat/Projectile.h"
#include "game/enemies/ZombieData.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Pool.h"

namespace {

using namespace scrap;

void BM_ThirtyBulletsAndFourHomingMissiles(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Scene scene;
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  Physics::LoadSettings(library.GetData("physics.json"));
  const Template& bullet = library.GetTemplate("templates/combat/Bullet.json");
  const Template& missile = library.GetTemplate("templates/combat/Missile.json");
  GameObject* road = scene.CreateObject("Road");
  road->SetLayer(Layers::NameToLayer("Road"));
  road->transform()->SetPosition(Vector3(0, -0.5f, 100));
  road->AddComponent<BoxCollider>()->SetSize(Vector3(10, 1, 400));
  // Targets the missiles home on, on the zombie bone layer, walking ahead.
  std::vector<GameObject*> targets;
  for (int i = 0; i < 4; ++i) {
    GameObject* t = scene.CreateObject("Target");
    t->SetLayer(Layers::NameToLayer("ZombieRagdoll"));
    t->SetTag(ZombieData::tag);
    t->AddComponent<BoxCollider>()->SetSize(Vector3(0.6f, 1.6f, 0.6f));
    targets.push_back(t);
  }
  std::vector<GameObject*> bullets, missiles;
  float z = 0;
  bullets.resize(30, nullptr);
  missiles.resize(4, nullptr);
  auto frame = [&] {
    z += 10.0f / 60.0f;  // the car's pace
    for (size_t i = 0; i < targets.size(); ++i)
      targets[i]->transform()->SetPosition(Vector3(0, 0.8f, z + 14 + 3 * static_cast<float>(i)));
    for (GameObject*& b : bullets) bench::RefireLane(b, bullet, missile, false, 0, z);
    for (GameObject*& m : missiles) bench::RefireLane(m, bullet, missile, true, 0, z);
    scene.Tick(1.0f / 60.0f);
  };
  for (int i = 0; i < 120; ++i) frame();  // warm up: the pool's instances, the first hits
  const uint64_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
  state.counters["projectiles"] = Projectile::ActiveCount(scene);
}
BENCHMARK(BM_ThirtyBulletsAndFourHomingMissiles)->Unit(benchmark::kMicrosecond);

}  // namespace
