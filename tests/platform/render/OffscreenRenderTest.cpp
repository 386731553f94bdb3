// Renders small scenes offscreen and checks their pixels.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/render/RenderTestUtil.h"

namespace scrap {
namespace {

using test::Near;

constexpr int kShotWidth = 96;
constexpr int kShotHeight = 144;

// Writes one overlay quad in the render phase, before the renderer draws (as the UI does).
class QuadWriter : public Subsystem {
 public:
  int Order() const override { return -50; }
  void OnRender() override {
    // Without an Overlay2D in the scene nothing is written, so a test has to add both subsystems.
    if (auto* o = Scene::Current()->GetSubsystem<Overlay2D>()) {
      o->AddQuad(min, max, {0, 0}, {1, 1}, color, texture);
      if (clip) {
        // The clip is set on the command at the end of the list, so this has to follow AddQuad
        // directly, before anything else is appended.
        o->commands.back().clip = true;
        o->commands.back().clipRect = clipRect;
      }
    }
  }
  Vector2 min{0}, max{0};
  Color color = Color::White();
  // Not owned: the texture must stay alive for as long as frames are drawn with it. Null gives a
  // quad in the plain colour.
  const Texture2D* texture = nullptr;
  bool clip = false;
  Vector4 clipRect{0};
};

class OffscreenRender : public ::testing::Test {
 protected:
  void SetUp() override {
    window = test::OpenTestWindow(scene, kShotWidth, kShotHeight);
    if (!window) GTEST_SKIP() << "no GL context can be created here";
    GameObject* cam = scene.CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 0, -10});
    camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 60;
    GameObject* sun = scene.CreateObject("Sun");
    sun->transform()->SetRotation(math::LookRotation(math::SafeNormalize(Vector3(0, -1, 1))));
    light = sun->AddComponent<Light>();
    light->color = Color::White();
    light->intensity = 1;
    RenderSettings::SetAmbientLight({0.2f, 0.2f, 0.2f, 1});
    RenderSettings::SetFog(true);
    RenderSettings::SetFogMode(FogMode::Linear);
    RenderSettings::SetFogDistances(20, 40);
    RenderSettings::SetFogColor(kFog);
    auto sky = std::make_shared<Material>(ShaderKind::Sky);
    sky->SetColor("_SkyColor1", kSkyTop);
    sky->SetColor("_SkyColor2", kSkyTop);
    sky->SetColor("_SkyColor3", kSkyBottom);
    RenderSettings::SetSkybox(sky);
  }

  test::Frame Draw() {
    scene.Tick(1.0f / 60.0f);
    return test::ReadFrame(*window);
  }
  // A 2 × 2 magenta texture drawn with nearest filtering.
  static void FillMagenta(Texture2D& tex) {
    tex.smooth = false;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) tex.SetPixel(x, y, {1, 0, 1, 1});
    }
  }
  Vector2 ScreenOf(const Vector3& world) const {
    Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  test::Pixel PixelOf(const test::Frame& f, const Vector3& world,
                      Vector2 offset = Vector2(0)) const {
    Vector2 s = ScreenOf(world) + offset;
    return f.At(static_cast<int>(s.x), static_cast<int>(s.y));
  }

  static constexpr Color kFog{0.8f, 0.2f, 0.6f, 1};
  static constexpr Color kSkyTop{0.1f, 0.3f, 0.9f, 1};
  static constexpr Color kSkyBottom{0.9f, 0.8f, 0.1f, 1};

  Scene scene;
  // Members are destroyed in reverse order, so the window goes before the scene it was opened on.
  std::unique_ptr<GameWindow> window;
  Camera* camera = nullptr;
  Light* light = nullptr;
};

