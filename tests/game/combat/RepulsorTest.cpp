#include <gtest/gtest.h>

#include "../car/CarFixture.h"
#include "game/combat/Repulsor.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "TestSteps.h"

using namespace scrap;

namespace {


// Flat ground at y = 0 and a weightless body with one pad at its centre of mass, so every
// change of its vertical speed is the pad's.
class RepulsorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* ground = scene.CreateObject("Ground");
    ground->SetLayer(8);
    ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    ground->transform()->SetPosition({0, -0.5f, 0});
    GameObject* car = scene.CreateObject("Car");
    body = car->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    GameObject* padObject = scene.CreateObject("Pad", car->transform());
    pad = padObject->AddComponent<Repulsor>();
    pad->hoverHeight = 4;
    pad->repulsorForce = 10;
    pad->layer = LayerMask(1u << 8);
    pad->activeColor = Color(0, 1, 0, 1);
    pad->inactiveColor = Color(1, 0, 0, 1);
    GameObject* light = scene.CreateObject("Light", padObject->transform());
    indicator = light->AddComponent<MeshRenderer>();
    indicator->SetSharedMaterial(std::make_shared<Material>());
    indicator->SetSharedMaterial(std::make_shared<Material>(), 1);
    pad->indicatorRenderer = indicator;
    ring = scene.CreateObject("Ring", padObject->transform())->AddComponent<ParticleSystem>();
    ring->main.playOnAwake = false;
    pad->ringsFX.emplace_back(ring);
    PlaceAt(10);
    scene.Tick(kStep);
  }
  void PlaceAt(float height) {
    body->transform()->SetPosition({0, height, 0});
    body->SetVelocity({0, 0, 0});
  }
  /// The vertical speed one physics step adds, starting from vy.
  float LiftAt(float height, float vy = 0) {
    PlaceAt(height);
    body->SetVelocity({0, vy, 0});
    scene.Tick(kStep);  // the pad reads the ground at the new place
    body->SetVelocity({0, vy, 0});
    scene.Tick(kStep);
    return body->Velocity().y - vy * pad->yVelocityMult;
  }

  Scene scene;
  Rigidbody* body = nullptr;
  Repulsor* pad = nullptr;
  MeshRenderer* indicator = nullptr;
  ParticleSystem* ring = nullptr;
};

