// Costs of laying a stage's road: the spline queries the game runs, the road mesh and the
// navigation rebuild, and one frame of a zombie crowd on it.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "platform/Engine.h"
#include "platform/Nav.h"
#include "platform/Spline.h"

namespace {

using namespace scrap;

// A 40-point stage like the generated levels lay (steps 8-12, hills up to 1.5).
std::vector<SplinePoint> StagePoints() {
  Random::InitState(42);
  std::vector<SplinePoint> pts{SplinePoint(Vector3(0))};
  for (int i = 1; i < 40; ++i) {
    Vector3 p = pts.back().position;
    p.y += (i == 1 || i == 39) ? 0.0f : Random::Range(-1.5f, 1.5f);
    p.z += (i == 1 || i == 39) ? 12.0f : Random::Range(8.0f, 12.0f);
    pts.emplace_back(p);
  }
  return pts;
}

struct Stage {
  Scene scene;
  GameObject* go = scene.CreateObject("Stage");
  SplineComputer* spline = go->AddComponent<SplineComputer>();
  SplineMesh* mesh = nullptr;
  NavSurface* surface = nullptr;
  Stage() {
    Log::SetEchoToStderr(false);
    spline->SetPoints(StagePoints());
    mesh = go->AddComponent<SplineMesh>();
    mesh->GetChannel(0).count = 200;
    surface = go->AddComponent<NavSurface>();
  }
};

void BM_SplineProjectWholeStage(benchmark::State& state) {
  Stage s;
  float z = 0;
  for (auto _ : state) {
    z = z > 390 ? 0 : z + 7.3f;
    benchmark::DoNotOptimize(s.spline->Project({0, 5, z}));
  }
}
BENCHMARK(BM_SplineProjectWholeStage);

void BM_SplineTravel(benchmark::State& state) {
  Stage s;
  float d = 0;
  for (auto _ : state) {
    d = d > 390 ? 0 : d + 7.3f;
    benchmark::DoNotOptimize(s.spline->Travel(0.0, d));
  }
}
BENCHMARK(BM_SplineTravel);

// What one stage of a level loaded at once costs: new points, the mesh at repeat count 200
// and the navigation rebuild. A level is three of these within one frame.
void BM_LayStage(benchmark::State& state) {
  Stage s;
  std::vector<SplinePoint> pts = StagePoints();
  uint64_t allocations = 0;
  for (auto _ : state) {
    pts[5].position.y += 0.001f;
    uint64_t before = bench::AllocationCount();
    s.spline->SetPoints(pts);
    s.spline->RebuildImmediate();
    s.mesh->RebuildImmediate();
    benchmark::DoNotOptimize(s.surface->BuildNavMesh());
    allocations += bench::AllocationCount() - before;
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LayStage)->Unit(benchmark::kMillisecond);

// One frame with a pack of zombies chasing a point along the stage.
void BM_CrowdFrame(benchmark::State& state) {
  Stage s;
  std::vector<NavAgent*> agents;
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* z = s.scene.CreateObject("Zombie");
    z->transform()->SetPosition({-3.0f + static_cast<float>(i % 7), 0.5f, 200.0f + i % 11});
    agents.push_back(z->AddComponent<NavAgent>());
  }
  Vector3 target = s.spline->EvaluatePosition(0.1);
  for (auto _ : state) {
    for (NavAgent* a : agents) a->SetDestination(target);
    s.scene.Tick(1.0f / 60.0f);
  }
}
BENCHMARK(BM_CrowdFrame)->Arg(10)->Arg(50);

}  // namespace
