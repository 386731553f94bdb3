// The development aids: the ballistics launcher on key T and the launch control.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "../car/CarFixture.h"
#include "game/combat/BalisticsTest.h"
#include "game/combat/TestGO.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

using namespace scrap;

namespace {

// Key T launches one projectile that comes down on the target after the set time; without the
// key nothing is launched.
TEST(BalisticsTestTest, KeyTLaunchesAProjectileThatReachesTheTargetOnTime) {
  Scene scene;
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  Physics::SetGravity({0, -9.81f, 0});
  nlohmann::json shot = {
      {"name", "Shot"},
      {"components",
       {{{"type", "Rigidbody"}, {"mass", 1}}, {{"type", "SphereCollider"}, {"radius", 0.1}}}}};
  const Template& t = library.AddTemplate("templates/test_shot.json", shot);
  GameObject* launcher = scene.CreateObject("Launcher");
  launcher->transform()->SetPosition({0, 1, 0});
  auto* test = launcher->AddComponent<BalisticsTest>();
  test->projectile.target = &t;
  test->target = scene.CreateObject("Target")->transform();
  test->target->SetPosition({6, 4, 20});
  test->time = 1.5f;
  for (int i = 0; i < 5; ++i) scene.Tick(0.02f);
  EXPECT_EQ(scene.Roots().size(), 2u) << "nothing without the key";
  scene.GetInput().QueueKeyPress(Key::T);
  scene.Tick(0.02f);
  ASSERT_EQ(scene.Roots().size(), 3u);
  GameObject* flying = scene.Roots().back();
  for (int i = 0; i < 75; ++i) scene.Tick(0.02f);
  EXPECT_NEAR(glm::distance(flying->transform()->Position(), Vector3(6, 4, 20)), 0.0f, 0.4f);

  const Vector3 v = BalisticsTest::CalculateTrajectoryVelocity({0, 1, 0}, {6, 4, 20}, 1.5f);
  EXPECT_NEAR(v.x, 4.0f, 1e-4f);
  EXPECT_NEAR(v.z, 40.0f / 3.0f, 1e-4f);
  EXPECT_NEAR(v.y, (3.0f + 0.5f * 9.81f * 2.25f) / 1.5f, 1e-4f);
}

}  // namespace

namespace {

// The launch control drives the car off at once and swaps the props it names.
TEST(TestGOTest, LaunchStartsTheCarAndSwapsTheProps) {
  test::CarFixture f;
  f.BuildCar();
  f.Step(5);
  GameObject* prop = f.scene.CreateObject("Prop");
  GameObject* sign = f.scene.CreateObject("Sign");
  sign->SetActive(false);
  auto* fx = f.scene.CreateObject("Float")->AddComponent<ParticleSystem>();
  fx->Play();
  auto* go = f.scene.CreateObject("Control")->AddComponent<TestGO>();
  go->turnOff.emplace_back(prop);
  go->turnOn = sign;
  go->levitateFX = fx;
  ASSERT_FALSE(f.controller->isMoving);
  go->Launch();
  EXPECT_TRUE(f.controller->isMoving);
  EXPECT_FALSE(prop->ActiveSelf());
  EXPECT_TRUE(sign->ActiveSelf());
  EXPECT_FALSE(fx->IsPlaying());
}

}  // namespace