TEST_F(OffscreenRender, LitBoxFogTransparencyLineAndOverlay) {
  scene.AddSubsystem<Overlay2D>();
  auto* quad = scene.AddSubsystem<QuadWriter>();

  test::AddMesh(scene, "Box", "Box", test::MakeMaterial(ShaderKind::Lit, {1, 0, 0, 1}),
                {0, 1.5f, 0}, 2.0f);
  // Far beyond the fog's end: nothing of its own colour may survive.
  test::AddMesh(scene, "Far", "Box", test::MakeMaterial(ShaderKind::Unlit, {1, 1, 1, 1}),
                {-20, 20, 90}, 15.0f);
  // A transparent box half covering an opaque one.
  test::AddMesh(scene, "Behind", "Box", test::MakeMaterial(ShaderKind::Unlit, {0, 0, 1, 1}),
                {2, -1.5f, 3}, 3.0f);
  auto glass = test::MakeMaterial(ShaderKind::Transparent, {0, 1, 0, 1});
  glass->SetFloat("_Transparency", 0.5f);
  test::AddMesh(scene, "Glass", "Box", glass, {2, -1.5f, 0}, 1.0f);

  GameObject* lineObject = scene.CreateObject("Line");
  auto* line = lineObject->AddComponent<LineRenderer>();
  line->SetPositions({{-3, -4, 0}, {3, -4, 0}});
  line->style.startWidth = line->style.endWidth = 0.5f;
  line->SetSharedMaterial(test::MakeMaterial(ShaderKind::Unlit, {1, 1, 0, 1}));

  // The overlay quad covers the right part of the lit box.
  Vector2 boxCentre = ScreenOf({0, 1.5f, -1});
  quad->min = boxCentre + Vector2(2, -4);
  quad->max = boxCentre + Vector2(10, 4);
  quad->color = {0, 1, 1, 1};

  test::Frame f = Draw();
  ASSERT_EQ(f.width, kShotWidth);
  ASSERT_EQ(f.height, kShotHeight);

  // Lit box face towards the camera: red × (ambient 0.2 + diffuse cos 45°).
  float lit = 0.2f + std::sqrt(0.5f);
  EXPECT_TRUE(Near(PixelOf(f, {0, 1.5f, -1}, {-4, 0}), {lit, 0, 0}));
  // The overlay is drawn over the 3D view.
  EXPECT_TRUE(Near(PixelOf(f, {0, 1.5f, -1}, {6, 0}), {0, 1, 1}));
  // The far box is pure fog colour.
  EXPECT_TRUE(Near(PixelOf(f, {-20, 20, 82.5f}), kFog));
  // Glass: half of its lit green over the blue box behind it.
  test::Pixel glassPixel = PixelOf(f, {2, -1.5f, -0.5f});
  EXPECT_TRUE(Near(glassPixel, {0, 0.5f * lit, 0.5f}, 8));
  // Beside the glass the blue box shows unmixed.
  EXPECT_TRUE(Near(PixelOf(f, {3.3f, -1.5f, 1.5f}), {0, 0, 1}));
  // The line.
  EXPECT_TRUE(Near(PixelOf(f, {-2, -4, 0}), {1, 1, 0}));
  // Sky: the upper half is its top colour, the lowest row leans to the bottom colour.
  EXPECT_TRUE(Near(f.At(kShotWidth - 3, kShotHeight - 2), kSkyTop));
  test::Pixel low = f.At(2, 1);
  EXPECT_GT(low.r, 100);
  EXPECT_LT(low.b, 200);
}

TEST_F(OffscreenRender, NoSkyClearsToCameraBackgroundAndFogCanBeOff) {
  RenderSettings::SetSkybox(nullptr);
  RenderSettings::SetFog(false);
  camera->backgroundColor = {0.25f, 0.5f, 0.75f, 1};
  test::AddMesh(scene, "Far", "Box", test::MakeMaterial(ShaderKind::Unlit, {1, 1, 1, 1}),
                {-20, 20, 90}, 15.0f);
  test::Frame f = Draw();
  EXPECT_TRUE(Near(f.At(kShotWidth - 2, 2), camera->backgroundColor));
  EXPECT_TRUE(Near(PixelOf(f, {-20, 20, 82.5f}), {1, 1, 1}));
}

TEST_F(OffscreenRender, SameMeshAndMaterialDrawInOneInstancedCall) {
  auto shared = test::MakeMaterial(ShaderKind::Lit, {0.8f, 0.8f, 0.8f, 1});
  // Six columns and ten rows, one unit apart: i = 59 lands at x 2.5, y 4.5. With size 0.5 the
  // crates do not touch.
  for (int i = 0; i < 60; ++i) {
    test::AddMesh(scene, "Crate", "Box", shared,
                  {static_cast<float>(i % 6) - 2.5f, static_cast<float>(i / 6) - 4.5f, 5}, 0.5f);
  }
  // A second material is a second batch.
  test::AddMesh(scene, "Odd", "Sphere", test::MakeMaterial(ShaderKind::Lit, {1, 0, 0, 1}),
                {0, 0, 2}, 0.5f);
  // The picture is not needed, but the statistics describe the last frame drawn, so one has to be
  // drawn first.
  Draw();
  RenderStats s = window->LastFrameStats();
  EXPECT_EQ(s.meshObjects, 61);
  // The single sphere does not count as an instanced batch, though it does add a draw call.
  EXPECT_EQ(s.instancedBatches, 1);
  EXPECT_EQ(s.drawCalls, 3);  // sky, the crates, the sphere
}

