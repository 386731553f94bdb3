// Line points and trail history, headless.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Render.h"
#include "TestSteps.h"

namespace scrap {
namespace {


TEST(LineRenderer, PointsInWorldOrLocalSpace) {
  Scene scene;
  GameObject* go = scene.CreateObject("Aim");
  go->transform()->SetPosition({0, 0, 10});
  auto* line = go->AddComponent<LineRenderer>();
  line->SetPositionCount(3);
  EXPECT_EQ(line->GetPosition(2), Vector3(0));
  line->SetPosition(1, {1, 2, 3});
  line->SetPosition(7, {9, 9, 9});  // out of range: ignored
  EXPECT_EQ(line->GetPosition(1), Vector3(1, 2, 3));
  EXPECT_EQ(line->GetPosition(-1), Vector3(0));
  std::vector<Vector3> world;
  line->WorldPositions(world);
  EXPECT_EQ(world[1], Vector3(1, 2, 3));
  line->useWorldSpace = false;
  world.clear();
  line->WorldPositions(world);
  EXPECT_EQ(world[1], Vector3(1, 2, 13));
  line->SetPositionCount(0);  // a weapon hides its aiming arc this way
  Vector3 min, max;
  EXPECT_FALSE(line->WorldBounds(min, max));
}

TEST(TrailRenderer, RecordsMovementExpiresAndClears) {
  Scene scene;
  GameObject* go = scene.CreateObject("Missile");
  auto* trail = go->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.5f;
  for (int i = 0; i < 10; ++i) {
    go->transform()->SetPosition({0, 0, 0.1f * static_cast<float>(i)});
    scene.Tick(kFrame);
  }
  // 0.9 units travelled in steps of 0.1: points at 0 and 0.5, plus the head.
  EXPECT_EQ(trail->PositionCount(), 3);
  EXPECT_EQ(trail->GetPosition(0), Vector3(0));
  EXPECT_NEAR(trail->GetPosition(2).z, 0.9f, 1e-5);
  EXPECT_GT(trail->GetAge(0), trail->GetAge(1));
  // Standing still, every recorded point ages out after time seconds.
  for (int i = 0; i < 40; ++i) scene.Tick(kFrame);
  // Only a fresh sample at the object itself and the head remain: a zero-length ribbon.
  EXPECT_EQ(trail->PositionCount(), 2);
  EXPECT_LE(trail->GetAge(0), 0.5f + 1e-4f);
  trail->Clear();
  EXPECT_EQ(trail->PositionCount(), 1);
  // A pooled trail comes back without its old path.
  go->transform()->SetPosition({0, 0, 5});
  scene.Tick(kFrame);
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(trail->PositionCount(), 1);
  // Not emitting: nothing is recorded.
  trail->emitting = false;
  go->transform()->SetPosition({0, 0, 50});
  scene.Tick(kFrame);
  EXPECT_EQ(trail->PositionCount(), 1);
}

TEST(RenderSettings, HeadlessStateWithoutAnyRenderer) {
  Scene scene;
  RenderSettings::SetFogColor({0.1f, 0.2f, 0.3f, 1});
  auto sky = std::make_shared<Material>(ShaderKind::Sky);
  RenderSettings::SetSkybox(sky);
  EXPECT_EQ(RenderSettings::FogColor(), Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(RenderSettings::Skybox(), sky);
  scene.Tick(kFrame);
  {
    Scene other;  // each scene has its own settings
    EXPECT_NE(RenderSettings::Skybox(), sky);
  }
  EXPECT_EQ(RenderSettings::Skybox(), sky);
}

}  // namespace
}  // namespace scrap
