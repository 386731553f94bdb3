// The car's drive in the physics step: the content car (two wheels, six parts) on a flat road.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "AllocationCounter.h"
#include "BenchCar.h"
#include "game/car/CarController.h"
#include "game/core/MainManager.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Spline.h"

namespace {

using namespace scrap;

// Constructing one does all the slow, allocating work, including two simulated seconds of warm-up,
// before a benchmark takes its first reading.
struct CarScene {
  Scene scene;
  ContentLibrary library{SCRAPLINE_SOURCE_CONTENT};
  CarController* car = nullptr;

  CarScene() {
    Log::SetEchoToStderr(false);
    Physics::LoadSettings(library.GetData("physics.json"));
    scene.CreateObject("Main")->AddComponent<MainManager>();
    nlohmann::json points = nlohmann::json::array();
    // A point every 20 units from z = -20 to 1000, 52 in all, gives a straight road that starts
    // behind the car at the origin.
    for (int z = -20; z <= 1000; z += 20) points.push_back({{"position", {0, 0, z}}});
    nlohmann::json road = {
        {"name", "Road"},
        {"layer", "Road"},
        {"components",
         {{{"type", "SplineComputer"}, {"interpolation", "Linear"}, {"points", points}},
          {{"type", "SplineMesh"},
           {"channels", {{{"name", "Surface"}, {"count", 4}, {"profile", {{-4, 0}, {4, 0}}}}}}},
          {{"type", "MeshCollider"}}}}};
    library.AddTemplate("templates/bench_road.json", road).Instantiate(scene);
    car = bench::BuildBenchCar(library, scene);
    bench::PutOnCar(library, scene, *car, "generated/templates/car/Engine_1.json", 2, 2);
    bench::PutOnCar(library, scene, *car, "generated/templates/car/Engine_2.json", 2, 7);
    // Runs after both engines are on the holder, so that the parts collected include them.
    car->UpdateParts(false);
    car->UpdateWheels();
    car->UpdateEnginePower();
    car->RecalculateWeight();
    // 50 ticks of 0.02 are one second at rest before the car is released; the loop after
    // UndockAndGo gives it a second of driving.
    for (int i = 0; i < 50; ++i) scene.Tick(0.02f);
    car->slowDeathTime = 1e9f;  // the engine-off run must not blow up
    car->UndockAndGo();
    for (int i = 0; i < 50; ++i) scene.Tick(0.02f);
  }
};

// One frame of one physics step with the engine on (ray per wheel, wheel spin, forces).
void BM_CarDriveFrame(benchmark::State& state) {
  CarScene s;
  // Argument 1 drives and 0 coasts; both start from the same warmed-up car.
  s.car->isMoving = state.range(0) != 0;
  uint64_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    s.scene.Tick(0.02f);
    ++frames;
  }
  // The right side of an assignment is evaluated first, so the tally is read before the new
  // counter entry allocates.
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
  state.counters["speed"] = s.car->GetVelocity();
  state.counters["z"] = s.car->transform()->Position().z;
}
// The fixed 500 frames simulate 10 s on any machine, which keeps speed and z comparable between
// runs and bounds the distance driven.
BENCHMARK(BM_CarDriveFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace
