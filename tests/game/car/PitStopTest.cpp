/*
 * Lets the content car and a pit stop meet under real physics and checks when the stop takes hold,
 * how its pull grows and what ends it. An arrival raises the static OnLevelEnd, the fixture's
 * ArrivalFlow counts it and makes the stage current, and that starts the hold. The event lists
 * outlive a test, so the fixture takes its handler off again when it is destroyed. Time moves only
 * through Step, 50 steps to the second, so the step counts below are the timings being tested.
 */
#include <gtest/gtest.h>

#include "CarFixture.h"
#include "game/core/LevelManager.h"
#include "game/core/PitStop.h"
#include "game/core/StageController.h"

using namespace scrap;
using namespace scrap::test;

namespace {

// Stands in for the stage finish of the level flow: the arrival makes the next stage current.
class ArrivalFlow : public Component {
 public:
  // While this gives no stage, an arrival is counted and nothing else happens.
  Ref<StageController> next;
  int count = 0;
  void Finish() {
    ++count;
    if (StageController* s = next.Get()) s->Init(false);
  }
};

// The content car, a level manager with its checkpoint, and a pit stop with a flag and its
// levitation effect on a stage.
class PitStopTest : public ::testing::Test, public CarFixture {
 protected:
  PitStopTest() {
    GameObject* levels = scene.CreateStaged("Levels");
    levelManager = levels->AddComponent<LevelManager>();
    GameObject* cp = scene.CreateStaged("CheckPoint", levels->transform());
    levelManager->checkPoint = cp->transform();
    scene.Activate(levels);
    stop = MakePitStop(20);
    flow = scene.CreateObject("Flow")->AddComponent<ArrivalFlow>();
    // MakePitStop has filled in stage by now; done earlier, this would hand over null and no
    // arrival would start a hold.
    flow->next = stage;
    EventManager::OnLevelEnd += GameAction::Bind(flow, &ArrivalFlow::Finish);
  }
  // Binding the same component and method again gives an equal action, which is how the entry is
  // found. The scene belongs to a base class, so flow is still alive here.
  ~PitStopTest() override {
    EventManager::OnLevelEnd -= GameAction::Bind(flow, &ArrivalFlow::Finish);
  }

  // Also overwrites stage, so a second call would leave the fixture pointing at the later stage.
  PitStop* MakePitStop(float z) {
    GameObject* stageObject = scene.CreateStaged("Stage");
    stage = stageObject->AddComponent<StageController>();
    GameObject* go = scene.CreateStaged("PitStop", stageObject->transform());
    go->transform()->SetPosition({0, 0, z});
    auto* box = go->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize({6, 4, 1});
    auto* p = go->AddComponent<PitStop>();
    GameObject* flag = scene.CreateStaged("Flag", go->transform());
    auto* r = flag->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::make_shared<Material>());
    p->flagRenderer = r;
    GameObject* fx = scene.CreateStaged("Levitate", go->transform());
    p->levitatFX = fx->AddComponent<ParticleSystem>();
    p->apron = scene.CreateStaged("Apron", go->transform());
    stage->pitStop = p;
    scene.Activate(stageObject);
    p->levitatFX->Stop();
    return p;
  }
  LevelManager* levelManager = nullptr;
  StageController* stage = nullptr;
  PitStop* stop = nullptr;
  ArrivalFlow* flow = nullptr;
};

