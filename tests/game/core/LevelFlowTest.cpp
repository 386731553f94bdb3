/*
 * Plays the level flow without driving: tests load a saved place, then finish stages or restart by
 * direct calls or bus events, and check which level and stage are current and which objects are
 * on. The fixture builds the whole tree staged and activates it last; Load then writes the
 * settings before the first tick reads them. In levelList, entries 1 to 5 are the hand-made levels
 * and generated ones are appended behind them. Entry n is therefore level n in a game played
 * through from the hand-made levels, while a game loaded at level 12 has that level at entry 6.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "game/core/EventManager.h"
#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/PitStop.h"
#include "game/core/StageController.h"
#include "game/track/ProceduralLevel.h"
#include "game/track/ProceduralManager.h"
#include "game/track/SpawnPoint.h"
#include "platform/Engine.h"
#include "platform/Spline.h"

using namespace scrap;

namespace {

// A generated level: three stage splines (inactive until laid), each with a pit stop object.
nlohmann::json LevelTemplate() {
  // References in the template are paths by name, so the stage names built here must match those
  // in the stages and splines lists below.
  nlohmann::json stages = nlohmann::json::array();
  for (int s = 1; s <= 3; ++s) {
    stages.push_back(
        {{"name", "Stage_" + std::to_string(s)},
         {"active", false},
         {"components",
          {{{"type", "SplineComputer"}},
           {{"type", "StageController"},
            {"spawnerParent", "Stage_" + std::to_string(s)},
            {"pitStop", "Stage_" + std::to_string(s) + "/PitStop"}}}},
         {"children", {{{"name", "PitStop"}, {"components", {{{"type", "PitStop"}}}}}}}});
  }
  // The leading null makes entry n of stages the stage n. The splines list has no such filler, so
  // its entry 0 belongs to stage 1.
  return {{"name", "Generated"},
          {"components",
           {{{"type", "LevelController"}, {"stages", {nullptr, "Stage_1", "Stage_2", "Stage_3"}}},
            {{"type", "ProceduralLevel"}, {"splines", {"Stage_1", "Stage_2", "Stage_3"}}}}},
          {"children", stages}};
}

// Five hand-made levels of three 100-unit stages each, laid end to end along z from 0.
class LevelFlowTest : public ::testing::Test {
 protected:
  // The library gets a path with no content behind it; the one template it serves is added below.
  // Log echo is off for the length of a test and the destructor turns it on again.
  LevelFlowTest() : library("/nonexistent") {
    Log::SetEchoToStderr(false);
    scene.AddSubsystem<SettingsStore>();
    const Template& level = library.AddTemplate("templates/level.json", LevelTemplate());
    GameObject* root = scene.CreateStaged("Root");
    root->AddComponent<MainManager>();
    root->AddComponent<EventManager>();
    auto* procedural = root->AddComponent<ProceduralManager>();
    // A single key keeps the curve at 12 for any level, which is the spline point count the load
    // test expects.
    procedural->levelLength = AnimationCurve{{0, 12, 0, 0}};
    GameObject* levelsObject = scene.CreateStaged("Levels", root->transform());
    for (int l = 1; l <= 5; ++l) MakeHandMade(levelsObject, l);
    manager = levelsObject->AddComponent<LevelManager>();
    manager->levelTemplate.target = &level;
    GameObject* cp = scene.CreateStaged("CheckPoint", root->transform());
    manager->checkPoint = cp->transform();
    GameObject* car = scene.CreateStaged("Car", root->transform());
    car->transform()->SetPosition({0, 0, 0});
    manager->car = car->transform();
    // Comes last so that activation finds the references set. levelList is filled from here on:
    // one test indexes it before the first tick.
    scene.Activate(root);
  }
  ~LevelFlowTest() override { Log::SetEchoToStderr(true); }
  void MakeHandMade(GameObject* parent, int l) {
    GameObject* go = scene.CreateStaged("Level_" + std::to_string(l), parent->transform());
    go->SetActive(false);
    auto* level = go->AddComponent<LevelController>();
    // An empty entry 0, so that stages are counted from 1 as in the template.
    level->stages.emplace_back();
    for (int s = 1; s <= 3; ++s) {
      GameObject* st = scene.CreateStaged("Stage_" + std::to_string(s), go->transform());
      auto* spline = st->AddComponent<SplineComputer>();
      // Stages follow each other without gaps: level 2, stage 3 starts at (3 + 2) * 100 = 500.
      float z0 = ((l - 1) * 3 + (s - 1)) * 100.0f;
      std::vector<SplinePoint> pts(6);
      // Six points 20 apart cover 0 to 100, so the last one lies where the next stage begins.
      for (int i = 0; i < 6; ++i) pts[static_cast<size_t>(i)].position = {0, 1, z0 + i * 20.0f};
      spline->SetPoints(pts);
      scene.CreateStaged("Spawn", st->transform())->AddComponent<SpawnPoint>();
      auto* stage = st->AddComponent<StageController>();
      GameObject* pit = scene.CreateStaged("PitStop", st->transform());
      pit->transform()->SetLocalPosition({0, 1.5f, z0});
      stage->pitStop = pit->AddComponent<PitStop>();
      level->stages.emplace_back(stage);
    }
  }
  // Starts the game on a saved place: the registry's first frame loads it.
  void Load(int level = 0, int stage = 0) {
    // These must be in the store before the tick below. With level 0 the place is left unsaved,
    // which gives the start of a fresh game.
    Settings::SetFloat("Version", 0.25f);
    Settings::SetString("ModulesInserted", "AQ==");
    if (level > 0) {
      Settings::SetInt("Level", level);
      Settings::SetInt("Stage", stage);
    }
    Frames(1);
  }
  // 60 frames make one second of game time.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(1.0f / 60.0f);
  }
  // Looks a level up by its entry, not its number; the name tells which level really sits there.
  std::string LevelName(int index) {
    return manager->levelList[static_cast<size_t>(index)]->gameObject()->Name();
  }
  Scene scene;
  ContentLibrary library;
  LevelManager* manager;
};

TEST_F(LevelFlowTest, FreshStoreStartsAtLevelOneStageOneOverItsPitStop) {
  Load();
  EXPECT_EQ(manager->currentLevel, 1);
  EXPECT_EQ(manager->currentStage, 1);
  Transform* pit = manager->currentPitStop->transform();
  ASSERT_NE(pit, nullptr);
  EXPECT_NEAR(pit->Position().z, 0.0f, 1e-4f);
  // The pit stop is at height 1.5, so the checkpoint hangs at 3.76.
  EXPECT_NEAR(manager->checkPoint->Position().y, pit->Position().y + 2.26f, 1e-4f);
  EXPECT_NEAR(manager->car->Position().x, pit->Position().x, 1e-4f);
  EXPECT_NEAR(manager->car->Position().z, pit->Position().z, 1e-4f);
  EXPECT_TRUE(manager->levelList[1]->gameObject()->ActiveSelf());
  // The level after the current one is switched on too, so the road ahead exists before it is
  // reached.
  EXPECT_TRUE(manager->levelList[2]->gameObject()->ActiveSelf());
  EXPECT_TRUE(manager->levelList[1]->Stage(1)->IsCurrent());
}

TEST_F(LevelFlowTest, FinishingLevelsKeepsTheNextOnesAndEntryNIsLevelN) {
  Load(4, 3);
  manager->FinishLevel();  // stage 3 of level 4
  EXPECT_EQ(manager->currentLevel, 5);
  EXPECT_EQ(manager->currentStage, 1);
  // Entry 0, five hand-made levels and level 6. Entering level 5 makes level 6, and entering level
  // 6 below makes level 7, so one level is kept ready ahead.
  ASSERT_EQ(manager->levelList.size(), 7u);
  EXPECT_EQ(LevelName(6), "Level_6") << "generated at once";
  // Two finishes go from stage 1 to stage 3 within level 5 and add no level.
  for (int s = 1; s <= 2; ++s) manager->FinishLevel();
  EXPECT_EQ(manager->currentStage, 3);
  EXPECT_EQ(Settings::GetInt("Stage"), 3) << "the store holds the stage the car parked at";
  manager->FinishLevel();  // stage 3 of level 5
  ASSERT_EQ(manager->levelList.size(), 8u);
  EXPECT_EQ(LevelName(7), "Level_7");
  EXPECT_EQ(manager->currentLevel, 6);
  EXPECT_EQ(manager->CurrentLevelController(), manager->levelList[6].Get());
  // Four seconds, as laying the tracks and sliding the old level away take several frames.
  Frames(240);  // tracks laid, left-behind level slid away and switched off
  EXPECT_FALSE(manager->levelList[5]->gameObject()->ActiveSelf());
  EXPECT_GT(manager->levelList[7]
                ->gameObject()
                ->GetComponent<ProceduralLevel>()
                ->splines[0]
                ->PointCount(),
            0);
}

TEST_F(LevelFlowTest, LoadingAGeneratedLevelBuildsItAtOnceAndTheNextOneASecondLater) {
  Load(12, 2);
  // The hand-made levels keep their entries even though the game starts beyond them, so level 12
  // lands at 6.
  ASSERT_EQ(manager->levelList.size(), 7u);
  EXPECT_EQ(LevelName(6), "Level_12");
  LevelController* level = manager->levelList[6].Get();
  EXPECT_TRUE(level->Stage(2)->IsCurrent());
  EXPECT_EQ(level->gameObject()->GetComponent<ProceduralLevel>()->splines[0]->PointCount(), 12);
  EXPECT_EQ(manager->CurrentLevelController(), level);
  // Together with the frame inside Load this passes the one-second wait for the next level. The
  // appended entry must not change which level is current.
  Frames(60);
  ASSERT_EQ(manager->levelList.size(), 8u);
  EXPECT_EQ(LevelName(7), "Level_13");
  EXPECT_EQ(manager->CurrentLevelController(), level);
}

TEST_F(LevelFlowTest, AGeneratedLevelLoadedAtTheOriginIsAloneWithItsNextLevel) {
  // Hand-made levels left switched on in the scene would lie under the generated road.
  for (int l = 1; l <= 2; ++l)
    manager->levelList[static_cast<size_t>(l)]->gameObject()->SetActive(true);
  Load(12, 2);
  Frames(61);
  // Goes through all five, not just the two switched on above.
  for (int l = 1; l <= 5; ++l) {
    EXPECT_FALSE(manager->levelList[static_cast<size_t>(l)]->gameObject()->ActiveSelf()) << l;
  }
  EXPECT_TRUE(manager->levelList[6]->gameObject()->ActiveSelf());
  EXPECT_TRUE(manager->levelList[7]->gameObject()->ActiveSelf());
}

TEST_F(LevelFlowTest, FinishingAStageOfALoadedGeneratedLevelMovesOnWithinIt) {
  Load(12, 2);
  Frames(61);  // level 13 is made
  LevelController* level = manager->levelList[6].Get();
  manager->FinishLevel();
  // The old stage has to let go before the next one takes over, or both would answer the same
  // events.
  EXPECT_FALSE(level->Stage(2)->IsCurrent()) << "stage 2 of level 12 is released";
  EXPECT_TRUE(level->Stage(3)->IsCurrent());
  EXPECT_EQ(manager->currentPitStop.Get(), level->Stage(3)->pitStop.Get());
  EXPECT_EQ(manager->GetCurrentSpline(), level->Stage(3)->spline.Get());
  EXPECT_EQ(Settings::GetInt("Stage"), 3);
  manager->FinishLevel();  // the end of level 12
  EXPECT_FALSE(level->Stage(3)->IsCurrent());
  EXPECT_EQ(manager->currentLevel, 13);
  EXPECT_EQ(manager->currentStage, 1);
  // Entry 0, five hand-made levels, then levels 12, 13 and 14.
  ASSERT_EQ(manager->levelList.size(), 9u);
  EXPECT_EQ(LevelName(8), "Level_14");
  EXPECT_TRUE(manager->levelList[7]->Stage(1)->IsCurrent());
}

TEST_F(LevelFlowTest, RestartRecentresTheWorldOnlyBeyondTwoThousand) {
  Load();
  // Stage 1's pit stop is already at z 0, where a shift to the origin could not be seen; stage 2's
  // at 100 makes it visible.
  manager->currentPitStop = manager->levelList[1]->Stage(2)->pitStop.Get();  // z 100
  for (float z : {1999.0f, 2000.0f}) {
    manager->car->SetPosition({0, 1, z});
    manager->RestartLevel();
    EXPECT_NEAR(manager->currentPitStop->transform()->Position().z, 100.0f, 1e-3f)
        << "no shift at " << z;
  }
  // The smallest float above 2000, which shows that the limit itself does not yet count as beyond.
  manager->car->SetPosition({0, 1, std::nextafter(2000.0f, 2001.0f)});
  manager->RestartLevel();
  // The shift brings the current pit stop from 100 to the origin, and the restarted car is set
  // down there with it.
  EXPECT_NEAR(manager->currentPitStop->transform()->Position().z, 0.0f, 1e-3f);
  EXPECT_NEAR(manager->car->Position().z, 0.0f, 1e-3f);
}

}  // namespace

namespace {

// Makes a stage's handlers visible from outside: its level start switches the spawn points on and
// its level finish switches them off. Empty entries are skipped, and a stage without spawn points
// gives false.
bool SpawnPointsActive(StageController* stage) {
  for (auto& p : stage->spawnPoints) {
    if (p && p->gameObject()->ActiveSelf()) return true;
  }
  return false;
}

TEST_F(LevelFlowTest, FinishDuringTheRaiseReleasesTheOldStageAndWakesOnlyTheNextLater) {
  Load();
  StageController* first = manager->levelList[1]->Stage(1);
  StageController* second = manager->levelList[1]->Stage(2);
  EventManager::Instance()->LevelStartEvent();
  EXPECT_TRUE(SpawnPointsActive(first));
  EXPECT_FALSE(SpawnPointsActive(second)) << "only the current stage listens";
  // Called directly because this stage is not subscribed yet. With its spawn points on, a finish
  // handler run too early would show by switching them off.
  second->LevelStart();  // as if it had woken: its LevelFinish must not run in this raise
  // The manager finishes the stage inside this raise, so first leaves the list and second joins it
  // while the handlers are still running.
  EventManager::Instance()->LevelEndEvent();
  EXPECT_FALSE(SpawnPointsActive(first)) << "the finished stage still ran its handler";
  EXPECT_TRUE(SpawnPointsActive(second)) << "the next stage subscribed during the raise";
  EXPECT_FALSE(first->IsCurrent());
  EXPECT_TRUE(second->IsCurrent());
  EXPECT_EQ(manager->currentStage, 2);
  // Now second is in the list from the beginning, so its own finish handler runs and the flow
  // moves on to stage 3.
  EventManager::Instance()->LevelEndEvent();  // the next pit stop
  EXPECT_FALSE(SpawnPointsActive(second));
  EXPECT_EQ(manager->currentStage, 3);
}

}  // namespace
