// Walls breaking and barrels going up on a flat road: the frame of the burst (10 walls broken,
// 10 barrels in two chains of five set off by one each) and the second of flying chunks after it.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "AllocationCounter.h"
#include "game/enemies/ExplosiveBarrel.h"
#include "game/enemies/Wall.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Pool.h"
#include "platform/Spline.h"

namespace {

using namespace scrap;

constexpr float kFrame = 1.0f / 60.0f;

struct HazardStage {
  HazardStage() : library(SCRAPLINE_SOURCE_CONTENT) {
    Log::SetEchoToStderr(false);
    Physics::LoadSettings(library.GetData("physics.json"));
    nlohmann::json road = {
        {"name", "Road"},
        {"layer", "Road"},
        {"components",
         {{{"type", "SplineComputer"},
           {"interpolation", "Linear"},
           {"points", {{{"position", {0, 0, -20}}}, {{"position", {0, 0, 260}}}}}},
          {{"type", "SplineMesh"},
           {"channels", {{{"name", "Surface"}, {"count", 20}, {"profile", {{-4, 0}, {4, 0}}}}}}},
          {{"type", "MeshCollider"}}}}};
    library.AddTemplate("templates/bench_road.json", road).Instantiate(scene);
    plank = &library.GetTemplate("generated/templates/hazards/PlankWall.json");
    concrete = &library.GetTemplate("generated/templates/hazards/ConcreteWall.json");
    barrel = &library.GetTemplate("generated/templates/hazards/Barrel.json");
  }
  /// Ten walls, plank and concrete in turn, and two rows of five barrels.
  void Spawn() {
    walls.clear();
    barrels.clear();
    const Quaternion facing = math::LookRotation({0, 0, -1});
    for (int i = 0; i < 10; ++i) {
      GameObject* go = Pool::Spawn(i % 2 ? *concrete : *plank, {0, 0, 10.0f + 12.0f * i}, facing);
      walls.push_back(go->GetComponent<Wall>());
    }
    for (int i = 0; i < 10; ++i) {
      const float z = (i < 5 ? 20.0f : 80.0f) + 1.7f * static_cast<float>(i % 5);
      barrels.push_back(
          Pool::Spawn(*barrel, {-2.5f, 0, z}, facing)->GetComponent<ExplosiveBarrel>());
    }
    scene.Tick(kFrame);
  }
  void Burst() {
    for (Wall* w : walls) w->DealDamage(1000);
    barrels[0]->DealDamage(100);
    barrels[5]->DealDamage(100);
  }
  void Clear() {
    Pool::DespawnAll();
    scene.Tick(kFrame);
  }

  Scene scene;
  ContentLibrary library;
  const Template* plank = nullptr;
  const Template* concrete = nullptr;
  const Template* barrel = nullptr;
  std::vector<Wall*> walls;
  std::vector<ExplosiveBarrel*> barrels;
};

// The frame in which everything breaks: the breaks, the chains, the effects spawned, the step.
void BM_HazardBurstFrame(benchmark::State& state) {
  HazardStage stage;
  for (int i = 0; i < 2; ++i) {  // warm up: the pools' first instances
    stage.Spawn();
    stage.Burst();
    stage.Clear();
  }
  uint64_t allocs = 0;
  int64_t bursts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    stage.Spawn();
    state.ResumeTiming();
    const uint64_t before = bench::AllocationCount();
    stage.Burst();
    stage.scene.Tick(kFrame);
    allocs += bench::AllocationCount() - before;
    ++bursts;
    state.PauseTiming();
    stage.Clear();
    state.ResumeTiming();
  }
  state.counters["allocs_per_burst"] = static_cast<double>(allocs) / static_cast<double>(bursts);
}
BENCHMARK(BM_HazardBurstFrame)->Unit(benchmark::kMicrosecond);

// A frame of the second after the burst: about 140 chunks flying and settling, ten fireballs.
void BM_HazardDebrisFrame(benchmark::State& state) {
  HazardStage stage;
  stage.Spawn();
  stage.Burst();
  int frame = 0;
  for (auto _ : state) {
    stage.scene.Tick(kFrame);
    if (++frame == 60) {  // a fresh burst every second of play, as on a busy stage
      state.PauseTiming();
      stage.Clear();
      stage.Spawn();
      stage.Burst();
      frame = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_HazardDebrisFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