TEST_F(OffscreenRender, SmallRoundShapesAreDrawnFromCoarserCopies) {
  auto skin = test::MakeMaterial(ShaderKind::Lit, {0.4f, 0.7f, 0.3f, 1});
  const std::shared_ptr<MeshData> held = primitives::Shared("Sphere");
  const MeshData& sphere = *held;
  const int64_t full = sphere.TriangleCount();
  // Camera at z = -10 looking along +z: near, mid-distance and far spheres, and far boxes.
  struct Case {
    float z, scale;
    const char* shape;
    bool coarser;
  };
  const Case cases[] = {{-7, 1.0f, "Sphere", false},  // a third of the view high: full detail
                        {20, 1.0f, "Sphere", true},   // about 5 %: the middle copy
                        {150, 1.0f, "Sphere", true},  // under 1 %: the coarsest
                        {150, 1.0f, "Box", false}};   // boxes have nothing coarser
  for (const Case& c : cases) {
    GameObject* go = test::AddMesh(scene, "Thing", c.shape, skin, {0, 0, c.z}, c.scale);
    Draw();
    go->SetActive(false);
    const int64_t drawn = window->LastFrameStats().triangles - 1;  // less the sky's
    const int64_t own = primitives::Shared(c.shape)->TriangleCount();
    if (c.coarser) {
      EXPECT_LT(drawn, own) << c.shape << " at z " << c.z;
      EXPECT_GT(drawn, 0) << c.shape << " at z " << c.z;
    } else {
      EXPECT_EQ(drawn, own) << c.shape << " at z " << c.z;
    }
  }
  EXPECT_EQ(sphere.TriangleCount(), full);  // the shared mesh itself is never edited
  // Farther means no finer.
  EXPECT_LE(primitives::LevelOfDetail(&sphere, 0.01f)->TriangleCount(),
            primitives::LevelOfDetail(&sphere, 0.05f)->TriangleCount());
}

TEST_F(OffscreenRender, MeshEditsAreUploadedWhenTheVersionChanges) {
  auto mesh = std::make_shared<MeshData>();
  primitives::Quad(*mesh, 2.0f);
  GameObject* go = scene.CreateObject("Panel");
  auto* r = go->AddComponent<MeshRenderer>();
  // The renderer component and the test hold the same MeshData, so the later edit of the positions
  // needs no new assignment.
  r->mesh = mesh;
  r->SetSharedMaterial(test::MakeMaterial(ShaderKind::Unlit, {1, 1, 1, 1}));
  test::Frame before = Draw();
  EXPECT_TRUE(Near(PixelOf(before, {0, 0, 0}), {1, 1, 1}));
  // Move the quad aside: the old place shows sky again only if the new vertices were uploaded.
  for (Vector3& p : mesh->positions) p.x += 3;
  // Changing the positions alone does not announce the edit; the higher version tells the renderer
  // to upload the vertices again.
  ++mesh->version;
  test::Frame after = Draw();
  // Either condition will do, as the exact sky colour here is not the point: the white quad has
  // red 255 and would fail both.
  EXPECT_TRUE(Near(PixelOf(after, {0, 0, 0}), kSkyTop, 30) || PixelOf(after, {0, 0, 0}).r < 200);
  EXPECT_TRUE(Near(PixelOf(after, {3, 0, 0}), {1, 1, 1}));
}

