// One full game frame: 300 instanced meshes of six kinds, 2,000 live particles and 200 UI
// elements (plain images with labels), offscreen. Reports the CPU cost of building and
// submitting it (scene Tick with the render phase) and the draw calls it takes.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <string>

#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "platform/Window.h"

namespace {

using namespace scrap;

constexpr int kMeshes = 300;
constexpr int kEffects = 8;
constexpr int kParticlesEach = 250;
constexpr int kUiCells = 100;  // an image and a label each

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Stage {
  std::vector<ParticleSystem*> effects;
};

// lowPoly: every mesh a box, to show how much of the drawn frame is the software rasteriser's
// vertex work (llvmpipe shades vertices on the submitting thread) rather than the engine's.
Stage BuildFrame(Scene& scene, bool lowPoly) {
  Stage stage;
  GameObject* cam = scene.CreateObject("Camera");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition({0, 8, -12});
  cam->transform()->LookAt(Vector3(0, 0, 12));
  cam->AddComponent<Camera>()->farClipPlane = 300;
  GameObject* sun = scene.CreateObject("Sun");
  sun->transform()->SetEulerAngles({50, 30, 0});
  sun->AddComponent<Light>();
  RenderSettings::SetSkybox(std::make_shared<Material>(ShaderKind::Sky));
  RenderSettings::SetFog(true);
  RenderSettings::SetFogDistances(10, 80);

  const char* shapes[] = {"Box", "Capsule", "Sphere"};
  std::shared_ptr<Material> materials[2] = {std::make_shared<Material>(ShaderKind::Lit),
                                            std::make_shared<Material>(ShaderKind::Lit)};
  materials[1]->SetMainColor({0.4f, 0.7f, 0.3f, 1});
  for (int i = 0; i < kMeshes; ++i) {
    GameObject* go = scene.CreateObject("Thing");
    go->transform()->SetPosition(
        {static_cast<float>(i % 15) - 7.0f, 0.5f, static_cast<float>(i / 15) * 1.2f});
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = primitives::Shared(lowPoly ? "Box" : shapes[i % 3]);
    r->SetSharedMaterial(materials[(i / 3) % 2]);
  }
  auto particle = std::make_shared<Material>(ShaderKind::Particle);
  for (int i = 0; i < kEffects; ++i) {
    GameObject* fx = scene.CreateObject("Smoke");
    fx->transform()->SetPosition({static_cast<float>(i) * 2.0f - 7.0f, 2, 10});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->main.startLifetime = {1e6f, 1e6f};  // every particle stays alive: a steady count
    ps->main.startSpeed = {0.01f, 0.05f};
    ps->main.startSize = {0.2f, 0.5f};
    ps->emission.rateOverTime = 0;
    ps->shape.shape = ParticleShape::Sphere;
    ps->material = particle;
    ps->Emit(kParticlesEach);
    stage.effects.push_back(ps);
  }

  GameObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  GameObject* grid = scene.CreateObject("Grid", canvas->transform());
  grid->AddComponent<RectTransform>()->SetSizeDelta({1040, 1040});
  auto* layout = grid->AddComponent<GridLayoutGroup>();
  layout->cellSize = {100, 100};
  layout->spacing = {4, 4};
  layout->constraint = GridConstraint::FixedColumnCount;
  layout->constraintCount = 10;
  for (int i = 0; i < kUiCells; ++i) {
    GameObject* cell = scene.CreateObject("Cell", grid->transform());
    cell->AddComponent<RectTransform>();
    cell->AddComponent<Image>()->color = Color(0.1f, 0.1f, 0.1f, 0.6f);
    GameObject* count = scene.CreateObject("Count", cell->transform());
    auto* rt = count->AddComponent<RectTransform>();
    rt->SetAnchors(Vector2(0), Vector2(1));
    rt->SetSizeDelta(Vector2(0));
    count->AddComponent<TextLabel>()->SetText(std::to_string(i).insert(0, 1, 'x'));
  }
  return stage;
}

int LiveParticles(const Stage& stage) {
  int n = 0;
  for (const ParticleSystem* ps : stage.effects) n += ps->ParticleCount();
  return n;
}

void BM_GameFrame(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  bool draw = state.range(0) != 0;
  bool lowPoly = state.range(0) == 2;
  Scene scene;
  CanvasSystem::Install(scene);
  std::unique_ptr<GameWindow> window;
  if (draw) {
    WindowOptions options;
    options.width = 270;
    options.height = 480;
    options.offscreen = true;
    options.vsync = false;
    window = CreateWindowRenderer(scene, options);
    if (!window) {
      state.SkipWithError("no GL context");
      return;
    }
  } else {
    Screen::SetSize(270, 480);
  }
  Stage stage = BuildFrame(scene, lowPoly);
  for (int i = 0; i < 30; ++i) {  // warm up: glyphs baked, buffers grown, shaders compiled
    scene.Tick(1.0f / 60.0f);
    if (window) window->Present();
  }
  int64_t frames = 0;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    double c0 = ThreadCpuSeconds();
    auto w0 = std::chrono::steady_clock::now();
    scene.Tick(1.0f / 60.0f);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    cpu += ThreadCpuSeconds() - c0;
    ++frames;
    // Outside the measured part: the blit and swap wait for the software rasteriser.
    if (window) window->Present();
  }
  auto n = static_cast<double>(frames);
  state.counters["tick_cpu_ms"] = cpu / n * 1e3;
  state.counters["tick_wall_ms"] = wall / n * 1e3;
  state.counters["live_particles"] = LiveParticles(stage);
  if (window) {
    RenderStats s = window->LastFrameStats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["mesh_objects"] = s.meshObjects;
    state.counters["instanced_batches"] = s.instancedBatches;
  }
}
// 0: the same frame headless (render state and UI only), 1: drawn offscreen, 2: drawn with
// boxes only (two mesh kinds left: the same count of objects, far fewer vertices).
BENCHMARK(BM_GameFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
