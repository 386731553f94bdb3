// The content car driving onto a pile of ragdolled walkers with a crate beyond them, as a
// player meets them on the hand-made stages: it climbs or shoves through and drives on. With
// only the road under the wheels counting as ground, a car whose nose rode up the pile lifted
// its front wheels off the road, pushed with the rear one alone and sat on the bodies until it
// blew up for stalling.
#include <gtest/gtest.h>

#include <algorithm>

#include "CarFixture.h"
#include "game/enemies/Zombie.h"
#include "game/ui/MoneyManager.h"

using namespace scrap;
using namespace scrap::test;

namespace {

struct PileCase {
  const char* name;
  float speed;   // the car's speed as it reaches the pile
  float spread;  // how far apart the walkers lie along the road
};

TEST(CarWalkerPileTest, TheCarDrivesOverAPileOfWalkersAndACrateWithoutStalling) {
  for (const PileCase& c : {PileCase{"from rest, close", 0.0f, 0.6f},
                            PileCase{"slow, close", 5.0f, 0.6f},
                            PileCase{"slow, spread", 5.0f, 1.2f},
                            PileCase{"fast, tight", 9.0f, 0.3f},
                            PileCase{"at speed, close", 12.0f, 0.6f}}) {
    SCOPED_TRACE(c.name);
    CarFixture f;
    f.scene.AddSubsystem<SettingsStore>();
    f.scene.CreateObject("Money")->AddComponent<MoneyManager>();
    // The level-3 car of the fresh player: the fixture's car with a third wheel, more blocks and
    // a bumper reaching past its front wheel.
    f.BuildCar(true);
    f.Install("generated/templates/car/Wheel.json", MountType::Wheel, 5);
    for (int n : {11, 18}) f.Install("generated/templates/car/BodyBlock.json", MountType::Middle, n);
    f.Install("generated/templates/car/Bumper_1.json", MountType::Front, 19);
    f.Step(25);
    const Template& walker = f.library.GetTemplate("generated/templates/zombies/Zombie_Walker.json");
    std::vector<Zombie*> pile;
    const float xs[] = {-1.7f, -1.1f, 0.9f};
    for (int i = 0; i < 3; ++i) {
      GameObject* z = walker.Instantiate(f.scene, Vector3(xs[i], 0, 9 + c.spread * i),
                                         math::Euler(0, 180, 0));
      pile.push_back(z->GetComponent<Zombie>());
    }
    f.library.GetTemplate("templates/track/Crate.json").Instantiate(f.scene, Vector3(0, 0, 12), Quaternion(1, 0, 0, 0));
    f.Step(5);
    for (Zombie* z : pile) z->SwitchToRagdoll();
    f.Step(50);  // they slump onto the road
    EventManager::OnLevelStart.Raise();
    f.body->SetVelocity(Vector3(0, 0, c.speed));
    for (const Wheel& w : f.controller->wheels) {
      if (Rigidbody* rb = w.rigidbody.Get()) rb->SetVelocity(Vector3(0, 0, c.speed));
    }
    float crawl = 0, longestCrawl = 0;
    for (int i = 0; i < 400 && f.car->transform()->Position().z < 25.0f; ++i) {  // 8 s at most
      f.Step();
      crawl = f.controller->forwardVelocity < f.controller->slowDeathMinSpeed ? crawl + CarFixture::kStep : 0;
      longestCrawl = std::max(longestCrawl, crawl);
    }
    EXPECT_GT(f.car->transform()->Position().z, 25.0f) << "held by the pile";
    // From rest the car crawls at first; past the first second it never crawls long.
    EXPECT_LT(longestCrawl, c.speed > 0 ? 1.0f : 2.0f);
    EXPECT_GT(f.car->transform()->Up().y, 0.9f) << "the pile turned the car over";
  }
}

// Bodies under the wheels count as ground: a car standing with every wheel on zombie bones (a
// slab on their layer, clear of the road) still drives off. With the road alone as ground the
// wheels found nothing below them and the engine pushed nothing.
TEST(CarWalkerPileTest, WheelsStandingOnZombieBodiesDrive) {
  CarFixture f(0.6f, Vector3(0, 0.7f, 0));
  f.scene.AddSubsystem<SettingsStore>();
  f.scene.CreateObject("Money")->AddComponent<MoneyManager>();
  GameObject* slab = f.scene.CreateObject("Bodies");
  slab->SetLayer(Layers::NameToLayer("ZombieRagdoll"));
  slab->transform()->SetPosition(Vector3(0, 0.2f, 10));
  slab->AddComponent<BoxCollider>()->SetSize(Vector3(6, 0.4f, 30));
  f.BuildCar(true);
  f.Step(50);  // settled on the slab
  ASSERT_GT(f.car->transform()->Position().y, 0.3f) << "the car is not standing on the slab";
  EventManager::OnLevelStart.Raise();
  f.Step(50);
  EXPECT_GT(f.controller->forwardVelocity, 2.0f) << "the engine pushed nothing";
}

}  // namespace