TEST_F(OffscreenRender, OverlayTexturesUploadAndClipRects) {
  auto* overlay = scene.AddSubsystem<Overlay2D>();
  auto* quad = scene.AddSubsystem<QuadWriter>();
  Texture2D tex(2, 2);
  tex.smooth = false;
  tex.SetPixel(0, 0, {1, 0, 0, 1});  // top left
  tex.SetPixel(1, 0, {0, 1, 0, 1});
  tex.SetPixel(0, 1, {0, 0, 1, 1});  // bottom left
  tex.SetPixel(1, 1, {1, 1, 1, 1});
  quad->min = {0, 0};
  quad->max = {40, 40};
  quad->texture = &tex;
  test::Frame f = Draw();
  EXPECT_TRUE(Near(f.At(5, 35), {1, 0, 0}));
  EXPECT_TRUE(Near(f.At(35, 35), {0, 1, 0}));
  EXPECT_TRUE(Near(f.At(5, 5), {0, 0, 1}));
  // A changed texture is uploaded again, into the storage it has while its size stays (a glyph
  // atlas gaining glyphs); a new size makes new storage.
  const int64_t storages = window->LastFrameStats().textureStorages;
  const Color colors[] = {{1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
  for (const Color& c : colors) {
    tex.SetPixel(0, 0, c);
    ++tex.version;
    f = Draw();
    EXPECT_TRUE(Near(f.At(5, 35), {c.r, c.g, c.b}));
  }
  EXPECT_EQ(window->LastFrameStats().textureStorages, storages);
  tex.Resize(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) tex.SetPixel(x, y, {0, 1, 0, 1});
  }
  f = Draw();
  EXPECT_TRUE(Near(f.At(5, 35), {0, 1, 0}));
  EXPECT_EQ(window->LastFrameStats().textureStorages, storages + 1);
  tex.Resize(2, 2);
  tex.SetPixel(0, 0, {1, 1, 0, 1});
  tex.SetPixel(1, 0, {0, 1, 0, 1});
  tex.SetPixel(0, 1, {0, 0, 1, 1});
  tex.SetPixel(1, 1, {1, 1, 1, 1});
  f = Draw();
  EXPECT_TRUE(Near(f.At(5, 35), {1, 1, 0}));
  // Clipped to its left half, the right half shows the sky again.
  quad->clip = true;
  quad->clipRect = {0, 0, 20, 40};
  f = Draw();
  EXPECT_TRUE(Near(f.At(5, 35), {1, 1, 0}));
  EXPECT_FALSE(Near(f.At(35, 35), {0, 1, 0}, 30));
  EXPECT_TRUE(overlay->commands.empty());  // cleared at the end of every frame
}

// What a stage made goes from the driver with it: the renderer's GL meshes and textures, and
// the storage it counts for them, return to what they were once the meshes and textures are
// destroyed (collected every 120 frames), and storage made again for an edit replaces the old.
TEST_F(OffscreenRender, GpuObjectsOfDestroyedMeshesAndTexturesAreFreed) {
  scene.AddSubsystem<Overlay2D>();
  auto* quad = scene.AddSubsystem<QuadWriter>();
  Draw();
  const RenderStats before = window->LastFrameStats();

  // A "stage": two meshes of its own (one of them skinned-sized: bones ride in a third buffer)
  // and a sprite and a coverage texture drawn in the overlay.
  std::vector<GameObject*> made;
  for (int i = 0; i < 2; ++i) {
    auto mesh = std::make_shared<MeshData>();
    primitives::Quad(*mesh, 1.0f + static_cast<float>(i));
    if (i == 1) {
      mesh->boneIndices.assign(mesh->positions.size(), glm::u8vec4(0));
      mesh->boneWeights.assign(mesh->positions.size(), Vector4(1, 0, 0, 0));
    }
    GameObject* go = scene.CreateObject("Panel");
    go->transform()->SetPosition({static_cast<float>(i) * 2.0f - 1.0f, 0, 0});
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->SetSharedMaterial(test::MakeMaterial(ShaderKind::Unlit, {1, 1, 1, 1}));
    made.push_back(go);
  }
  auto sprite = std::make_unique<Texture2D>(8, 4);
  auto coverage = std::make_unique<Texture2D>(16, 16, PixelFormat::Alpha8);
  quad->min = {0, 0};
  quad->max = {20, 20};
  quad->texture = sprite.get();
  Draw();
  quad->texture = coverage.get();
  Draw();
  const RenderStats during = window->LastFrameStats();
  EXPECT_EQ(during.gpuMeshes, before.gpuMeshes + 2);
  EXPECT_EQ(during.gpuTextures, before.gpuTextures + 2);
  EXPECT_EQ(during.gpuTextureBytes, before.gpuTextureBytes + 8 * 4 * 4 + 16 * 16);
  EXPECT_GT(during.gpuMeshBytes, before.gpuMeshBytes);

  // A mesh edited to another size replaces its storage rather than adding to it: edited back,
  // the figure is what it was.
  auto& edited = made[0]->GetComponent<MeshRenderer>()->mesh;
  primitives::Box(*edited);
  ++edited->version;
  Draw();
  EXPECT_EQ(window->LastFrameStats().gpuMeshes, during.gpuMeshes);
  EXPECT_GT(window->LastFrameStats().gpuMeshBytes, during.gpuMeshBytes);
  primitives::Quad(*edited, 1.0f);
  ++edited->version;
  Draw();
  EXPECT_EQ(window->LastFrameStats().gpuMeshBytes, during.gpuMeshBytes);

  for (GameObject* go : made) scene.DestroyImmediate(go);
  quad->texture = nullptr;
  sprite.reset();
  coverage.reset();
  for (int i = 0; i < 121; ++i) scene.Tick(1.0f / 60.0f);
  const RenderStats after = window->LastFrameStats();
  EXPECT_EQ(after.gpuMeshes, before.gpuMeshes);
  EXPECT_EQ(after.gpuTextures, before.gpuTextures);
  EXPECT_EQ(after.gpuMeshBytes, before.gpuMeshBytes);
  EXPECT_EQ(after.gpuTextureBytes, before.gpuTextureBytes);
}

// A texture that is not drawn for a while leaves the driver, and is uploaded again, with its
// pixels, when it is shown again.
TEST_F(OffscreenRender, TexturesNotDrawnForAWhileLeaveTheDriverAndComeBack) {
  scene.AddSubsystem<Overlay2D>();
  auto* quad = scene.AddSubsystem<QuadWriter>();
  Texture2D tex(2, 2);
  FillMagenta(tex);
  quad->min = {0, 0};
  quad->max = {40, 40};
  quad->texture = &tex;
  Draw();
  const RenderStats shown = window->LastFrameStats();
  quad->texture = nullptr;  // still alive, no longer drawn
  for (int i = 0; i < 60 * 12; ++i) scene.Tick(1.0f / 60.0f);
  EXPECT_EQ(window->LastFrameStats().gpuTextures, shown.gpuTextures - 1);
  EXPECT_EQ(window->LastFrameStats().gpuTextureBytes, shown.gpuTextureBytes - 2 * 2 * 4);
  quad->texture = &tex;
  test::Frame f = Draw();
  EXPECT_TRUE(Near(f.At(20, 20), {1, 0, 1}));
  EXPECT_EQ(window->LastFrameStats().gpuTextures, shown.gpuTextures);
}

// Pixels that can be made again (a sprite's, from its file) leave the CPU once uploaded; a read
// or a second upload after the driver let the texture go makes them again, and pixels written
// since they were made stay, being the only copy.
TEST_F(OffscreenRender, PixelsThatCanBeMadeAgainLeaveTheCpuOnceUploaded) {
  scene.AddSubsystem<Overlay2D>();
  auto* quad = scene.AddSubsystem<QuadWriter>();
  Texture2D tex(2, 2);
  FillMagenta(tex);
  int made = 0;
  tex.KeepRemake([&made](std::vector<uint8_t>& pixels) {
    ++made;
    pixels.clear();
    for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {255, 0, 255, 255});
    return true;
  });
  quad->min = {0, 0};
  quad->max = {40, 40};
  quad->texture = &tex;
  EXPECT_TRUE(Near(Draw().At(20, 20), {1, 0, 1}));
  EXPECT_TRUE(tex.rgba.empty());
  EXPECT_EQ(tex.GetPixel(1, 1), Color(1, 0, 1, 1));
  EXPECT_EQ(made, 1);
  const int64_t uploads = window->LastFrameStats().textureStorages;
  for (int round = 0; round < 2; ++round) {
    quad->texture = nullptr;  // idle: it leaves the driver
    for (int i = 0; i < 60 * 12; ++i) scene.Tick(1.0f / 60.0f);
    quad->texture = &tex;
    EXPECT_TRUE(Near(Draw().At(20, 20), {1, 0, 1})) << round;
    EXPECT_TRUE(tex.rgba.empty()) << round;
  }
  EXPECT_EQ(made, 2) << "the first upload again took the pixels the read had made";
  EXPECT_EQ(window->LastFrameStats().textureStorages, uploads + 2);

  ASSERT_TRUE(tex.RestorePixels());
  for (int i = 0; i < 4; ++i) tex.rgba[static_cast<size_t>(i) * 4] = 0;  // blue now
  ++tex.version;
  EXPECT_TRUE(Near(Draw().At(20, 20), {0, 0, 1}));
  EXPECT_EQ(tex.rgba.size(), 16u);
  EXPECT_FALSE(tex.ReleasePixels());
}

