#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "platform/Engine.h"

namespace {

// A component that does a little work every frame.
class Spinner : public scrap::Component {
 public:
  float angle = 0;
  void Update() override { angle += scrap::Time::DeltaTime(); }
};

void BM_FrameWithComponents(benchmark::State& state) {
  scrap::Log::SetEchoToStderr(false);
  scrap::Scene scene;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) scene.CreateObject("o")->AddComponent<Spinner>();
  for (int i = 0; i < 3; ++i) scene.Tick(1.0f / 60.0f);  // warm up: starts, list growth
  uint64_t before = scrap::bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    scene.Tick(1.0f / 60.0f);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(scrap::bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameWithComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
