// A busy stage drawn offscreen: the longest generated level of the content with its road,
// crates from the content, 120 zombie-sized figures of spheres and capsules, effects, trails and
// a strip of UI. Reports the engine's own time per frame (the frame's time outside GL calls),
// the driver's (inside GL calls and the present, for information), draw
// calls and triangles, each budget with its goal counters. Times are the main thread's, on a
// core of its own with the software rasteriser working inside the GL calls.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "Goal.h"
#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/StageController.h"
#include "game/track/ProceduralManager.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Spline.h"
#include "platform/UI.h"
#include "platform/Window.h"
#include "render/GlCallTimer.h"

namespace {

using namespace scrap;

constexpr int kFigures = 120;  // six meshes each: torso, head, two arms, two legs
constexpr int kCrates = 40;
constexpr int kEffects = 8;
constexpr int kUiCells = 24;

// Swings its object a little, as walking figures do, so every frame moves transforms.
class Sway : public Component {
 public:
  float phase = 0;
  void Update() override {
    phase += Time::DeltaTime() * 3;
    transform()->SetLocalEulerAngles({0, 0, 8 * std::sin(phase)});
  }
};

void AddFigure(Scene& scene, const Vector3& at, const std::shared_ptr<Material>& skin,
               float phase) {
  GameObject* root = scene.CreateObject("Figure");
  root->transform()->SetPosition(at);
  root->AddComponent<Sway>()->phase = phase;
  struct Part {
    const char* mesh;
    Vector3 position, scale;
  };
  const Part parts[] = {{"Capsule", {0, 1.1f, 0}, {0.5f, 0.45f, 0.35f}},
                        {"Sphere", {0, 1.75f, 0}, {0.4f, 0.4f, 0.4f}},
                        {"Capsule", {-0.35f, 1.2f, 0}, {0.15f, 0.35f, 0.15f}},
                        {"Capsule", {0.35f, 1.2f, 0}, {0.15f, 0.35f, 0.15f}},
                        {"Capsule", {-0.15f, 0.4f, 0}, {0.18f, 0.4f, 0.18f}},
                        {"Capsule", {0.15f, 0.4f, 0}, {0.18f, 0.4f, 0.18f}}};
  for (const Part& p : parts) {
    GameObject* go = scene.CreateObject(p.mesh, root->transform());
    go->transform()->SetLocalPosition(p.position);
    go->transform()->SetLocalScale(p.scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = primitives::Shared(p.mesh);
    r->SetSharedMaterial(skin);
  }
}

void BM_BusyStageFrame(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Random::InitState(7);
  bench::SoftwareDriverOnCallingThread();
  Scene scene;
  CanvasSystem::Install(scene);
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
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  Physics::LoadSettings(library.GetData("physics.json"));
  GameObject* root = scene.CreateStaged("Root");
  root->AddComponent<MainManager>();
  root->AddComponent<ProceduralManager>()->levelLength = AnimationCurve{{0, 60, 0, 0}};
  GameObject* levels = scene.CreateStaged("Levels", root->transform());
  library.GetTemplate("generated/templates/levels/Level_1.json")
      .BuildStaged(scene, levels->transform());
  auto* manager = levels->AddComponent<LevelManager>();
  manager->levelTemplate.target = &library.GetTemplate("templates/levels/Generated.json");
  scene.Activate(root);
  manager->currentLevel = 1;
  manager->CreateNewLevel(false, 0);
  for (int i = 0; i < 300; ++i) scene.Tick(1.0f / 60.0f);  // the level is laid and walkable
  SplineComputer* road = manager->levelList.back()->Stage(1)->spline.Get();

  const Vector3 start = road->EvaluatePosition(0.01);
  GameObject* cam = scene.CreateObject("Camera");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition(start + Vector3(0, 6, -4));
  cam->transform()->LookAt(road->EvaluatePosition(0.06));
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = 60;
  camera->farClipPlane = 300;

  auto skin = std::make_shared<Material>(ShaderKind::Lit);
  skin->SetMainColor({0.45f, 0.65f, 0.35f, 1});
  for (int i = 0; i < kFigures; ++i) {
    const Vector3 p = road->EvaluatePosition(0.02 + 0.1 * i / kFigures);
    AddFigure(scene, p + Vector3(static_cast<float>(i % 5) - 2.0f, 0, 0), skin, 0.1f * i);
  }
  const Template& crate = library.GetTemplate("templates/track/Crate.json");
  for (int i = 0; i < kCrates; ++i) {
    const Vector3 p = road->EvaluatePosition(0.03 + 0.08 * i / kCrates);
    crate.Instantiate(scene, p + Vector3(static_cast<float>(i % 3) - 1.0f, 0.6f, 0),
                      Quaternion(1, 0, 0, 0), nullptr);
  }
  auto particle = std::make_shared<Material>(ShaderKind::Particle);
  for (int i = 0; i < kEffects; ++i) {
    GameObject* fx = scene.CreateObject("Smoke");
    fx->transform()->SetPosition(road->EvaluatePosition(0.03 + 0.01 * i) + Vector3(0, 1, 0));
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->main.startLifetime = {1, 2};
    ps->main.startSpeed = {1, 3};
    ps->main.startSize = {0.2f, 0.5f};
    ps->emission.rateOverTime = 100;
    ps->material = particle;
  }
  GameObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  for (int i = 0; i < kUiCells; ++i) {
    GameObject* cell = scene.CreateObject("Cell", canvas->transform());
    auto* rt = cell->AddComponent<RectTransform>();
    rt->SetSizeDelta({80, 80});
    rt->SetAnchoredPosition({-400.0f + 90.0f * static_cast<float>(i % 10),
                             800.0f - 90.0f * static_cast<float>(i / 10)});
    cell->AddComponent<Image>()->color = Color(0.1f, 0.1f, 0.1f, 0.6f);
    GameObject* label = scene.CreateObject("Count", cell->transform());
    label->AddComponent<RectTransform>()->SetSizeDelta({80, 80});
    label->AddComponent<TextLabel>()->SetText(std::to_string(i).insert(0, 1, 'x'));
  }
  // Warm up with whole frames: shaders, buffers and glyphs are made, and the crates come to
  // rest on the road (Bullet puts them to sleep after 2 s still) as they wait for the car.
  for (int i = 0; i < 360; ++i) {
    scene.Tick(1.0f / 60.0f);
    window->Present();
  }

  bench::AllocationScope allocations;
  const uint64_t glAllocations = bench::GlAllocations(), glCalls = bench::GlCalls();
  int64_t frames = 0;
  double engine = 0, driver = 0, swap = 0;
  for (auto _ : state) {
    const double gl0 = bench::GlSeconds(), c0 = bench::NowSeconds();
    scene.Tick(1.0f / 60.0f);
    const double gl1 = bench::GlSeconds(), c1 = bench::NowSeconds();
    window->Present();
    const double gl2 = bench::GlSeconds(), c2 = bench::NowSeconds();
    engine += (c1 - c0) - (gl1 - gl0);
    // The present is the driver's: its blit's GL calls, and the swap (SDL_GL_SwapWindow, not
    // a GL entry point, so outside the timed calls).
    driver += (gl1 - gl0) + (c2 - c1);
    swap += (c2 - c1) - (gl2 - gl1);
    ++frames;
  }
  const auto n = static_cast<double>(frames);
  // Read before any counter is written: reporting allocates.
  const double allocs = allocations.PerIteration(frames);
  const double driverAllocs = static_cast<double>(bench::GlAllocations() - glAllocations) / n;
  const RenderStats s = window->LastFrameStats();
  bench::Goal(state, "engine_cpu_ms", engine / n * 1e3, 1.0);
  bench::Goal(state, "draw_calls", s.drawCalls, 60);
  bench::Goal(state, "triangles", static_cast<double>(s.triangles), 150000);
  state.counters["driver_ms"] = driver / n * 1e3;  // the software rasteriser here: information
  state.counters["swap_ms"] = swap / n * 1e3;      // of driver_ms: the present's swap
  state.counters["gl_calls_per_frame"] = static_cast<double>(bench::GlCalls() - glCalls) / n;
  state.counters["mesh_objects"] = s.meshObjects;
  // Allocations per frame: all of them, and those made inside GL calls (the driver's).
  state.counters["allocs_per_frame"] = allocs;
  state.counters["driver_allocs_per_frame"] = driverAllocs;
}
BENCHMARK(BM_BusyStageFrame)->Unit(benchmark::kMillisecond);

}  // namespace