// A coverage texture (the glyph atlas) draws as white at its alpha, tinted by the vertex colour,
// at a quarter of the storage of the same image in RGBA.
TEST_F(OffscreenRender, CoverageTexturesDrawWhiteAtTheirAlpha) {
  scene.AddSubsystem<Overlay2D>();
  auto* quad = scene.AddSubsystem<QuadWriter>();
  Texture2D coverage(2, 1, PixelFormat::Alpha8);
  coverage.smooth = false;
  coverage.SetPixel(0, 0, {0, 0, 0, 1});  // only alpha is kept: reads back white
  coverage.SetPixel(1, 0, {1, 1, 1, 0.5f});
  EXPECT_EQ(coverage.rgba.size(), 2u);
  EXPECT_EQ(coverage.GetPixel(0, 0), Color(1, 1, 1, 1));
  EXPECT_NEAR(coverage.GetPixel(1, 0).a, 0.5f, 0.01f);
  quad->min = {0, 0};
  quad->max = {40, 20};
  quad->texture = &coverage;
  quad->color = {1, 0.5f, 0, 1};
  const test::Frame sky = [&] {
    quad->color.a = 0;
    return Draw();
  }();
  quad->color.a = 1;
  test::Frame f = Draw();
  EXPECT_TRUE(Near(f.At(10, 10), {1, 0.5f, 0}));
  const test::Pixel under = sky.At(30, 10), half = f.At(30, 10);
  EXPECT_NEAR(half.r, (under.r + 255) / 2, 8);
  EXPECT_NEAR(half.g, (under.g + 128) / 2, 8);
  EXPECT_NEAR(half.b, under.b / 2, 8);
  // Pixels of the same size go into the storage it has; a change of format makes new storage.
  const int64_t storages = window->LastFrameStats().textureStorages;
  coverage.SetPixel(1, 0, {1, 1, 1, 1});
  ++coverage.version;
  f = Draw();
  EXPECT_TRUE(Near(f.At(30, 10), {1, 0.5f, 0}));
  EXPECT_EQ(window->LastFrameStats().textureStorages, storages);
  coverage.format = PixelFormat::Rgba8;
  coverage.Resize(2, 1);
  coverage.SetPixel(0, 0, {0, 0, 1, 1});
  coverage.SetPixel(1, 0, {0, 0, 1, 1});
  quad->color = Color::White();
  f = Draw();
  EXPECT_TRUE(Near(f.At(10, 10), {0, 0, 1}));
  EXPECT_EQ(window->LastFrameStats().textureStorages, storages + 1);
}