TEST_F(PitStopTest, ThePullRampsOverTwoSecondsAndStartingEarlyLeavesItAtFullStrength) {
  stop->Init(false);
  EXPECT_TRUE(stop->carParkMode) << "a stage finish holds at once";
  EXPECT_TRUE(stop->levitatFX->IsPlaying());
  EXPECT_FALSE(stop->finishCollider->Enabled());
  Step(50);
  // 50 steps are one second, half of the ramp: 25 of 50 and 2500 of 5000. One step adds 0.5 and
  // 50, so the tolerances allow two steps.
  EXPECT_NEAR(stop->currentMagnetForce, 25.0f, 1.0f);
  EXPECT_NEAR(stop->currentTorqueForce, 2500.0f, 100.0f);
  EventManager::OnLevelStart.Raise();  // pressed start during the ramp
  EXPECT_FALSE(stop->carParkMode);
  EXPECT_FLOAT_EQ(stop->currentMagnetForce, 50.0f);
  EXPECT_FLOAT_EQ(stop->currentTorqueForce, 5000.0f);
  EXPECT_FALSE(stop->delayedParkRoutine.IsRunning());
  EXPECT_FALSE(stop->levitatFX->IsPlaying());
  EventManager::OnRestart.Raise();
  EXPECT_TRUE(stop->levitatFX->IsPlaying());

  // Once the ramp has ended, a start no longer clears the hold here (the level start does).
  stop->Init(false);
  // 2.02 seconds, one step past the end of the ramp.
  Step(101);
  EXPECT_FLOAT_EQ(stop->currentMagnetForce, 50.0f);
  EXPECT_FALSE(stop->delayedParkRoutine.IsRunning());
  EventManager::OnLevelStart.Raise();
  EXPECT_TRUE(stop->carParkMode);

  // Released: no handlers.
  stage->Deactivate();
  stop->carParkMode = false;
  // The same raise turned the effect on earlier in this test; that it now stays off shows the
  // handler is gone.
  EventManager::OnRestart.Raise();
  EXPECT_FALSE(stop->levitatFX->IsPlaying());
}

TEST_F(PitStopTest, AtLoadTheFlagGoesAtOnceAndTheCarIsDockedAfterOneSecond) {
  BuildCar(true);
  // Starting from zero, the 5 seen later can only come from docking.
  body->SetDrag(0);
  stage->Init(true);
  EXPECT_FALSE(stop->flagRenderer->gameObject()->ActiveSelf());
  EXPECT_FALSE(stop->carParkMode);
  // 0.9 seconds, just short of docking; the ten steps after it lead to 1.1.
  Step(45);
  EXPECT_FLOAT_EQ(body->Drag(), 0.0f);
  Step(10);
  EXPECT_FLOAT_EQ(body->Drag(), 5.0f);
  EXPECT_TRUE(stop->carParkMode);
  // At most 0.1 seconds of ramp have run, about 2.5 of 50. A ramp begun at load would already be
  // near 27.
  EXPECT_LT(stop->currentMagnetForce, 5.0f) << "the ramp starts after docking";
}

TEST_F(PitStopTest, OneArrivalEndsTheStageOnceAndTheCarIsHeldAtTheCheckpoint) {
  BuildCar(true);
  levelManager->checkPoint->SetPosition({0, 2.26f, 20});
  Step(25);
  EXPECT_FALSE(stop->apron->ActiveSelf()) << "no apron stands in the way of an arriving car";
  EventManager::OnLevelStart.Raise();
  Step(150);
  EXPECT_EQ(flow->count, 1);
  EXPECT_TRUE(stop->apron->ActiveSelf()) << "the waiting car's apron, once the stage is current";
  EXPECT_FALSE(stop->finishCollider->Enabled());
  EXPECT_TRUE(stop->carParkMode);
  Step(100);
  EXPECT_FALSE(stop->flagRenderer->gameObject()->ActiveSelf()) << "faded away";
  EXPECT_FLOAT_EQ(stop->flagRenderer->GetMaterial()->GetFloat("_Transparency"), 1.0f);
  EXPECT_LT(glm::distance(body->WorldCenterOfMass(), levelManager->checkPoint->Position()), 1.0f);
  EXPECT_FLOAT_EQ(body->Drag(), 5.0f) << "the car's own finish raised its drag";
  // Two more seconds at the stop add no second arrival, since the finish collider went off with
  // the first.
  EXPECT_EQ(flow->count, 1);
}

TEST_F(PitStopTest, OnlyTheCarFinishesAStage) {
  GameObject* crate = scene.CreateObject("Crate");
  // Dropped over the trigger, the crate would end the stage if any rigid body counted as an
  // arrival.
  crate->transform()->SetPosition({0, 3, 20});
  crate->AddComponent<Rigidbody>();
  crate->AddComponent<BoxCollider>();
  Step(60);
  EXPECT_EQ(flow->count, 0);
}

}  // namespace
