// The shipped game drawn offscreen while the car drives the first stage, with the roadside
// scenery on and off: the draw calls of the busiest frame (goal: at most 60) and the cost of
// a frame's scene Tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "app/GameServices.h"
#include "game/core/StoredPrefs.h"
#include "game/ui/ButtonCustom.h"
#include "platform/Engine.h"
#include "platform/Window.h"

namespace {

using namespace scrap;
namespace fs = std::filesystem;

constexpr int kDriveFrames = 240;

// The first-run save, then the first engine on the block left of the cabin.
void PrepareSave(const std::string& data) {
  Scene scene;
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  GameServices::Install(scene, library, data);
  library.GetTemplate("scenes/main.json").Instantiate(scene);
  for (int i = 0; i < 10; ++i) scene.Tick(1.0f / 60.0f);
  Scene::CurrentScope scope(&scene);
  std::vector<int32_t> modules = StoredPrefs::GetIntArray("ModulesInserted");
  if (modules.size() > 33) modules[33] = 3;
  StoredPrefs::SetIntArray("ModulesInserted", modules);
  Settings::Save();
}

void BM_DriveWithRoadside(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  const bool roadside = state.range(0) != 0;
  const fs::path data = fs::temp_directory_path() / "scrapline-roadside-bench";
  int maxDrawCalls = 0, maxMeshes = 0;
  double tickSeconds = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(data);
    PrepareSave(data.string());
    Scene scene;
    ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
    GameServices::Install(scene, library, data.string());
    WindowOptions options;
    options.width = 270;
    options.height = 480;
    options.offscreen = true;
    options.vsync = false;
    std::unique_ptr<GameWindow> window = CreateWindowRenderer(scene, options);
    if (!window) {
      state.SkipWithError("no GL context");
      return;
    }
    library.GetTemplate("scenes/main.json").Instantiate(scene);
    if (GameObject* r = scene.Find("Game/Roadside")) r->SetActive(roadside);
    for (int i = 0; i < 60; ++i) scene.Tick(1.0f / 60.0f);
    {
      Scene::CurrentScope scope(&scene);
      if (const UiActions::Action* start = UiActions::Find("LevelManager.StartLevel")) (*start)();
    }
    state.ResumeTiming();
    for (int i = 0; i < kDriveFrames; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      scene.Tick(1.0f / 60.0f);
      tickSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      ++frames;
      window->Present();
      const RenderStats s = window->LastFrameStats();
      maxDrawCalls = std::max(maxDrawCalls, s.drawCalls);
      maxMeshes = std::max(maxMeshes, s.meshObjects);
    }
  }
  fs::remove_all(data);
  state.counters["max_draw_calls"] = maxDrawCalls;
  state.counters["max_mesh_objects"] = maxMeshes;
  state.counters["tick_ms"] = frames ? tickSeconds / static_cast<double>(frames) * 1e3 : 0;
}
// 1: the roadside on (as shipped), 0: the same drive without it.
BENCHMARK(BM_DriveWithRoadside)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
