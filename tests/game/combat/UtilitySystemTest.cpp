#include <gtest/gtest.h>

#include "game/car/CarController.h"
#include "game/combat/AbilityManager.h"
#include "game/combat/ForceField.h"
#include "game/combat/UtilitySystem.h"
#include "game/core/MainManager.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "TestSteps.h"

using namespace scrap;

namespace {


// A weightless, frictionless car body with a booster below it: every change of its forward
// speed is the boost's.
class BoostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* car = scene.CreateObject("Car");
    body = car->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    controller = car->AddComponent<CarController>();
    GameObject* module = scene.CreateObject("Booster", car->transform());
    booster = module->AddComponent<UtilitySystem>();
    booster->utilityType = UtilityType::Booster;
    booster->abilityType = AbilityType::TurboBoost;
    booster->duration = 5;
    booster->boosterForce = 10;
    flame = scene.CreateObject("Flame", module->transform())->AddComponent<ParticleSystem>();
    flame->main.playOnAwake = false;
    booster->utilityFX = flame;
    scene.Tick(kStep);
  }
  /// One frame with one physics step; the forward speed it added.
  float StepGain() {
    const float before = body->Velocity().z;
    scene.Tick(kStep);
    return body->Velocity().z - before;
  }

  Scene scene;
  Rigidbody* body = nullptr;
  CarController* controller = nullptr;
  UtilitySystem* booster = nullptr;
  ParticleSystem* flame = nullptr;
};

// Per physics step: the doubled push for the first 2 s of a full boost, the plain push after,
// nothing once it ran out; the car's boost flag and the flame for exactly the run.
TEST_F(BoostTest, AFullBoostPushesDoubleForItsFirstTwoSecondsThenPlainUntilItEnds) {
  booster->Activate(0);
  EXPECT_TRUE(controller->boostMode);
  EXPECT_TRUE(flame->IsPlaying());
  int doubled = 0, plain = 0, steps = 0;
  while (controller->boostMode && steps < 400) {
    const float gain = StepGain();
    ++steps;
    if (std::abs(gain - 20 * kStep) < 1e-3f) {
      ++doubled;
      EXPECT_EQ(plain, 0) << "the doubled push comes first, step " << steps;
    } else if (std::abs(gain - 10 * kStep) < 1e-3f) {
      ++plain;
    } else {
      ADD_FAILURE() << "step " << steps << " gained " << gain;
    }
  }
  // 250 steps of 0.02 s; float steps may put the switch one step either way.
  EXPECT_NEAR(doubled, 100, 1);
  EXPECT_NEAR(doubled + plain, 250, 1);
  EXPECT_FALSE(flame->IsPlaying());
  EXPECT_NEAR(StepGain(), 0.0f, 1e-5f) << "no push after the end";
}

// The garage's 2 s test run of a 5 s booster never reaches the doubled part; an override
// duration is the run's length.
TEST_F(BoostTest, TheTestRunPushesPlainForTwoSeconds) {
  booster->TestRun();
  int steps = 0;
  while (controller->boostMode && steps < 400) {
    EXPECT_NEAR(StepGain(), 10 * kStep, 1e-3f) << "step " << steps;
    ++steps;
  }
  EXPECT_NEAR(steps, 100, 1);
}

// Reset buttons, a second start and a destroyed booster each leave one push or none, and never
// a car that keeps halving its damage.
TEST_F(BoostTest, StoppingRestartingOrLosingTheBoosterEndsTheBoostCleanly) {
  booster->Activate(0);
  scene.Tick(kStep);
  booster->StopAbility();
  EXPECT_FALSE(controller->boostMode);
  EXPECT_FALSE(flame->IsPlaying());
  EXPECT_NEAR(StepGain(), 0.0f, 1e-5f);

  booster->Activate(0);
  booster->Activate(0);
  EXPECT_NEAR(StepGain(), 20 * kStep, 1e-3f) << "a restart does not stack a second push";

  booster->gameObject()->SetActive(false);  // the part was destroyed mid-boost
  EXPECT_FALSE(controller->boostMode);
  EXPECT_NEAR(StepGain(), 0.0f, 1e-5f);
}

// Records the links the module makes with the ability buttons.
class RecordingAbilities : public AbilityManager {
 public:
  int links = 0, unlinks = 0;
  void LinkUtility(UtilitySystem&) override { ++links; }
  void UnlinkUtility(UtilitySystem&) override { ++unlinks; }
};

// A shield module links to the buttons, builds its bubble from the content template and takes
// it away again; it raises and resets the bubble through its ability.
TEST(ShieldModuleTest, BuildsItsBubbleLinksToTheButtonsAndDrivesTheBubble) {
  Scene scene;
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  Physics::LoadSettings(library.GetData("physics.json"));
  GameObject* root = scene.CreateObject("Managers");
  root->AddComponent<MainManager>();
  auto* abilities = root->AddComponent<RecordingAbilities>();
  GameObject* module =
      library.GetTemplate("generated/templates/car/ShieldGenerator_1.json").Instantiate(scene);
  auto* shield = module->GetComponent<UtilitySystem>();
  ASSERT_NE(shield, nullptr);
  EXPECT_EQ(shield->utilityType, UtilityType::Shield);
  EXPECT_EQ(shield->abilityType, AbilityType::ForceField);
  EXPECT_EQ(abilities->links, 1);
  ForceField* field = shield->forceField.Get();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->transform()->Parent(), nullptr) << "the bubble is its own object";
  scene.Tick(kStep);
  EXPECT_FALSE(field->IsUp());

  shield->Activate(0);
  EXPECT_TRUE(field->IsUp());
  EXPECT_TRUE(shield->utilityFX->IsPlaying());
  EXPECT_FLOAT_EQ(shield->utilityFX->main.duration, shield->duration);
  scene.Tick(kStep);
  shield->StopAbility();
  EXPECT_FALSE(field->IsUp());
  EXPECT_FALSE(shield->utilityFX->IsPlaying());

  Ref<GameObject> bubble = field->gameObject();
  scene.Destroy(module);
  scene.Tick(kStep);
  EXPECT_FALSE(bubble) << "the bubble goes with its module";
  EXPECT_EQ(abilities->unlinks, 1);
}

}  // namespace
