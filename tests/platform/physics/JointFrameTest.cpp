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

// A car put back at its checkpoint in the frame a destroyed wheel comes back: the joint must be
// measured where the car now stands, or it drags the car back across the jump.
TEST_F(PhysicsTest, AJointRebuiltInTheFrameItsBodyWasPlacedMeasuresTheNewPlace) {
  JointedWheel j = CarWithJointedWheel();
  j.wheel->transform()->SetParent(j.car->transform(), true);
  Steps(30);
  const Vector3 held = WheelInCar(j);
  j.wheel->SetActive(false);
  Steps(2);
  j.car->transform()->SetPosition({0, 1, -12});
  j.car->transform()->SetRotation(Quaternion(1, 0, 0, 0));
  j.wheel->SetActive(true);
  Steps(30);
  EXPECT_NEAR(glm::length(WheelInCar(j) - held), 0.0f, 0.05f);
  EXPECT_NEAR(j.car->transform()->Position().z, -12.0f, 0.2f) << "not dragged back";
  EXPECT_LT(glm::length(j.carRb->Velocity()), 1.0f);
}

}  // namespace
}  // namespace scrap::test