TEST_F(OffscreenRender, ParticlesAndTrailsDraw) {
  GameObject* fx = scene.CreateObject("Sparks");
  auto* ps = fx->AddComponent<ParticleSystem>();
  // With no speed and a point shape the particle stays at the origin, and its 10 second life
  // outlasts both frames. The emission rate is 0, so Emit supplies the only one.
  ps->main.startSpeed = {0, 0};
  ps->main.startSize = {3, 3};
  ps->main.startLifetime = {10, 10};
  ps->emission.rateOverTime = 0;
  ps->shape.shape = ParticleShape::Point;
  ps->material = test::MakeMaterial(ShaderKind::Unlit, {1, 0.5f, 0, 1});
  ps->Emit(1);
  GameObject* mover = scene.CreateObject("Mover");
  auto* trail = mover->AddComponent<TrailRenderer>();
  trail->style.startWidth = trail->style.endWidth = 0.6f;
  trail->SetSharedMaterial(test::MakeMaterial(ShaderKind::Unlit, {0, 1, 0, 1}));
  // Set before the first Draw so that the trail starts here. The move before the second Draw then
  // stretches it over 6 units, and the check samples its middle.
  mover->transform()->SetPosition({-3, -3, 0});
  Draw();
  mover->transform()->SetPosition({3, -3, 0});
  test::Frame f = Draw();
  EXPECT_TRUE(Near(PixelOf(f, {0, 0, 0}), {1, 0.5f, 0}));
  EXPECT_TRUE(Near(PixelOf(f, {0, -3, 0}), {0, 1, 0}));
}

