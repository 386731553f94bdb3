/*
 * Compares two ways of getting through a frame of 50 short-lived shots: taken from the pool and
 * returned, or built from the template and destroyed. Both build the same two-object bullet in
 * memory and end each frame with one scene tick, so their times can be set side by side. The
 * pooled run also reports allocations per frame, counted after warm-up.
 */
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "AllocationCounter.h"
#include "platform/Engine.h"
#include "platform/Pool.h"

namespace {

// The extra braces make children an array holding one object, so each shot is a parent with a
// child.
const nlohmann::json kBullet = {{"name", "Bullet"}, {"children", {{{"name", "Trail"}}}}};

// A frame of a busy stage: 50 shots spawned and 50 returned.
void BM_PoolSpawnDespawnFrame(benchmark::State& state) {
  scrap::Log::SetEchoToStderr(false);
  scrap::Scene scene;
  // No content folder is needed: the only template is added from memory. It is used by reference,
  // so the library must stay alive.
  scrap::ContentLibrary library("/nonexistent-content");
  const scrap::Template& bullet = library.AddTemplate("templates/bullet.json", kBullet);
  std::vector<scrap::GameObject*> out;
  // Reserved up front, and clear() keeps the capacity, so this list adds nothing to the count.
  out.reserve(50);
  auto frame = [&] {
    for (int i = 0; i < 50; ++i) {
      out.push_back(scrap::Pool::Spawn(bullet, {0, 1, float(i)}, scrap::Quaternion(1, 0, 0, 0)));
    }
    // All 50 are out at once before the first goes back, so the pool must hold 50, not one reused
    // shot.
    for (scrap::GameObject* go : out) scrap::Pool::Despawn(go);
    out.clear();
    scene.Tick(1.0f / 60.0f);
  };
  for (int i = 0; i < 3; ++i) frame();  // warm up: the first instances, list growth
  uint64_t before = scrap::bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(scrap::bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_PoolSpawnDespawnFrame)->Unit(benchmark::kMicrosecond);

// The same frame without the pool: every shot built from its template and destroyed.
void BM_InstantiateDestroyFrame(benchmark::State& state) {
  scrap::Log::SetEchoToStderr(false);
  scrap::Scene scene;
  scrap::ContentLibrary library("/nonexistent-content");
  const scrap::Template& bullet = library.AddTemplate("templates/bullet.json", kBullet);
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      scene.Destroy(bullet.Instantiate(scene, {0, 1, float(i)}, scrap::Quaternion(1, 0, 0, 0)));
    }
    scene.Tick(1.0f / 60.0f);
  }
}
BENCHMARK(BM_InstantiateDestroyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
