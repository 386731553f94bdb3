// The shipped shield module on the fixture car against the shipped road hazards: the raised
// bubble breaks a wall and bats a standing barrel away while the car's parts lose nothing.
#include <gtest/gtest.h>

#include "../enemies/HazardFixture.h"
#include "game/combat/ForceField.h"
#include "game/combat/UtilitySystem.h"
#include "game/enemies/ExplosiveBarrel.h"
#include "game/enemies/Wall.h"

using namespace scrap;
using namespace scrap::test;

namespace {

TEST_F(HazardFixture, TheRaisedShieldBreaksAWallAndBatsABarrelWithoutHurtingTheCar) {
  BuildCar();
  GameObject* module = Install("generated/templates/car/ShieldGenerator_1.json", MountType::Top, 23)
                           ->objectInScene.Get();
  ASSERT_NE(module, nullptr);
  auto* shield = module->GetComponent<UtilitySystem>();
  ASSERT_TRUE(shield && shield->forceField);
  ForceField* field = shield->forceField.Get();
  Step(25);
  Wall* wall = Spawn<Wall>(kPlank, {0, 0, 14});
  ExplosiveBarrel* barrel = Spawn<ExplosiveBarrel>(kBarrel, {0, 0, 24});
  Step();
  const auto before = PartHealth();
  shield->Activate(0);
  bool flashed = false;
  for (int i = 0; i < 150; ++i) {
    body->SetVelocity({0, body->Velocity().y, 8});
    Step();
    flashed = flashed || field->fresnelLerpIndex < 1.0f;
  }
  EXPECT_TRUE(wall->Broken());
  EXPECT_FALSE(Pool::IsSpawned(barrel->gameObject())) << "swapped for a loose copy";
  EXPECT_EQ(Active(kBlast), 0) << "batted away, not set off, while the car is near";
  EXPECT_TRUE(flashed);
  for (const auto& [part, hp] : before)
    EXPECT_FLOAT_EQ(part->hitPoints, hp) << part->gameObject()->Name();
}

}  // namespace
