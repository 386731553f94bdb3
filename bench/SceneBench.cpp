#include <benchmark/benchmark.h>

#include <vector>
#include "AllocationCounter.h"

#include "platform/Engine.h"

namespace {

// A component that does a little work every frame.
class Spinner : public scrap::Component {
 public:
  float angle = 0;
  void Update() override { angle += scrap::Time::DeltaTime(); }
};

// Waits on a mix of frame and timed waits forever, as pending game sequences do.
scrap::Sequence Ticker(int* counter) {
  for (;;) {
    co_await scrap::NextFrame();
    ++*counter;
    co_await scrap::WaitForSeconds(0.05f);
  }
}

// One frame of a busy scene: range(0) components with per-frame callbacks and range(1) live
// timed sequences. The budget for 10,000 components with 1,000 sequences (and 1,000 tweens,
// measured with the tween library) is 1 ms.
void BM_FrameWithComponents(benchmark::State& state) {
  scrap::Log::SetEchoToStderr(false);
  scrap::Scene scene;
  const int count = static_cast<int>(state.range(0));
  const int sequences = static_cast<int>(state.range(1));
  int ticks = 0;
  std::vector<Spinner*> spinners;
  for (int i = 0; i < count; ++i)
    spinners.push_back(scene.CreateObject("o")->AddComponent<Spinner>());
  for (int i = 0; i < sequences; ++i)
    spinners[static_cast<size_t>(i) % spinners.size()]->StartSequence(Ticker(&ticks));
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
BENCHMARK(BM_FrameWithComponents)
    ->Args({10000, 0})
    ->Args({10000, 1000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