// The lift falls linearly from repulsorForce on the ground to nothing at the hover height.
TEST_F(RepulsorTest, LiftFallsLinearlyWithHeightToNothingAtTheHoverHeight) {
  const struct {
    float height, accel;
  } cases[] = {{0.5f, 8.75f}, {1, 7.5f}, {2, 5}, {3, 2.5f}, {3.9f, 0.25f}, {4.1f, 0}, {6, 0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(LiftAt(c.height), c.accel * kStep, 1e-3f) << "at " << c.height;
    EXPECT_EQ(pad->grounded, c.height < pad->hoverHeight);
  }
}

// Over ground the vertical speed is scaled every step (the lift comes on top); off the ground
// it is left alone.
TEST_F(RepulsorTest, VerticalSpeedIsDampedOnlyOverGround) {
  pad->yVelocityMult = 0.5f;
  pad->repulsorForce = 0;
  EXPECT_NEAR(LiftAt(2, -2.0f), 0.0f, 1e-4f);
  EXPECT_NEAR(body->Velocity().y, -1.0f, 1e-3f);
  PlaceAt(6);
  body->SetVelocity({0, -2, 3});
  scene.Tick(kStep);
  EXPECT_NEAR(body->Velocity().y, -2.0f, 1e-3f);
  EXPECT_NEAR(body->Velocity().z, 3.0f, 1e-3f);
  PlaceAt(2);
  scene.Tick(kStep);
  body->SetVelocity({0, -2, 3});
  scene.Tick(kStep);
  EXPECT_NEAR(body->Velocity().z, 3.0f, 1e-3f) << "only the vertical speed is scaled";
}

// The indicator's second material turns to the active colour over one second of ground, and
// back; the rings play only over ground.
TEST_F(RepulsorTest, IndicatorAndRingsFollowTheGroundBelow) {
  PlaceAt(2);
  body->SetIsKinematic(true);
  scene.Tick(kStep);
  EXPECT_TRUE(ring->IsPlaying());
  for (int i = 0; i < 24; ++i) scene.Tick(kStep);
  const Color half = indicator->GetMaterial(1)->GetMainColor();
  EXPECT_NEAR(half.g, 0.5f, 0.03f);
  EXPECT_NEAR(half.r, 0.5f, 0.03f);
  for (int i = 0; i < 40; ++i) scene.Tick(kStep);
  EXPECT_TRUE(SameColor(indicator->GetMaterial(1)->GetMainColor(), pad->activeColor));
  PlaceAt(8);
  for (int i = 0; i < 3; ++i) scene.Tick(kStep);
  EXPECT_FALSE(ring->IsPlaying());
  EXPECT_LT(indicator->GetMaterial(1)->GetMainColor().g, 1.0f);
  for (int i = 0; i < 60; ++i) scene.Tick(kStep);
  EXPECT_TRUE(SameColor(indicator->GetMaterial(1)->GetMainColor(), pad->inactiveColor));
}

// The pad lifts the body it sits under when it comes on: moved (switched off) from one car to
// another, it lifts the new one and leaves the old one alone; under no body it lifts nothing.
TEST_F(RepulsorTest, APadLiftsTheBodyItSitsUnderWhenItComesOn) {
  GameObject* other = scene.CreateObject("OtherCar");
  other->transform()->SetPosition({5, 2, 0});
  auto* otherBody = other->AddComponent<Rigidbody>();
  otherBody->SetUseGravity(false);
  PlaceAt(2);
  pad->gameObject()->SetActive(false);
  pad->transform()->SetParent(other->transform(), false);
  pad->gameObject()->SetActive(true);
  scene.Tick(kStep);
  EXPECT_GT(otherBody->Velocity().y, 0.0f) << "the new car is lifted";
  EXPECT_FLOAT_EQ(body->Velocity().y, 0.0f) << "the old one is not";

  pad->gameObject()->SetActive(false);
  pad->transform()->SetParent(nullptr, true);
  pad->gameObject()->SetActive(true);
  otherBody->SetVelocity({0, 0, 0});
  scene.Tick(kStep);
  EXPECT_FLOAT_EQ(otherBody->Velocity().y, 0.0f);
  EXPECT_EQ(pad->rb.Get(), nullptr) << "no body above it";
}

TEST(RepulsorAngleTest, AnglesWrapIntoTheHalfTurnAboveAndKeepTheirSign) {
  const struct {
    float in, out;
  } cases[] = {{270, -90}, {180, 180}, {181, -179}, {540, 180}, {725, 5}, {-90, -90}, {0, 0}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(Repulsor::GetAngleNormalized(c.in), c.out) << c.in;
}

// The shipped hover pads carry a first-run car (two pads, no wheels) a little above the road
// and the engines drive it forward on them.
TEST(HoverCarTest, TheContentHoverPadsFloatTheCarAndItDrives) {
  test::CarFixture f(0.6f, {0, 1.0f, 0});
  f.Install("generated/templates/car/Hover_1.json", MountType::Wheel, 2, {1, 2});
  f.Install("generated/templates/car/Hover_1.json", MountType::Wheel, 7, {1, 2});
  for (int n : {12, 13, 16, 17})
    f.Install("generated/templates/car/BodyBlock.json", MountType::Middle, n);
  f.Install("templates/car/CabinCore.json", MountType::Core, 14, {2, 1});
  f.Install("generated/templates/car/Engine_1.json", MountType::Top, 22);
  f.Step(100);
  std::vector<Repulsor*> pads;
  f.car->GetComponentsInChildren<Repulsor>(pads, false);
  ASSERT_EQ(pads.size(), 2u);
  ASSERT_EQ(f.controller->wheels.size(), 2u);
  for (Repulsor* p : pads) {
    EXPECT_TRUE(p->grounded);
    EXPECT_GT(p->groundDistance, 0.5f) << "parked";
    EXPECT_LT(p->groundDistance, 1.1f) << "parked";
  }
  f.controller->UndockAndGo();
  float lowest = 10, highest = 0;
  for (int i = 0; i < 200; ++i) {
    f.Step();
    for (Repulsor* p : pads) {
      ASSERT_TRUE(p->grounded) << "step " << i;
      lowest = std::min(lowest, p->groundDistance);
      highest = std::max(highest, p->groundDistance);
    }
  }
  EXPECT_GT(lowest, 0.4f);
  EXPECT_LT(highest, 1.15f);
  EXPECT_GT(f.controller->forwardVelocity, 3.0f);
  EXPECT_GT(f.car->transform()->Position().z, 10.0f);
}

}  // namespace
