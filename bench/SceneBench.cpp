#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>
#include "AllocationCounter.h"
#include "Goal.h"

#include "platform/Engine.h"
#include "platform/Tween.h"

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

// The engine's goal frame: 10,000 components with per-frame callbacks, 1,000 live timed
// sequences and 1,000 endless tweens, all in one frame: at most 1 ms, and no allocation.
void BM_EngineFrame(benchmark::State& state) {
  scrap::Log::SetEchoToStderr(false);
  scrap::Scene scene;
  int ticks = 0;
  std::vector<Spinner*> spinners;
  for (int i = 0; i < 10000; ++i)
    spinners.push_back(scene.CreateObject("o")->AddComponent<Spinner>());
  for (int i = 0; i < 1000; ++i)
    spinners[static_cast<size_t>(i) * 10]->StartSequence(Ticker(&ticks));
  for (int i = 0; i < 1000; ++i) {
    scrap::Transform* t = scene.CreateObject("t")->transform();
    if (i % 2 == 0) {
      scrap::Tweens::LocalMoveX(t, 2.0f, 0.3f + 0.001f * static_cast<float>(i))
          .SetLoops(-1, scrap::LoopType::Yoyo);
    } else {
      scrap::Tweens::Scale(t, 1.2f, 1.0f)
          .SetEase(scrap::Ease::InOutSine)
          .SetLoops(-1, scrap::LoopType::Yoyo);
    }
  }
  // Warm up past a few cycles of every sequence and tween: starts, lists grown to size.
  for (int i = 0; i < 120; ++i) scene.Tick(1.0f / 60.0f);
  scrap::bench::AllocationScope allocations;
  int64_t frames = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    scene.Tick(1.0f / 60.0f);
    ++frames;
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(frames);
  // Read before any counter is written: reporting allocates.
  const double allocs = allocations.PerIteration(frames);
  scrap::bench::Goal(state, "frame_ms", ms, 1.0);
  scrap::bench::Goal(state, "allocs_per_frame", allocs, 0);
  benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
