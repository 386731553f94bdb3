#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "Goal.h"

#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/StageController.h"
#include "game/track/ProceduralManager.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest level the content's length curve makes: its largest value, and the level where
// the curve first reaches it.
struct LongestLevel {
  int number = 1;
  int points = 0;
};
void FindLongest(const nlohmann::json& object, LongestLevel& longest) {
  for (const auto& component : object.value("components", nlohmann::json::array())) {
    if (component.value("type", "") != "ProceduralManager") continue;
    for (const auto& key : component.at("levelLength").at("keys")) {
      const int points = key.at(1).get<int>();
      if (points > longest.points) longest = {key.at(0).get<int>(), points};
    }
  }
  for (const auto& child : object.value("children", nlohmann::json::array())) {
    FindLongest(child, longest);
  }
}
LongestLevel FindLongestLevel(scrap::ContentLibrary& library) {
  LongestLevel longest;
  FindLongest(library.GetData("scenes/main.json"), longest);
  return longest;
}

// Lays one generated level (three splines, road meshes, collision meshes, navigation surfaces,
// population) the way the game does after a level change, spread over its frames, and reports
// the main-thread time it took in total and in its worst frame, over what the same frames
// cost without it, and over how many frames it was spread (frames 0.1 ms over idle). With
// argument 1 or 3 the level is laid as at load, the car on that stage. The level is
// the longest the content makes; goals: 8 ms in all, 4 ms in any frame, 4 ms for the load
// frame.
void BM_LayGeneratedLevel(benchmark::State& state) {
  const bool initial = state.range(0) != 0;
  const int loadStage = static_cast<int>(state.range(0));  // at load: the stage the car is on
  scrap::Log::SetEchoToStderr(false);
  double totalMs = 0, worstMs = 0, callMsMax = 0, idlePerFrame = 0;
  int64_t runs = 0, busyFrames = 0;
  LongestLevel longest;
  for (auto _ : state) {
    state.PauseTiming();
    {
      scrap::Scene scene;
      scrap::ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
      scrap::Physics::LoadSettings(library.GetData("physics.json"));
      longest = FindLongestLevel(library);
      scrap::GameObject* root = scene.CreateStaged("Root");
      root->AddComponent<scrap::MainManager>();
      auto* procedural = root->AddComponent<scrap::ProceduralManager>();
      procedural->levelLength =
          scrap::AnimationCurve{{0, static_cast<float>(longest.points), 0, 0}};
      scrap::GameObject* levels = scene.CreateStaged("Levels", root->transform());
      library.GetTemplate("generated/templates/levels/Level_1.json")
          .BuildStaged(scene, levels->transform());
      auto* manager = levels->AddComponent<scrap::LevelManager>();
      manager->levelTemplate.target = &library.GetTemplate("templates/levels/Generated.json");
      scene.Activate(root);
      // The level laid is number `longest.number`: the next one during play, this one at load.
      manager->currentLevel = initial ? longest.number : longest.number - 1;
      if (initial) manager->currentStage = loadStage;
      // The same frames without a level being laid: what the scene costs by itself.
      for (int frame = 0; frame < 60; ++frame) scene.Tick(1.0f / 60.0f);  // warm up
      double idle = 0;
      for (int frame = 0; frame < 250; ++frame) {
        auto t0 = Clock::now();
        scene.Tick(1.0f / 60.0f);
        idle += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      }
      idlePerFrame = idle / 250.0;
      state.ResumeTiming();
      auto begin = Clock::now();
      manager->CreateNewLevel(initial, 0);
      double callMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
      callMsMax = std::max(callMsMax, callMs);
      double sum = callMs, worst = callMs;
      for (int frame = 0; frame < 250; ++frame) {  // 3 s wait + three 0.3 s steps, and slack
        auto t0 = Clock::now();
        scene.Tick(1.0f / 60.0f);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        sum += std::max(0.0, ms - idlePerFrame);
        worst = std::max(worst, ms - idlePerFrame);
        if (ms - idlePerFrame > 0.1) ++busyFrames;
      }
      totalMs += sum;
      worstMs = std::max(worstMs, worst);
      ++runs;
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["points"] = longest.points;
  scrap::bench::Goal(state, "total_ms", totalMs / static_cast<double>(runs), 8.0);
  scrap::bench::Goal(state, "worst_frame_ms", worstMs, 4.0);
  if (initial) scrap::bench::Goal(state, "load_frame_ms", callMsMax, 4.0);
  state.counters["idle_frame_ms"] = idlePerFrame;
  state.counters["busy_frames"] = static_cast<double>(busyFrames) / static_cast<double>(runs);
}
BENCHMARK(BM_LayGeneratedLevel)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Arg(0)
    ->Arg(1)
    ->Arg(3);

}  // namespace
