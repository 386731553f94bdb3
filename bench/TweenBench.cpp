#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "platform/Engine.h"
#include "platform/Tween.h"

namespace {

using namespace scrap;

// A component that does a little work every frame.
class Ticker : public Component {
 public:
  float angle = 0;
  void Update() override { angle += Time::DeltaTime(); }
};

// A stand-in for a UI image whose colour pulses.
class Swatch : public Component {
 public:
  Color color{1, 1, 1, 0};
};

// One frame with `tweens` endless tweens (moves, scales, turns, colour pulses), `sequences`
// endless sequences of three tweens and a callback each, and 10,000 ticking components.
void BM_TweenFrame(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Scene scene;
  const int tweens = static_cast<int>(state.range(0));
  const int sequences = static_cast<int>(state.range(1));
  for (int i = 0; i < 10000; ++i) scene.CreateObject("c")->AddComponent<Ticker>();
  for (int i = 0; i < tweens; ++i) {
    GameObject* go = scene.CreateObject("t");
    Transform* t = go->transform();
    switch (i % 4) {
      case 0:
        Tweens::LocalMoveX(t, 200.0f, 0.3f + 0.001f * i).SetLoops(-1, LoopType::Yoyo);
        break;
      case 1:
        Tweens::Scale(t, 1.2f, 1.0f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
        break;
      case 2:
        Tweens::Rotate(t, Vector3(0, 0, -90), 2.0f)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
        break;
      default: {
        auto* s = go->AddComponent<Swatch>();
        Tweens::To(
            s, [s] { return s->color; }, [s](Color c) { s->color = c; }, Color{1, 1, 1, 0.5f}, 0.5f)
            .SetLoops(-1, LoopType::Yoyo);
        break;
      }
    }
  }
  int callbacks = 0;
  for (int i = 0; i < sequences; ++i) {
    Transform* t = scene.CreateObject("s")->transform();
    Tweens::Sequence()
        .Append(Tweens::LocalMove(t, Vector3(1, 2, 0), 0.4f))
        .Join(Tweens::PunchScale(t, Vector3(0.2f), 0.4f, 6, 1.0f))
        .AppendInterval(0.1f)
        .Append(Tweens::LocalMoveY(t, 0.0f, 0.3f))
        .AppendCallback([&callbacks] { ++callbacks; })
        .SetLoops(-1);
  }
  for (int i = 0; i < 3; ++i) scene.Tick(1.0f / 60.0f);  // warm up: starts, list growth
  uint64_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    scene.Tick(1.0f / 60.0f);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
  state.counters["live_tweens"] = Tweens::ActiveCount();
  benchmark::DoNotOptimize(callbacks);
}
BENCHMARK(BM_TweenFrame)->Args({1000, 1000})->Unit(benchmark::kMicrosecond);

// Start, run and finish short punches, as a burst of hits does: the cost of creating.
void BM_TweenCreateAndFinish(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Scene scene;
  std::vector<Transform*> targets;
  for (int i = 0; i < 100; ++i) targets.push_back(scene.CreateObject("t")->transform());
  for (auto _ : state) {
    for (Transform* t : targets) {
      Tweens::Kill(t, true);
      Tweens::PunchScale(t, Vector3(0.2f), 0.05f, 5, 0.0f);
    }
    scene.Tick(1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(targets.size()));
}
BENCHMARK(BM_TweenCreateAndFinish)->Unit(benchmark::kMicrosecond);

}  // namespace
