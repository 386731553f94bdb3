#include <gtest/gtest.h>

#include "CarFixture.h"
#include "ExpectNear.h"

using scrap::test::ExpectNear;

using namespace scrap;
using namespace scrap::test;

namespace {

class CarBuilderTest : public ::testing::Test, public CarFixture {
 protected:
  void SetUp() override { Step(); }  // the body is in the world
  // Positions are taken relative to the module holder, so the car's own movement and tilt do not
  // affect the comparison.
  Vector3 Local(GameObject* go) {
    return controller->moduleHolder->InverseTransformPoint(go->transform()->Position());
  }
};

TEST_F(CarBuilderTest, RegistersAndPlacesModulesAtTheirGridCellsPushingOnlyOutsideLoading) {
  ASSERT_EQ(MainManager::Instance()->carBuilder.Get(), builder);
  ASSERT_EQ(MainManager::Instance()->carController.Get(), controller);
  // Loading: no push.
  const Vector3 v0 = body->Velocity();
  Module* block = Install("generated/templates/car/BodyBlock.json", MountType::Middle, 13);
  ASSERT_TRUE(block->objectInScene);
  EXPECT_EQ(block->objectInScene->transform()->Parent(), controller->moduleHolder.Get());
  // In these cases the tens digit of the slot gives the height and the units digit the length,
  // both times 0.5: slot 13 is (0, 0.5, 1.5).
  ExpectNear(Local(block->objectInScene.Get()), {0, 0.5f, 1.5f});
  EXPECT_EQ(block->objectInScene->GetComponent<CarPart>()->slot.Get(), S(13));
  EXPECT_FLOAT_EQ(body->Velocity().y, v0.y);

  // A drop by the player: column 3, row 2 sits at (0, 1, 1.5) and the car dips by 0.5.
  Module* core = MakeModule(MountType::Core, {2, 1});
  core->prefabToSpawn.target = &library.GetTemplate("templates/car/CabinCore.json");
  const Vector3 v1 = body->Velocity();
  ASSERT_TRUE(Drop(23, core));
  GameObject* object = core->objectInScene.Get();
  ASSERT_TRUE(object);
  ExpectNear(Local(object), {0, 1, 1.5f});
  EXPECT_NEAR(body->Velocity().y - v1.y, -0.5f, 1e-4f);
  EXPECT_EQ(controller->parts.size(), 2u);

  // Moving it reuses the object.
  EXPECT_EQ(builder->PlaceModule(core, S(35), false), object);
  ExpectNear(Local(object), {0, 1.5f, 2.5f});
  EXPECT_EQ(object->GetComponent<CarPart>()->slot.Get(), S(35));
  // Still two children, the block and the core: the move left no second object behind.
  EXPECT_EQ(controller->moduleHolder->ChildCount(), 2);
}

TEST_F(CarBuilderTest, AMovedWheelKeepsItsObjectAndJointAndHoldsAtItsNewPlace) {
  BuildCar(true);
  Module* wheel = Install("generated/templates/car/Wheel.json", MountType::Wheel, 4);
  Step(20);
  GameObject* object = wheel->objectInScene.Get();
  FixedJoint* joint = object->GetComponent<FixedJoint>();
  ASSERT_EQ(joint->ConnectedBody(), body);
  EXPECT_EQ(controller->wheels.size(), 3u);
  const Vector3 v = body->Velocity();
  EXPECT_EQ(builder->PlaceModule(wheel, S(5), false), object);
  EXPECT_LT(body->Velocity().y - v.y, -0.49f) << "a push down at the wheel's new place";
  EXPECT_EQ(object->GetComponent<FixedJoint>(), joint);
  EXPECT_EQ(joint->ConnectedBody(), body);
  Step(25);
  // The wheel is held by its joint and not set in place by hand, hence the wider tolerance after
  // half a second of physics.
  ExpectNear(Local(object), {0, 0, 2.5f}, 0.05f);
  EXPECT_EQ(controller->wheels.size(), 3u);
}

TEST_F(CarBuilderTest, RemovingTheLastEngineZeroesTheForceOneStepLater) {
  BuildCar(false);
  Module* engine = Install("generated/templates/car/Engine_1.json", MountType::Top, 22);
  EXPECT_GT(controller->engineForce, 0.0f);
  const float force = controller->engineForce;
  const Vector3 v = body->Velocity();
  engine->ReturnToInventory();
  EXPECT_GT(body->Velocity().y - v.y, 0.49f) << "taking a module off lifts the car a little";
  // The engine sum is not redone inside ReturnToInventory; the old force stands until the next
  // physics step.
  EXPECT_FLOAT_EQ(controller->engineForce, force);
  Step();
  EXPECT_FLOAT_EQ(controller->engineForce, 0.0f);
  for (auto& p : controller->parts) EXPECT_NE(p->partType, PartType::Engine);
  // Seven parts remain from the car built without engines: two wheels, four body blocks and the
  // cabin core.
  EXPECT_EQ(controller->moduleHolder->ChildCount(), 7);

  // A module that never reached the car removes nothing.
  Module* loose = MakeModule(MountType::Middle);
  builder->RemoveModule(loose);
  Step();
  EXPECT_EQ(controller->moduleHolder->ChildCount(), 7);
}

}  // namespace
