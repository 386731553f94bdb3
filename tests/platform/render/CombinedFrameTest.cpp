// One offscreen frame with every kind of thing the game draws at once: sky, fogged ground, lit
// and transparent boxes, particles and the UI overlay (images, text, the cooldown and shine
// effects), checked pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/UI.h"
#include "platform/render/RenderTestUtil.h"

namespace scrap {
namespace {

using test::Near;

constexpr int kWidth = 180;  // the 1080 x 1920 reference at one sixth
constexpr int kHeight = 320;

// Largest channel difference, 0..255.
int Diff(const test::Pixel& a, const test::Pixel& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}
int Diff(const test::Pixel& a, const Color& c) {
  return Diff(a, test::Pixel{static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                             static_cast<int>(c.b * 255 + 0.5f), 255});
}

class CombinedFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    CanvasSystem::Install(scene);
    window = test::OpenTestWindow(scene, kWidth, kHeight);
    if (!window) GTEST_SKIP() << "no GL context can be created here";
    Screen::SetSize(kWidth, kHeight);
  }
  void TearDown() override { Screen::SetSize(1080, 1920); }

  // A UI rectangle anchored at a corner of the canvas, in reference units.
  GameObject* UiRectAt(GameObject* canvas, const char* name, Vector2 corner, Vector2 size,
                       Vector2 offset) {
    GameObject* go = scene.CreateObject(name, canvas->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(corner, corner);
    rt->SetPivot(corner);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(offset);
    return go;
  }

  Scene scene;
  std::unique_ptr<GameWindow> window;
};

TEST_F(CombinedFrame, SkyFogMeshesParticlesAndUiInOneFrame) {
  const Color skyTop(0.1f, 0.3f, 0.9f, 1), skyHorizon(0.7f, 0.85f, 1.0f, 1);
  const Color fog(0.9f, 0.6f, 0.7f, 1);
  GameObject* cam = scene.CreateObject("Camera");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition({0, 2, -10});
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = 60;
  camera->farClipPlane = 500;
  GameObject* sun = scene.CreateObject("Sun");
  // Low light from behind the camera: faces towards the camera are lit, the ground grazed.
  Vector3 lightDir = math::SafeNormalize(Vector3(0, -0.3f, 1));
  sun->transform()->SetRotation(math::LookRotation(lightDir));
  auto* light = sun->AddComponent<Light>();
  light->color = Color::White();
  light->intensity = 1;
  RenderSettings::SetAmbientLight({0.2f, 0.2f, 0.2f, 1});
  RenderSettings::SetFog(true);
  RenderSettings::SetFogMode(FogMode::Linear);
  RenderSettings::SetFogDistances(12, 80);
  RenderSettings::SetFogColor(fog);
  auto sky = std::make_shared<Material>(ShaderKind::Sky);
  sky->SetColor("_SkyColor1", skyTop);
  sky->SetColor("_SkyColor2", skyHorizon);
  sky->SetColor("_SkyColor3", fog);
  RenderSettings::SetSkybox(sky);

  const Color grey(0.6f, 0.6f, 0.6f, 1);
  test::AddMesh(scene, "Ground", "Plane", test::MakeMaterial(ShaderKind::Lit, grey), {0, 0, 140},
                30.0f);
  test::AddMesh(scene, "Box", "Box", test::MakeMaterial(ShaderKind::Lit, grey), {-2, 1, 0}, 1.5f);
  test::AddMesh(scene, "Wall", "Box", test::MakeMaterial(ShaderKind::Unlit, {0, 0, 1, 1}),
                {2.2f, 1.2f, 4}, 2.4f);
  auto glass = test::MakeMaterial(ShaderKind::Transparent, {0, 1, 0, 1});
  glass->SetFloat("_Transparency", 0.5f);
  test::AddMesh(scene, "Glass", "Box", glass, {2, 1, 0}, 1.0f);

  GameObject* sparks = scene.CreateObject("Sparks");
  sparks->transform()->SetPosition({0, 4.5f, 0});
  auto* ps = sparks->AddComponent<ParticleSystem>();
  ps->main.startSpeed = {0, 0};
  ps->main.startSize = {0.5f, 0.5f};
  ps->main.startLifetime = {10, 10};
  ps->main.startColor = Color(1, 0.5f, 0, 1);
  ps->emission.rateOverTime = 0;
  ps->shape.shape = ParticleShape::Sphere;
  ps->shape.radius = 1.0f;
  ps->material = test::MakeMaterial(ShaderKind::Particle, Color::White());
  ps->Emit(60);

  GameObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  // Top right: a plain magenta square; below it the same colour greyed by a full cooldown; at
  // the bottom left a dark square with a shine band in its middle.
  const Color magenta(1, 0, 1, 1);
  auto* plain = UiRectAt(canvas, "Plain", {1, 1}, {240, 240}, {-30, -30})->AddComponent<Image>();
  plain->color = magenta;
  GameObject* cooling = UiRectAt(canvas, "Cooling", {1, 1}, {240, 240}, {-30, -300});
  cooling->AddComponent<Image>()->color = magenta;
  auto* effect = cooling->AddComponent<UIEffect>();
  effect->effectFactor = 1.0f;
  GameObject* shining = UiRectAt(canvas, "Shining", {0, 0}, {300, 240}, {30, 30});
  const Color dark(0.1f, 0.1f, 0.3f, 1);
  shining->AddComponent<Image>()->color = dark;
  auto* shiny = shining->AddComponent<UIShiny>();
  shiny->duration = 2.0f / 60.0f;  // half way after the first frame
  shiny->loopDelay = 10.0f;
  shiny->width = 0.3f;
  shiny->softness = 0.5f;
  shiny->brightness = 0.8f;
  auto* label = UiRectAt(canvas, "Title", {0, 1}, {600, 200}, {30, -30})->AddComponent<TextLabel>();
  label->SetText("SCRAP");
  label->fontSize = 150;
  label->fontStyle = FontStyle::Bold;
  label->color = Color(1, 1, 0, 1);

  scene.Tick(1.0f / 60.0f);
  test::Frame f = test::ReadFrame(*window);
  ASSERT_EQ(f.width, kWidth);
  ASSERT_EQ(f.height, kHeight);
  // To look at the frame: SCRAPLINE_TEST_SHOTS=/some/dir.
  if (const char* dir = std::getenv("SCRAPLINE_TEST_SHOTS"))
    window->SavePng(std::string(dir) + "/combined_frame.png");
  auto at = [&](const Vector3& world, Vector2 offset = Vector2(0)) {
    Vector3 s = camera->WorldToScreenPoint(world);
    return f.At(static_cast<int>(s.x + offset.x), static_cast<int>(s.y + offset.y));
  };
  int horizon = kHeight / 2;

  // Sky: blue at the top (between the label and the images), its horizon colour lower down.
  test::Pixel top = f.At(120, kHeight - 2), low = f.At(kWidth / 2, horizon + 4);
  EXPECT_GT(top.b, top.r + 100);
  EXPECT_LT(Diff(low, skyHorizon), 40);
  EXPECT_LT(top.r + 40, low.r);
  // Ground: near the camera its own lit grey, towards the horizon almost the fog colour.
  float groundLit = 0.6f * (0.2f + std::max(0.0f, -lightDir.y));
  test::Pixel nearGround = f.At(kWidth / 2, 2);
  test::Pixel farGround = f.At(kWidth / 2, horizon - 3);
  EXPECT_TRUE(Near(nearGround, {groundLit, groundLit, groundLit}, 10));
  EXPECT_LT(Diff(farGround, fog), 40);
  EXPECT_GT(Diff(nearGround, fog), 80);
  // The lit box face towards the light and camera is brighter than the grazed ground.
  test::Pixel boxFace = at({-2, 1, -0.75f});
  float faceLit = std::min(1.0f, 0.6f * (0.2f + lightDir.z));  // normal -z against the light
  EXPECT_TRUE(Near(boxFace, {faceLit, faceLit, faceLit}, 10));
  EXPECT_GT(boxFace.r, nearGround.r + 60);
  // Glass: half green over the blue wall; beside it the wall shows unmixed.
  test::Pixel glassPixel = at({2, 1, -0.5f});
  EXPECT_GT(glassPixel.g, 90);
  EXPECT_GT(glassPixel.b, 90);
  EXPECT_LT(glassPixel.b, 200);
  EXPECT_TRUE(Near(at({1.2f, 2.2f, 2.8f}), {0, 0, 1}));

  // UI: the plain image is its colour, the cooling one its greyed, darkened colour.
  auto uiPixel = [&](GameObject* go) {
    Vector2 c = go->GetComponent<RectTransform>()->ScreenCenter();
    return f.At(static_cast<int>(c.x), static_cast<int>(c.y));
  };
  EXPECT_TRUE(Near(uiPixel(plain->gameObject()), magenta));
  EXPECT_TRUE(Near(uiPixel(cooling), effect->Apply(magenta)));
  // The shine band's core is near white over the dark image; its edges are the image colour.
  test::Pixel bandCore = uiPixel(shining);
  Color expectedCore(dark.r * 0.2f + 0.8f, dark.g * 0.2f + 0.8f, dark.b * 0.2f + 0.8f, 1);
  EXPECT_TRUE(Near(bandCore, expectedCore, 10));
  Vector2 shineLeft = shining->GetComponent<RectTransform>()->ScreenCenter() - Vector2(20, 0);
  EXPECT_TRUE(Near(f.At(static_cast<int>(shineLeft.x), static_cast<int>(shineLeft.y)), dark));
  // Text: yellow glyph pixels inside the label's rectangle over the sky.
  UiRect labelRect = label->gameObject()->GetComponent<RectTransform>()->GetRect();
  Vector2 labelMin =
      label->gameObject()->GetComponent<RectTransform>()->ScreenCenter() - labelRect.size / 12.0f;
  int glyphPixels = 0;
  for (int y = 0; y < static_cast<int>(labelRect.size.y / 6); ++y) {
    for (int x = 0; x < static_cast<int>(labelRect.size.x / 6); ++x) {
      test::Pixel p = f.At(static_cast<int>(labelMin.x) + x, static_cast<int>(labelMin.y) + y);
      if (p.r > 200 && p.g > 200 && p.b < 100) ++glyphPixels;
    }
  }
  EXPECT_GT(glyphPixels, 40);

  // Particles: clearing them changes the pixels around the emitter, and only there.
  std::vector<test::Pixel> before;
  Vector3 e = camera->WorldToScreenPoint({0, 4.5f, 0});
  for (int y = -15; y <= 15; ++y)
    for (int x = -15; x <= 15; ++x) before.push_back(f.At(int(e.x) + x, int(e.y) + y));
  test::Pixel farSky = f.At(kWidth / 2 + 40, horizon + 60);
  ps->Clear();
  scene.Tick(1.0f / 60.0f);
  test::Frame g = test::ReadFrame(*window);
  int changed = 0, orange = 0;
  size_t i = 0;
  for (int y = -15; y <= 15; ++y) {
    for (int x = -15; x <= 15; ++x, ++i) {
      test::Pixel now = g.At(int(e.x) + x, int(e.y) + y);
      if (Diff(now, before[i]) > 30) ++changed;
      if (before[i].r > before[i].b + 40) ++orange;
    }
  }
  EXPECT_GT(changed, 30);
  EXPECT_GT(orange, 30);
  EXPECT_LT(Diff(g.At(kWidth / 2 + 40, horizon + 60), farSky), 3);
}

}  // namespace
}  // namespace scrap
