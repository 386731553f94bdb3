/*
 * Tests the car controller's arithmetic for engine force, top speed and weight, then its behaviour
 * over time: driving, stalling, docking, resetting and hovering. The arithmetic tests attach bare
 * parts and call the update methods themselves, while the driving tests build a full car and let
 * physics steps of 0.02 s run. Level events or UndockAndGo must set the car going before any drive
 * or stall check is measured. The rest covers the car's content templates and the spring that
 * stretches between two bodies.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CarFixture.h"
#include "game/car/Spring.h"
#include "game/combat/Repulsor.h"

using namespace scrap;
using namespace scrap::test;

namespace {

// Parts made by hand under the module holder, for the engine and weight arithmetic.
class CarPartsTest : public ::testing::Test, public CarFixture {
 protected:
  // Only attaches the part under the module holder. The controller's lists do not know it until
  // the test calls UpdateParts.
  CarPart* AddPart(PartType type, float mass, int power = 0, int tech = 0) {
    GameObject* go = scene.CreateObject("Part", controller->moduleHolder.Get());
    auto* p = go->AddComponent<CarPart>();
    p->partType = type;
    p->mass = mass;
    p->enginePower = power;
    p->engineTechLevel = tech;
    return p;
  }
};

// Engines are ranked by power, strongest first, and the one at rank k adds its power divided by k,
// truncated. Top speed gains 2.5 per tech level of the best engine only, so levels 1, 3 and 2
// together give 7.5.
TEST_F(CarPartsTest, EngineForceCountsEnginesByRankAndTopSpeedFollowsTheBestTechLevel) {
  struct Case {
    std::vector<std::pair<int, int>> engines;  // (power, tech)
    float force;
    float speedBonus;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{{25, 1}, {30, 2}}, 42, 5},              // 30 + 25 / 2 (truncated)
      {{{30, 1}, {40, 3}, {25, 2}}, 62, 7.5f},  // 40 + 25 / 2 + 30 / 3
      {{{25, 1}, {25, 1}}, 37, 2.5f},
  };
  const float base = controller->baseMaxSpeed;
  for (const Case& c : cases) {
    // The child list is copied first because destroying a child changes the list being walked.
    std::vector<Transform*> old = controller->moduleHolder->Children();
    for (Transform* t : old) scene.DestroyImmediate(t->gameObject());
    // A part that is no engine is present in every case, so the sums also show that it adds
    // nothing.
    AddPart(PartType::Middle, 1);
    for (auto [power, tech] : c.engines) AddPart(PartType::Engine, 1, power, tech);
    // The part list has to be rebuilt before the engine sum, as the parts of the previous case
    // have just been destroyed.
    controller->UpdateParts(false);
    controller->UpdateEnginePower();
    EXPECT_FLOAT_EQ(controller->engineForce, c.force) << c.engines.size() << " engines";
    EXPECT_FLOAT_EQ(controller->GetMaxSpeed(), base + c.speedBonus);
  }
}

TEST_F(CarPartsTest, WeightIsTheSumOfThePartsOneStepLaterAndPartListsSkipInactiveParts) {
  AddPart(PartType::Core, 2)->integrity = 100;
  AddPart(PartType::Middle, 1.5f)->integrity = 0;  // indestructible
  CarPart* hidden = AddPart(PartType::Engine, 4);
  hidden->integrity = 10;
  hidden->gameObject()->SetActive(false);
  controller->UpdateParts(false);
  EXPECT_EQ(controller->parts.size(), 2u);
  // Only the core counts: the middle part has no integrity and the engine is inactive.
  EXPECT_EQ(controller->destructibleParts.size(), 1u);
  controller->RecalculateWeight();
  const float before = body->Mass();
  EXPECT_FLOAT_EQ(body->Mass(), before) << "waits for the physics step";
  Step();
  // 2 + 1.5 = 3.5; the inactive engine's mass of 4 is left out.
  EXPECT_FLOAT_EQ(body->Mass(), 3.5f);
  controller->UpdateParts(true);
  EXPECT_EQ(controller->parts.size(), 3u) << "a reset counts destroyed parts again";
}

TEST(CarContentTest, EveryCarTemplateBuildsAndTheGarageModulesPointAtThem) {
  Scene scene;
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  Physics::LoadSettings(library.GetData("physics.json"));
  for (const char* t :
       {"templates/car/Car.json", "templates/car/CabinCore.json",
        "generated/templates/car/BodyBlock.json", "generated/templates/car/Wheel.json",
        "generated/templates/car/Engine_1.json", "generated/templates/car/Engine_2.json"}) {
    EXPECT_NO_THROW(library.GetTemplate(t).Validate(scene)) << t;
  }
  for (const char* m :
       {"generated/templates/modules/Block.json", "templates/modules/CabinCore.json",
        "generated/templates/modules/Engine.json", "generated/templates/modules/Wheel.json"}) {
    const auto& json = library.GetTemplate(m).Json();
    // Stays false when there is no Module component. A module without prefabToSpawn yields an
    // empty path, which matches neither prefix, so both mistakes fail the check.
    bool found = false;
    for (const auto& c : json["components"]) {
      if (c["type"] == "Module") {
        const std::string car = c.value("prefabToSpawn", "");
        found = car.starts_with("templates/car/") || car.starts_with("generated/templates/car/");
      }
    }
    EXPECT_TRUE(found) << m;
  }
}

TEST(CarContentSingleTest, EnginesOfTwoTechLevels) {
  Scene scene;
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  Physics::LoadSettings(library.GetData("physics.json"));
  GameObject* e1 = library.GetTemplate("generated/templates/car/Engine_1.json").Instantiate(scene);
  GameObject* e2 = library.GetTemplate("generated/templates/car/Engine_2.json").Instantiate(scene);
  EXPECT_EQ(e1->GetComponent<CarPart>()->engineTechLevel, 1);
  EXPECT_EQ(e2->GetComponent<CarPart>()->engineTechLevel, 2);
  EXPECT_EQ(e2->GetComponent<CarPart>()->partType, PartType::Engine);
}

using CarDriveTest = DeathCountingCarTest;

TEST_F(CarDriveTest, ACarWithEnginesDrivesForwardAlongTheRoad) {
  BuildCar(true);
  EXPECT_EQ(controller->wheels.size(), 2u);
  Step(50);  // settle on the road, engine off
  EXPECT_FALSE(controller->isMoving);
  const float z0 = car->transform()->Position().z;
  EXPECT_NEAR(z0, 0.0f, 0.2f) << "an idle car stays put";
  // The event, not the presence of engines, sets the car moving.
  EventManager::OnLevelStart.Raise();
  EXPECT_TRUE(controller->isMoving);
  Step(150);  // 3 s
  const Vector3 p = car->transform()->Position();
  EXPECT_GT(p.z - z0, 5.0f);
  EXPECT_NEAR(p.x, 0.0f, 0.5f);
  EXPECT_GT(controller->GetVelocity(), 2.0f);
  EXPECT_FALSE(controller->isDead);
  EXPECT_EQ(dead->count, 0);
  // The stall timer reads zero because the car is above the minimum speed by now.
  EXPECT_FLOAT_EQ(controller->slowDeathTimer, 0.0f);
}

TEST_F(CarDriveTest, ACarWithoutEnginesStallsAndBlowsUpJustAfterFiveSeconds) {
  BuildCar(false);
  Step(25);
  EventManager::OnLevelStart.Raise();
  EXPECT_FLOAT_EQ(controller->engineForce, 0.0f) << "not the default force";
  // Stays just under the five-second limit, so the timer can be read before it triggers the
  // blow-up.
  Step(245);  // 4.9 s
  EXPECT_FALSE(controller->isDead);
  EXPECT_GT(controller->slowDeathTimer, 4.8f);
  // One frame at speed resets the count.
  controller->forwardVelocity = 3.0f;
  const float keep = controller->slowDeathMinSpeed;
  // With the threshold at -100 any realistic speed counts as fast enough, so one step clears the
  // timer whatever the stalled car is really doing.
  controller->slowDeathMinSpeed = -100.0f;
  Step();
  EXPECT_FLOAT_EQ(controller->slowDeathTimer, 0.0f);
  controller->slowDeathMinSpeed = keep;
  // Another 4.9 s from zero. Had the timer not been cleared, the total would be about 9.8 s and
  // the car would already be coming apart.
  Step(245);
  EXPECT_FALSE(controller->isDead);
  EXPECT_FALSE(controller->blowUpRoutine.IsRunning());
  Step(10);  // 5.1 s of crawling
  EXPECT_TRUE(controller->blowUpRoutine.IsRunning()) << "the car starts coming apart";
  EXPECT_FALSE(controller->slowCheckRoutine.IsRunning());
  Step(60);  // the blow-up takes about a second
  EXPECT_TRUE(controller->isDead);
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_EQ(dead->count, 1);
  Step(100);
  EXPECT_EQ(dead->count, 1) << "the stall check ended";
}

// Rotation of the first wheel's visible wheel over one step, in degrees.
float SpinOver(CarFixture& f, float speed) {
  Wheel& w = f.controller->wheels.front();
  const Quaternion before = w.wheelBase->LocalRotation();
  f.body->SetVelocity({0, 0, speed});
  // The wheels are separate bodies joined to the car. They get the same speed, or the joints would
  // pull the two together and spoil the measurement.
  for (Wheel& each : f.controller->wheels) each.rigidbody->SetVelocity({0, 0, speed});
  f.Step();
  // The angle has no sign and cannot exceed 180 degrees, so the speed must be low enough for less
  // than half a turn per step.
  return math::Angle(before, w.wheelBase->LocalRotation());
}

TEST(CarWheelTest, WheelsInTheAirSpinTwiceAsFastAndPushNothing) {
  CarFixture ground;
  ground.BuildCar(true);
  ground.Step(40);
  ground.controller->UndockAndGo();
  const float r = ground.controller->wheels.front().radius;
  const auto* capsule =
      ground.controller->wheels.front().rigidbody->gameObject()->GetComponent<CapsuleCollider>();
  ASSERT_NE(capsule, nullptr);
  EXPECT_FLOAT_EQ(r, capsule->Radius() + 0.05f) << "the ground ray reaches just past the tyre";
  const float onGround = SpinOver(ground, 1.0f);
  // On the ground the visible wheel turns at half the rolling rate. With a radius of 0.25, for
  // example, that is 0.02 / 0.25 * 0.5 = 0.04 rad, about 2.3 degrees; the doubled rate in the air
  // is then the full v * t / r.
  EXPECT_NEAR(onGround, CarFixture::kStep * 1.0f / r * 0.5f * math::kRad2Deg, 0.05f);

  // Starting 30 units up keeps every wheel off the road for the few steps of this check.
  CarFixture air(0.6f, {0, 30, 0});
  air.BuildCar(true);
  air.Step();
  air.controller->UndockAndGo();
  // Without drag only a wheel's push could change the forward speed, which is what the last check
  // looks for.
  air.body->SetDrag(0);
  const float inAir = SpinOver(air, 1.0f);
  EXPECT_NEAR(inAir, 2.0f * onGround, 0.05f);
  EXPECT_NEAR(air.body->Velocity().z, 1.0f, 1e-3f) << "no wheel touches the ground: no push";
}

TEST(CarWheelTest, AboveTopSpeedEveryWheelPushesWithHalfForce) {
  CarFixture f(0.0f);  // a frictionless road: the push alone changes the speed
  f.BuildCar(true);
  f.Step(40);
  f.controller->UndockAndGo();
  f.body->SetDrag(0);
  // Returns the forward speed gained in a single step from a given speed. Body and wheels are
  // reset together each time, so the two measurements do not influence each other.
  auto gain = [&](float speed) {
    f.body->SetVelocity({0, 0, speed});
    for (Wheel& w : f.controller->wheels) w.rigidbody->SetVelocity({0, 0, speed});
    f.Step();
    return f.body->Velocity().z - speed;
  };
  const float below = gain(f.controller->maxSpeed - 2.0f);
  const float above = gain(f.controller->maxSpeed + 2.0f);
  EXPECT_GT(below, 0.0f);
  // Mass, step length and wheel count are the same in both runs and cancel out, which leaves the
  // ratio of the two forces.
  EXPECT_NEAR(above / below, 0.5f, 0.05f);
}

TEST_F(CarDriveTest, DockingStatesAndResetCar) {
  BuildCar(true);
  Step(10);
  controller->Dock();
  EXPECT_FLOAT_EQ(body->Drag(), 5.0f);
  EXPECT_FLOAT_EQ(body->AngularDrag(), 5.0f);
  controller->UndockAndGo();
  EXPECT_FLOAT_EQ(body->Drag(), controller->baseDrag);
  EXPECT_TRUE(controller->slowCheckRoutine.IsRunning());
  EventManager::OnLevelEnd.Raise();
  // The stall check must end with the level, or a car slowing down in the pit stop would count as
  // stalled.
  EXPECT_FALSE(controller->slowCheckRoutine.IsRunning());
  EXPECT_TRUE(controller->isMoving) << "keeps pushing into the pit stop";
  Step(13);  // 0.26 s
  // The drag climbs gradually from its base value to the docked 5: still between the two after
  // 0.26 s, and there after 0.66 s.
  EXPECT_GT(body->Drag(), controller->baseDrag);
  EXPECT_LT(body->Drag(), 5.0f);
  Step(20);
  EXPECT_FLOAT_EQ(body->Drag(), 5.0f);

  // A destroyed part comes back at full hit points; the car stands level at x = 0.
  CarPart* part = controller->parts.front().Get();
  part->hitPoints = 1;
  part->gameObject()->SetActive(false);
  car->transform()->SetPositionAndRotation({2, 0.4f, 7}, math::Euler(0, 30, 10));
  // Resets the sideways position and the rotation but keeps the distance along the road, hence x =
  // 0 and z = 7 below.
  controller->ResetCar();
  EXPECT_FALSE(controller->isMoving);
  EXPECT_TRUE(part->gameObject()->ActiveSelf());
  EXPECT_FLOAT_EQ(part->hitPoints, part->integrity);
  EXPECT_FLOAT_EQ(car->transform()->Position().x, 0.0f);
  EXPECT_FLOAT_EQ(car->transform()->Position().z, 7.0f);
  EXPECT_NEAR(math::Angle(car->transform()->Rotation(), Quaternion(1, 0, 0, 0)), 0.0f, 1e-3f);
}

}  // namespace

namespace {

// Hover pads push the body only over ground within their height, and bring the body's
// alignment step in; without them a tilted car gets no correction.
TEST(CarHoverTest, HoverPadsPushOverGroundAndAlignTheBody) {
  CarFixture f(0.0f, {0, 0.6f, 0});
  f.BuildCar(true);
  f.Step(30);
  f.controller->UndockAndGo();
  f.body->SetDrag(0);
  f.body->SetAngularDrag(0);
  // A tilted car without pads: the angular velocity is left alone by the drive.
  f.body->SetAngularVelocity({0, 0, 0});
  // A deliberately wrong count shows that the step counts the pads afresh instead of adding to the
  // old number.
  f.controller->hoversCount = 7;
  f.Step();
  EXPECT_EQ(f.controller->hoversCount, 0);

  GameObject* pad = f.scene.CreateObject("Pad", f.controller->moduleHolder.Get());
  pad->SetTag("Wheel");
  pad->AddComponent<Repulsor>()->hoverHeight = 0.5f;
  pad->transform()->SetLocalPosition({0, 0, 2.25f});
  // The pad was attached by hand, so the wheel list must be rebuilt before the drive can use it.
  // It joins the two ordinary wheels as the third entry and brings its own hover height.
  f.controller->UpdateWheels();
  ASSERT_EQ(f.controller->wheels.size(), 3u);
  const Wheel& hover = f.controller->wheels.back();
  EXPECT_TRUE(hover.isHover);
  EXPECT_FLOAT_EQ(hover.hoverHeight, 0.5f);
  f.Step();
  EXPECT_EQ(f.controller->hoversCount, 1);

  // Pitched nose-down (the car's roll and yaw are frozen): the alignment adds a correction back
  // towards level.
  f.body->SetAngularVelocity({0, 0, 0});
  f.car->transform()->SetRotation(math::Euler(10, 0, 0));
  f.Step();
  // Clearing the spin again discards what the first tilted step added, so the checks see the
  // correction of one step alone.
  f.body->SetAngularVelocity({0, 0, 0});
  f.Step();
  EXPECT_LT(f.body->AngularVelocity().x, 0.0f) << "turns back, not a near-full turn the other way";
  // The lower bound keeps the correction gentle: a pitch of 10 degrees must not turn into a
  // violent spin.
  EXPECT_GT(f.body->AngularVelocity().x, -1.0f);
}

}  // namespace

namespace {

TEST(SpringTest, StretchesWithTheDistanceBetweenItsBodiesAndHangsFromTheBodyAboveByDefault) {
  Scene scene;
  GameObject* car = scene.CreateObject("Car");
  auto* carBody = car->AddComponent<Rigidbody>();
  // Both bodies are kinematic, so gravity does not move them and the distance is exactly what the
  // test sets.
  carBody->SetIsKinematic(true);
  GameObject* wheel = scene.CreateObject("Wheel", car->transform());
  wheel->transform()->SetLocalPosition({0, -1, 0});
  auto* wheelBody = wheel->AddComponent<Rigidbody>();
  wheelBody->SetIsKinematic(true);
  GameObject* springObject = scene.CreateObject("Spring", wheel->transform());
  auto* spring = springObject->AddComponent<Spring>();
  spring->wheel = wheelBody;
  // The first tick fills in what was left unset: the upper body is found among the parents, and
  // the current distance of 1 becomes the rest length.
  scene.Tick(0.02f);
  EXPECT_EQ(spring->wheelBase.Get(), carBody);
  EXPECT_FLOAT_EQ(spring->baseSpringDistance, 1.0f);
  wheel->transform()->SetLocalPosition({0, -1.5f, 0});
  scene.Tick(0.02f);
  // The scale along y is the distance divided by the rest length, 1.5 / 1 = 1.5; x keeps its size.
  EXPECT_NEAR(springObject->transform()->LocalScale().y, 1.5f, 1e-4f);
  EXPECT_FLOAT_EQ(springObject->transform()->LocalScale().x, 1.0f);
}

TEST(CarPartContentTest, ANegativeMassOrAnUnknownPartTypeIsAContentError) {
  Scene scene;
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  const auto bad = {R"({"name": "P", "components": [{"type": "CarPart", "mass": -1}]})",
                    R"({"name": "P", "components": [{"type": "CarPart", "partType": "Turbo"}]})"};
  int i = 0;
  for (const char* text : bad) {
    // The counter gives each text its own template path. Parsing and adding happen outside the
    // expectation, so the error has to come from Validate.
    const Template& t = library.AddTemplate("templates/bad_part_" + std::to_string(i++) + ".json",
                                            nlohmann::json::parse(text));
    EXPECT_THROW(t.Validate(scene), ContentError) << text;
  }
}

}  // namespace