TEST_F(OffscreenRender, ScreenshotIsAPng) {
  Draw();
  // The process id keeps test processes that run at the same time from writing the same file.
  auto path = std::filesystem::temp_directory_path() /
              ("scrapline_shot_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(window->SavePng(path.string()));
  std::ifstream in(path, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  // A PNG file starts with a non-text byte followed by the letters PNG, so the comparison begins
  // at the second byte.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  in.close();
  std::filesystem::remove(path);
  LogCapture capture;
  EXPECT_FALSE(window->SavePng("/nonexistent-dir/x.png"));
}

TEST_F(OffscreenRender, IconFromTemplateWithoutRunningItsBehaviour) {
  // Both templates are passed in as JSON, so the temporary folder only serves as a root and no
  // content file is needed in it.
  ContentLibrary library(std::filesystem::temp_directory_path());
  const Template& t = library.AddTemplate("templates/icon_box.json", nlohmann::json::parse(R"({
    "name": "Part",
    "components": [{"type": "MeshRenderer", "mesh": "Box",
                    "material": {"shader": "Lit", "color": [0.2, 0.9, 0.2]}}]
  })"));
  int before = scene.ObjectCount();
  Texture2D icon;
  ASSERT_TRUE(window->RenderIcon(t, 32, icon));
  // Whatever RenderIcon creates to draw the template must be gone again when it returns.
  EXPECT_EQ(scene.ObjectCount(), before);
  ASSERT_EQ(icon.width, 32);
  Color centre = icon.GetPixel(16, 16);
  EXPECT_GT(centre.a, 0.99f);
  EXPECT_GT(centre.g, centre.r);
  // The corner is outside the box and must be transparent, so the icon can be laid over any
  // background.
  EXPECT_LT(icon.GetPixel(0, 0).a, 0.01f);

  const Template& empty = library.AddTemplate("templates/icon_empty.json",
                                              nlohmann::json::parse(R"({"name": "Nothing"})"));
  // A template with nothing to draw is reported as a failure.
  EXPECT_FALSE(window->RenderIcon(empty, 32, icon));
  // Game code reaches the same renderer through the scene.
  Texture2D small;
  EXPECT_TRUE(RenderItemIcon(t, 16, small));
  EXPECT_EQ(small.width, 16);
  window.reset();
  // With the window gone there is no renderer to ask, and the call has to return false.
  EXPECT_FALSE(RenderItemIcon(t, 16, small));
}

TEST_F(OffscreenRender, EventsReachTheSceneInput) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_y;
  SDL_PushEvent(&e);
  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  m.button.button = SDL_BUTTON_LEFT;
  m.button.x = 10;
  m.button.y = 20;
  SDL_PushEvent(&m);
  SDL_Event hover{};
  hover.type = SDL_MOUSEMOTION;
  hover.motion.x = 50;
  hover.motion.y = 50;
  SDL_PushEvent(&hover);  // not held: no pointer event
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 77;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.25f;
  SDL_PushEvent(&f);
  EXPECT_TRUE(window->PumpEvents());
  scene.Tick(1.0f / 60.0f);
  EXPECT_TRUE(Input::GetKeyDown(Key::Y));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  const std::vector<PointerEvent>& events = scene.GetInput().PointerEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].pointerId, -1);
  EXPECT_EQ(events[0].phase, PointerPhase::Down);
  EXPECT_EQ(events[0].position, Vector2(10, kShotHeight - 20));
  EXPECT_EQ(events[1].pointerId, 0);  // the first finger is pointer 0
  EXPECT_EQ(events[1].position, Vector2(kShotWidth * 0.5f, kShotHeight * 0.75f));
  EXPECT_EQ(Screen::Width(), kShotWidth);
  EXPECT_EQ(Screen::Height(), kShotHeight);
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  EXPECT_FALSE(window->PumpEvents());
}

TEST_F(OffscreenRender, MaterialPropertiesFadeCutAndGlow) {
  RenderSettings::SetSkybox(nullptr);
  // A black background means that brightness in a sample comes from the flag or the shield.
  camera->backgroundColor = {0, 0, 0, 1};
  auto flag = test::MakeMaterial(ShaderKind::Transparent, {1, 1, 1, 1});
  auto shield = test::MakeMaterial(ShaderKind::ForceField, {0, 1, 1, 1});
  shield->SetFloat("_Fresnel_Power", 2);
  shield->SetFloat("_EdgeSpread", 0);
  test::AddMesh(scene, "Flag", "Box", flag, {-2, 2, 0}, 2.0f);
  test::AddMesh(scene, "Shield", "Sphere", shield, {0, -2, 0}, 4.0f);
  struct Case {
    float transparency, cutout;
    bool flagShows, rimShows;
  };
  // The first case is the baseline; each of the others turns one property up to 1, which must hide
  // its own object and leave the other visible.
  for (Case c : {Case{0, 0, true, true}, Case{1, 0, false, true}, Case{0, 1, true, false}}) {
    // Material values take effect in the next frame without a version to raise, unlike mesh and
    // texture edits.
    flag->SetFloat("_Transparency", c.transparency);
    shield->SetFloat("_CutoutFactor", c.cutout);
    test::Frame f = Draw();
    test::Pixel flagPixel = PixelOf(f, {-2, 2, -1});
    EXPECT_EQ(flagPixel.r > 100, c.flagShows) << "transparency " << c.transparency;
    // Facing the camera the rim term is 0; near the silhouette it glows.
    test::Pixel centre = PixelOf(f, {0, -2, -2});
    // The sphere has radius 2, so x 1.85 is just inside its outline, where the surface is seen
    // almost edge on.
    test::Pixel rim = PixelOf(f, {1.85f, -2, 0});
    EXPECT_LT(centre.g, 40);
    EXPECT_EQ(rim.g > 60, c.rimShows) << "cutout " << c.cutout << " rim g " << rim.g;
  }
}

