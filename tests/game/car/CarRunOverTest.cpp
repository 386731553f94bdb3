// The content car running down a content brute lying on the road: it shoves the body aside and
// drives on upright, keeping over a third of its speed (the blow alone takes it to about half,
// the ride over the body a little more). With ragdolls that outweighed the car, the body under
// its nose threw it up and stopped it to a quarter of its speed.
#include <gtest/gtest.h>

#include <algorithm>

#include "CarFixture.h"
#include "game/enemies/Zombie.h"
#include "game/ui/MoneyManager.h"

using namespace scrap;
using namespace scrap::test;

namespace {

TEST(CarRunOverTest, ABruteUnderTheNoseAtSpeedLeavesTheCarUprightAndMoving) {
  for (float speed : {14.0f, 18.0f, 22.0f}) {
    CarFixture f;
    f.scene.AddSubsystem<SettingsStore>();
    f.scene.CreateObject("Money")->AddComponent<MoneyManager>();
    // The fixture's car with blocks and a bumper reaching past its front wheel.
    f.BuildCar(true);
    for (int n : {11, 18}) f.Install("generated/templates/car/BodyBlock.json", MountType::Middle, n);
    f.Install("generated/templates/car/Bumper_1.json", MountType::Front, 19);
    f.Step(25);
    GameObject* brute = f.library.GetTemplate("generated/templates/zombies/Zombie_Brute.json")
                            .Instantiate(f.scene, Vector3(0, 0, 14), math::Euler(0, 180, 0));
    f.Step(5);
    brute->GetComponent<Zombie>()->SwitchToRagdoll();
    f.Step(50);  // it slumps onto the road
    EventManager::OnLevelStart.Raise();
    f.body->SetVelocity(Vector3(0, 0, speed));
    for (const Wheel& w : f.controller->wheels) {
      if (Rigidbody* rb = w.rigidbody.Get()) rb->SetVelocity(Vector3(0, 0, speed));
    }
    float lowestUp = 1.0f;
    float slowest = speed;
    for (int i = 0; i < 150; ++i) {  // 3 s: over the body and on
      f.Step();
      lowestUp = std::min(lowestUp, f.car->transform()->Up().y);
      slowest = std::min(slowest, f.controller->GetVelocity());
    }
    EXPECT_GT(f.car->transform()->Position().z, 25.0f) << speed << ": never got past the body";
    EXPECT_GT(slowest, 0.35f * speed) << speed << ": the body stopped the car";
    EXPECT_GT(lowestUp, 0.9f) << speed << ": the car tipped";
    EXPECT_GT(f.car->transform()->Up().y, 0.99f) << speed;
  }
}

}  // namespace
