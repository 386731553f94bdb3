#include <gtest/gtest.h>

#include "ScreenFixture.h"

using namespace scrap;

namespace {

class ProgressBarTest : public test::ScreenFixture {
 protected:
  // Puts the car on point i of the current stage's spline and lets the bar see it.
  void CarAtPoint(int i) {
    SplineComputer* spline = StageSpline(levelManager->currentLevel, levelManager->currentStage);
    car->SetPosition(spline->GetPointPosition(i));
    Seconds(1.0f / 60.0f);
  }
  bool TickShown(int mark) {
    return bar->marks[static_cast<size_t>(mark)]
        ->transform()
        ->GetChild(0)
        ->gameObject()
        ->ActiveSelf();
  }
  Color MarkColor(int mark) { return bar->marks[static_cast<size_t>(mark)]->color; }
};

TEST_F(ProgressBarTest, RegistersWithTheScreensBeforeItsFirstFrame) {
  Build({});
  EXPECT_EQ(manager->progressBar.Get(), nullptr);
  Seconds(1.0f / 60.0f);
  EXPECT_EQ(manager->progressBar.Get(), bar);
}

// Each stage covers a third of the bar: its first spline point shows (stage - 1) x 0.33, its
// last point a third more; beyond the end the fill stops at 1.
TEST_F(ProgressBarTest, FillAtTheFirstAndLastPointOfEveryStage) {
  Build({.level = 2, .stage = 1});
  Seconds(1.0f / 60.0f);  // the saved place loads
  for (int stage = 1; stage <= 3; ++stage) {
    SCOPED_TRACE(stage);
    levelManager->currentStage = stage;
    CarAtPoint(0);
    EXPECT_NEAR(bar->currentFill, (stage - 1) * 0.33f, 1e-5f);
    EXPECT_NEAR(fill->fillAmount, bar->currentFill, 1e-6f);
    CarAtPoint(5);
    EXPECT_NEAR(bar->GetPercentRemaining(), 1.0f, 1e-5f);
    EXPECT_NEAR(bar->currentFill, (stage - 1) * 0.33f + 1.0f / 3.0f, 1e-5f);
  }
  EXPECT_LT(bar->currentFill, 1.0f) << "the end of stage 3 is just under full";
  EXPECT_NEAR(std::stof(Dump("progress")), bar->currentFill, 1e-5f);
  SplineComputer* spline = StageSpline(2, 3);
  car->SetPosition(spline->GetPointPosition(5) + Vector3(0, 0, 30));
  Seconds(1.0f / 60.0f);
  EXPECT_GT(bar->GetPercentRemaining(), 1.0f) << "not clamped itself";
  EXPECT_EQ(bar->currentFill, 1.0f);
}

TEST_F(ProgressBarTest, SetupTicksThePassedStagesAndCheckMarkTheCurrentOne) {
  Build({.level = 2, .stage = 3});
  Seconds(1.0f / 60.0f);
  bar->SetupLevelBar();
  EXPECT_EQ(levelText->Text(), "LEVEL 2");
  for (int m : {1, 2}) {
    EXPECT_EQ(MarkColor(m), kChecked);
    EXPECT_TRUE(TickShown(m));
  }
  EXPECT_FALSE(TickShown(3));
  bar->CheckMark();  // the finish window, before the level advances
  EXPECT_TRUE(TickShown(3));
  Seconds(0.6f);
  EXPECT_EQ(MarkColor(3), kChecked);
  EXPECT_EQ(bar->marks[3]->transform()->LocalScale(), Vector3(1)) << "the punch settles";
}

// The bar's handler runs after the level manager's, so it sees the stage already advanced to.
TEST_F(ProgressBarTest, CheckpointHidesAndFreezesTheBarALevelEndDoesNot) {
  Build({.level = 2, .stage = 1});
  SettleGarage();
  ASSERT_EQ(barGroup->alpha, 1.0f);
  CarAtPoint(5);
  EventManager::OnLevelEnd.Raise();  // stage 1 of level 2 finished: a checkpoint
  ASSERT_EQ(levelManager->currentStage, 2);
  EXPECT_TRUE(bar->stopBar);
  const float frozen = bar->currentFill;
  CarAtPoint(3);
  EXPECT_EQ(bar->currentFill, frozen);
  Seconds(0.6f);
  EXPECT_EQ(barGroup->alpha, 0.0f);
  bar->ShowBar();
  Seconds(0.6f);
  EXPECT_EQ(barGroup->alpha, 1.0f);
  EXPECT_FALSE(bar->stopBar);

  levelManager->currentStage = 3;
  EventManager::OnLevelEnd.Raise();  // the level's last stage: the next stage is 1
  ASSERT_EQ(levelManager->currentStage, 1);
  EXPECT_FALSE(bar->stopBar);
  Seconds(0.6f);
  EXPECT_EQ(barGroup->alpha, 1.0f) << "a finished level leaves the bar to OnLevelChange";
}

TEST_F(ProgressBarTest, LevelChangeHidesTheBarThenResetsItForTheNewLevel) {
  Build({.level = 2, .stage = 3});
  SettleGarage();
  EXPECT_EQ(MarkColor(2), kChecked);
  bar->CheckMark();
  levelManager->currentLevel = 3;
  levelManager->currentStage = 1;
  EventManager::OnLevelChange.Raise();
  EXPECT_TRUE(bar->stopBar);
  EXPECT_EQ(levelText->Text(), "LEVEL 2") << "reset only once hidden";
  Seconds(0.6f);
  EXPECT_EQ(barGroup->alpha, 0.0f);
  for (int m = 1; m <= 3; ++m) {
    EXPECT_EQ(MarkColor(m), kGray) << m;
    EXPECT_FALSE(TickShown(m)) << m;
  }
  EXPECT_EQ(levelText->Text(), "LEVEL 3");
  EXPECT_FALSE(bar->stopBar);
}

TEST_F(ProgressBarTest, HandlersLeaveWithTheBar) {
  Build({});
  Seconds(1.0f / 60.0f);
  const int end = EventManager::OnLevelEnd.Count();
  const int change = EventManager::OnLevelChange.Count();
  scene.Destroy(bar);
  Seconds(1.0f / 60.0f);
  EXPECT_EQ(EventManager::OnLevelEnd.Count(), end - 1);
  EXPECT_EQ(EventManager::OnLevelChange.Count(), change - 1);
  EXPECT_EQ(Dump("progress"), "");
}

}  // namespace