TEST_F(OffscreenRender, TwoColourSkyAndExponentialFog) {
  auto space = std::make_shared<Material>(ShaderKind::SkyGradient);
  space->SetColor("_Color1", {1, 0, 0, 1});  // bottom
  space->SetColor("_Color2", {0, 0, 1, 1});  // top
  RenderSettings::SetSkybox(space);
  RenderSettings::SetFogMode(FogMode::Exponential);
  RenderSettings::SetFogDensity(0.1f);
  test::AddMesh(scene, "Near", "Quad", test::MakeMaterial(ShaderKind::Unlit, {1, 1, 1, 1}),
                {0, 0, 0}, 2.0f);
  test::Frame f = Draw();
  test::Pixel top = f.At(kShotWidth / 2, kShotHeight - 1), bottom = f.At(kShotWidth / 2, 0);
  EXPECT_GT(top.b, top.r);
  EXPECT_GT(bottom.r, bottom.b);
  // At distance 10 with density 0.1 the fog weight is 1 − e^−1.
  float keep = std::exp(-1.0f);
  Color expected = Lerp(kFog, Color::White(), keep);
  EXPECT_TRUE(Near(PixelOf(f, {0, 0, 0}), expected, 8));
}

TEST_F(OffscreenRender, FramesFollowTheWindowSize) {
  // The SDL window is reached through the GL context that is current on this thread.
  SDL_Window* sdl = SDL_GL_GetCurrentWindow();
  ASSERT_TRUE(sdl);
  SDL_SetWindowSize(sdl, 120, 80);
  // The new size arrives as an event, so it has to be pumped before Width and Screen are read.
  window->PumpEvents();
  if (window->Width() != 120) GTEST_SKIP() << "this video driver does not resize its surface";
  EXPECT_EQ(Screen::Width(), 120);
  EXPECT_EQ(Screen::Height(), 80);
  test::Frame f = Draw();
  EXPECT_EQ(f.width, 120);
  EXPECT_EQ(f.height, 80);
  // The camera follows the new size: 120 / 80 = 1.5, where the fixture started at 96 / 144.
  EXPECT_NEAR(camera->Aspect(), 1.5f, 1e-6);
}

TEST(OffscreenWindowLifetime, WindowMayOutliveTheSceneAndTheReverse) {
#if defined(__SANITIZE_ADDRESS__)
  // Tearing down and recreating the GL context leaves the driver's thread-local blocks in a
  // state the leak checker's thread tracer crashes on at exit. This test is about lifetime
  // order, so the process's one leak check runs now, before any GL is touched.
  __lsan_do_leak_check();
#endif
  // Declared outside the block so that it outlives the first scene.
  std::unique_ptr<GameWindow> window;
  {
    Scene scene;
    window = test::OpenTestWindow(scene, 64, 96);
    if (!window) GTEST_SKIP() << "no GL context can be created here";
    scene.Tick(1.0f / 60.0f);
  }
  // The scene is destroyed by now, so pumping and presenting must work without one.
  EXPECT_TRUE(window->PumpEvents());
  window->Present();
  window.reset();
  // The second half reverses the order: this scene outlives its window and is ticked once more
  // afterwards.
  Scene scene;
  window = test::OpenTestWindow(scene, 64, 96);
  ASSERT_TRUE(window);
  window.reset();
  scene.Tick(1.0f / 60.0f);  // the renderer subsystem stays but draws nothing
}

}  // namespace
}  // namespace scrap
