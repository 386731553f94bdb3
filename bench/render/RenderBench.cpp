// A busy stage's render cost: headless render state (visibility, particles, trails) and the
// offscreen GLES frame, with allocations per frame and draw calls.
#include <benchmark/benchmark.h>

#include <chrono>

#include "AllocationCounter.h"
#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/Window.h"

namespace {

using namespace scrap;

// Moves its object along the road so trails keep recording.
class Runner : public Component {
 public:
  void Update() override { transform()->Translate({0, 0, 8 * Time::DeltaTime()}, Space::World); }
};

// Roughly a stage in view: a road, crates and zombies by the hundred, effects and trails.
void BuildStage(Scene& scene, int objects) {
  GameObject* cam = scene.CreateObject("Camera");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition({-25, 6, 20});
  cam->transform()->LookAt(Vector3(0, 0, 25));
  cam->AddComponent<Camera>();
  GameObject* sun = scene.CreateObject("Sun");
  sun->transform()->SetEulerAngles({50, 30, 0});
  sun->AddComponent<Light>();
  auto sky = std::make_shared<Material>(ShaderKind::Sky);
  RenderSettings::SetSkybox(sky);
  auto crate = std::make_shared<Material>(ShaderKind::Lit);
  auto zombie = std::make_shared<Material>(ShaderKind::Lit);
  zombie->SetMainColor({0.4f, 0.7f, 0.3f, 1});
  for (int i = 0; i < objects; ++i) {
    GameObject* go = scene.CreateObject("Thing");
    go->transform()->SetPosition(
        {static_cast<float>(i % 5) - 2.0f, 0.5f, static_cast<float>(i / 5) * 0.5f});
    auto* r = go->AddComponent<MeshRenderer>();
    bool isZombie = i % 2 == 0;
    r->mesh = primitives::Shared(isZombie ? "Capsule" : "Box");
    r->SetSharedMaterial(isZombie ? zombie : crate);
  }
  auto particle = std::make_shared<Material>(ShaderKind::Particle);
  for (int i = 0; i < 20; ++i) {
    GameObject* fx = scene.CreateObject("Smoke");
    fx->transform()->SetPosition({0, 1, static_cast<float>(i) * 2.5f});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->main.startLifetime = {1, 2};
    ps->main.startSpeed = {1, 3};
    ps->main.startSize = {0.2f, 0.5f};
    ps->emission.rateOverTime = 40;
    ps->material = particle;
    GameObject* missile = scene.CreateObject("Missile");
    missile->transform()->SetPosition({1, 2, static_cast<float>(i) * 2.5f});
    missile->AddComponent<Runner>();
    auto* trail = missile->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->style.startWidth = 0.3f;
    trail->style.endWidth = 0;
    trail->SetSharedMaterial(particle);
  }
}

void BM_RenderStateHeadless(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Scene scene;
  BuildStage(scene, static_cast<int>(state.range(0)));
  for (int i = 0; i < 180; ++i) scene.Tick(1.0f / 60.0f);  // effects reach their steady count
  uint64_t before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    scene.Tick(1.0f / 60.0f);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_RenderStateHeadless)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_RenderFrameOffscreen(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Scene scene;
  WindowOptions options;
  options.width = 270;
  options.height = 480;
  options.offscreen = true;
  options.vsync = false;
  auto window = CreateWindowRenderer(scene, options);
  if (!window) {
    state.SkipWithError("no GL context");
    return;
  }
  BuildStage(scene, static_cast<int>(state.range(0)));
  // Warm up with the whole frame, present included: the first present compiles the blit path,
  // which would otherwise land in the first measured frame.
  for (int i = 0; i < 180; ++i) {
    scene.Tick(1.0f / 60.0f);
    window->Present();
  }
  uint64_t before = bench::AllocationCount();
  int64_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    scene.Tick(1.0f / 60.0f);
    window->Present();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++frames;
  }
  RenderStats s = window->LastFrameStats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["mesh_objects"] = s.meshObjects;
  // On llvmpipe these are the driver's (BusyStageBench counts them apart): the headless
  // benchmark above and the renderer's own reused buffers allocate nothing per frame.
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
  // Share of the 16.7 ms budget of a 60 fps frame (software rasteriser, so only a ceiling).
  state.counters["budget_fraction"] = seconds / static_cast<double>(frames) / (1.0 / 60.0);
}
BENCHMARK(BM_RenderFrameOffscreen)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
