// Frozen axes of a body, friction combine modes and layers restricted to a few partners.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"

namespace scrap::test {

// Checks how constraint flags, friction combine modes and a JSON layer table change what bodies
// do. The first two tests build objects with the fixture's helpers, give them velocities or
// forces, and read transforms and velocities after Steps has ticked the scene. The friction test
// checks CombinePhysics as a plain function first, then looks for the same result in a running
// simulation. The layer test needs no objects or steps, because it asks the layer matrix directly
// after loading settings.
TEST_F(PhysicsTest, FrozenAxesNeitherSlideNorTurn) {
  Ground();
  GameObject* go = Object("Car", {0, 0.5f, 0});
  Box(go, {1, 1, 2});
  Rigidbody* rb = Body(go);
  rb->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationY |
                     RigidbodyConstraints::FreezeRotationZ);
  rb->SetVelocity({4, 0, 3});
  rb->SetAngularVelocity({0, 5, 5});
  // The lever arm is (0, 0, 1), so the blow pushes along frozen x and also gives a torque of (0,
  // 50, 0), a pure yaw. One call therefore tests both the position and the rotation lock.
  rb->AddForceAtPosition({50, 0, 0}, {0, 0.5f, 1});  // a side blow off the centre
  Steps(30);
  const Vector3 p = go->transform()->Position();
  EXPECT_FLOAT_EQ(p.x, 0.0f);
  EXPECT_GT(p.z, 0.5f) << "the free axis still moves";
  const Vector3 forward = go->transform()->Rotation() * math::Forward;
  EXPECT_NEAR(forward.x, 0.0f, 1e-4f) << "no yaw";
  EXPECT_NEAR((go->transform()->Rotation() * math::Up).x, 0.0f, 1e-4f) << "no roll";
  // Game code may still place a frozen body anywhere.
  go->transform()->SetPosition({2, 0.5f, 0});
  Steps(2);
  EXPECT_NEAR(go->transform()->Position().x, 2.0f, 1e-4f);
}

TEST_F(PhysicsTest, FrictionCombineTakesTheStrongerMode) {
  struct Case {
    PhysicsCombine a, b;
    float expected;
  };
  // With 0 and 0.6 the modes give distinct values for Average (0.3), Minimum (0) and Maximum
  // (0.6), so the second and fourth rows show which mode wins.
  for (const Case& c : {Case{PhysicsCombine::Average, PhysicsCombine::Average, 0.3f},
                        Case{PhysicsCombine::Minimum, PhysicsCombine::Average, 0.0f},
                        Case{PhysicsCombine::Multiply, PhysicsCombine::Minimum, 0.0f},
                        Case{PhysicsCombine::Maximum, PhysicsCombine::Multiply, 0.6f}}) {
    EXPECT_FLOAT_EQ(CombinePhysics(0.0f, c.a, 0.6f, c.b), c.expected);
    EXPECT_FLOAT_EQ(CombinePhysics(0.6f, c.b, 0.0f, c.a), c.expected) << "order does not matter";
  }
  // A frictionless slider on a rough floor keeps its speed only with Minimum.
  Ground();
  auto slide = [&](PhysicsCombine mode, float x) {
    GameObject* go = Object("Slider", {x, 0.5f, 0});
    BoxCollider* box = Box(go, {1, 1, 1});
    box->SetMaterial({0.0f, 0.0f, mode, PhysicsCombine::Average});
    Body(go)->SetVelocity({0, 0, 4});
    return go->GetComponent<Rigidbody>();
  };
  Rigidbody* averaged = slide(PhysicsCombine::Average, -5);
  Rigidbody* minimum = slide(PhysicsCombine::Minimum, 5);
  // At 9.81 gravity, 0.3 of friction over 0.5 s takes off about 1.5 m/s, leaving the averaged
  // slider near 2.5.
  Steps(25);
  EXPECT_NEAR(minimum->Velocity().z, 4.0f, 0.05f);
  EXPECT_LT(averaged->Velocity().z, 3.0f) << "0.3 of friction brakes it";
}

TEST_F(PhysicsTest, LayerCollidingOnlyWithPartnersIgnoresTheRest) {
  Physics::LoadSettings(nlohmann::json::parse(R"({
    "collidesOnlyWith": {"Finish": ["Sensor"]},
    "layers": {"8": "Finish", "9": "Sensor", "10": "Other"}
  })"));
  // Layer 8 may meet layer 9 only, so its own layer and the unnamed layers 0 and 31 are ignored as
  // well.
  for (int other : {0, 8, 10, 31}) EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, other)) << other;
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 10)) << "the partner itself is not restricted";
  // The partner list has to be an array, and a bare string is refused.
  EXPECT_THROW(Physics::LoadSettings(nlohmann::json::parse(
                   R"({"layers": {"8": "Finish"}, "collidesOnlyWith": {"Finish": "Default"}})")),
               ContentError);
}

}  // namespace scrap::test
