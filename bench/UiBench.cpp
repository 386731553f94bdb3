/*
 * Times a UI frame under steady pointer input and counts the allocations it makes. The screen is
 * built once and ticked through a warm-up, so the measured loop sees only repeated frames. Each
 * frame queues one pointer event and then ticks the scene, and both steps fall inside the timing
 * and the allocation count.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace {

using namespace scrap;

// A garage-sized screen: a 10 x 7 slot grid, an inventory strip, labels and a faded window.
void BuildGarage(Scene& scene) {
  GameObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  GameObject* grid = scene.CreateObject("Slots", canvas->transform());
  // Exact fit for the grid: 10 columns of 100 plus 9 gaps of 4 give 1036, and 7 rows with 6 gaps
  // give 724. Change it together with the cell size, spacing or slot count.
  grid->AddComponent<RectTransform>()->SetSizeDelta({1036, 724});
  auto* layout = grid->AddComponent<GridLayoutGroup>();
  layout->cellSize = {100, 100};
  layout->spacing = {4, 4};
  layout->startCorner = GridCorner::LowerLeft;
  layout->constraint = GridConstraint::FixedColumnCount;
  layout->constraintCount = 10;
  for (int i = 0; i < 70; ++i) {
    GameObject* slot = scene.CreateObject("Slot", grid->transform());
    slot->AddComponent<RectTransform>();
    slot->AddComponent<Image>()->color = Color(1, 1, 1, 0.3f);
  }
  for (int i = 0; i < 20; ++i) {
    GameObject* label = scene.CreateObject("Label", canvas->transform());
    auto* rt = label->AddComponent<RectTransform>();
    rt->SetSizeDelta({300, 60});
    rt->SetAnchoredPosition({0, -900.0f + i * 90.0f});
    label->AddComponent<TextLabel>()->SetText("Engine power " + std::to_string(i * 37));
  }
  GameObject* window = scene.CreateObject("Window", canvas->transform());
  window->AddComponent<RectTransform>();
  window->AddComponent<CanvasGroup>()->alpha = 0.5f;
  window->AddComponent<Image>();
  window->AddComponent<Button>();
}

void BM_UiFrame(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Screen::SetSize(1080, 1920);
  Scene scene;
  auto* overlay = scene.AddSubsystem<Overlay2D>();
  BuildGarage(scene);
  bool pressed = false;
  auto feed = [&](int frame) {
    // A finger held down and dragged around, released and pressed again now and then.
    Vector2 at{540.0f + static_cast<float>(frame % 40) * 5.0f, 960.0f};
    PointerPhase phase =
        frame % 60 == 0 ? (pressed ? PointerPhase::Up : PointerPhase::Down) : PointerPhase::Move;
    // Flipped only after the phase is chosen, which reads the old value: frame 0 sends Down, frame
    // 60 Up, frame 120 Down.
    if (frame % 60 == 0) pressed = !pressed;
    scene.GetInput().QueuePointer({0, phase, at});
  };
  for (int i = 0; i < 130; ++i) {  // warm up: glyphs baked, lists grown
    feed(i);
    scene.Tick(1.0f / 60.0f);
  }
  uint64_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    // The frame number restarts at 0 but `pressed` carries over from the warm-up, which ends held
    // down, so the first measured event is an Up.
    feed(static_cast<int>(frames));
    scene.Tick(1.0f / 60.0f);
    ++frames;
  }
  // Read before any counter is written: reporting allocates.
  const double allocs =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
  // Capacity rather than size: the room reserved, not the vertices the last frame drew.
  state.counters["overlay_vertices"] = static_cast<double>(overlay->vertices.capacity());
  state.counters["allocs_per_frame"] = allocs;
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
