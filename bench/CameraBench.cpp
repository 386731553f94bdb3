// The camera phase with many virtual cameras on one object: each camera asks its own object for
// its shake every frame, so a lookup that scanned the object's components made the frame grow
// with the square of the camera count.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/VirtualCamera.h"

namespace {

using namespace scrap;

// A camera brain on the real camera and `count` virtual cameras on one rig object following a
// target, with the rig's shake added last (the farthest place for a scan to find it).
struct CameraRig {
  Scene scene;
  explicit CameraRig(int count) {
    Log::SetEchoToStderr(false);
    GameObject* main = scene.CreateObject("MainCamera");
    main->AddComponent<Camera>();
    main->AddComponent<CameraBrain>();
    GameObject* target = scene.CreateObject("Target");
    GameObject* rig = scene.CreateObject("Rig");
    for (int i = 0; i < count; ++i) {
      auto* cam = rig->AddComponent<VirtualCamera>();
      cam->follow = target->transform();
      cam->lookAt = target->transform();
      cam->priority = i;
    }
    rig->AddComponent<NoisePerlin>();
    for (int i = 0; i < 3; ++i) scene.Tick(1.0f / 60.0f);
  }
};

// One frame of the rig, range(0) cameras; the fitted complexity is reported at the end.
void BM_ManyCamerasOnOneObject(benchmark::State& state) {
  CameraRig rig(static_cast<int>(state.range(0)));
  for (auto _ : state) rig.scene.Tick(1.0f / 60.0f);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManyCamerasOnOneObject)
    ->RangeMultiplier(4)
    ->Range(16, 4096)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

// Frame time per camera with 8 times as many cameras over that with few, measured one after the
// other in one run: about 1 when a frame is linear in the cameras, about 8 when it is quadratic.
// (One scene at a time: the engine's facades read the newest scene.)
double SecondsPerCameraFrame(int cameras, int frames) {
  CameraRig rig(cameras);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) rig.scene.Tick(1.0f / 60.0f);
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / frames / cameras;
}

void BM_CameraFrameGrowth(benchmark::State& state) {
  constexpr int kFew = 128;
  constexpr int kMany = kFew * 8;
  constexpr int kFrames = 100;
  double few = 0, many = 0;
  for (auto _ : state) {
    few += SecondsPerCameraFrame(kFew, kFrames);
    many += SecondsPerCameraFrame(kMany, kFrames);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ns_per_camera_128"] = few / runs * 1e9;
  state.counters["ns_per_camera_1024"] = many / runs * 1e9;
  state.counters["growth_per_camera"] = many / few;
}
BENCHMARK(BM_CameraFrameGrowth)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
