#include "PhysicsFixture.h"

namespace scrap::test {
namespace {

// A joint must keep holding at its measured anchor when the connected body's centre of mass
// moves (a custom centre, or a collider added under it), as a car does when parts change.
TEST_F(PhysicsTest, AJointHoldsItsAnchorWhenTheConnectedBodysCentreOfMassMoves) {
  JointedWheel j = CarWithJointedWheel();
  Steps(20);
  j.carRb->SetCenterOfMass({0, 0.6f, 0});
  Steps(20);
  GameObject* roof = Object("Roof", {0, 1.8f, 0});
  roof->transform()->SetParent(j.car->transform(), true);
  Box(roof, {1, 0.5f, 1});
  Steps(60);
  Vector3 local = WheelInCar(j);
  EXPECT_NEAR(glm::length(local - Vector3(1.2f, -0.4f, 0)), 0.0f, 0.05f);
}

}  // namespace
}  // namespace scrap::test
