// What a long session leaves behind, on the shipped scene: a level the car has left keeps its
// root in the list and nothing else (its road meshes, navigation, stage objects and spawn points
// are gone), the event lists and the live objects do not grow level after level, and a restart
// leaves nothing pooled out; the heaps give a left level's large blocks back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "e2e/RunExe.h"
#include "game/core/EventManager.h"
#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/StageController.h"
#include "game/track/SpawnPoint.h"
#include "platform/Engine.h"
#include "platform/engine/RecyclingHeap.h"
#include "platform/Nav.h"
#include "platform/Pool.h"
#include "platform/Spline.h"
#include "TestSteps.h"

namespace fs = std::filesystem;
using namespace scrap;

namespace {


class LevelReleaseTest : public ::testing::Test {
 protected:
  LevelReleaseTest() : data(test::MakeTempDir("level-release")), library(SCRAPLINE_SOURCE_CONTENT) {
    Log::SetEchoToStderr(false);
    GameServices::Install(scene, library, data);
    Settings::SetFloat("Version", 0.25f);
    Settings::SetInt("Level", 4);
    Settings::SetInt("Stage", 1);
    library.GetTemplate("scenes/main.json").Instantiate(scene);
    Seconds(3);
  }
  ~LevelReleaseTest() override {
    Log::SetEchoToStderr(true);
    fs::remove_all(data);
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) scene.Tick(kFrame);
  }
  LevelManager& Levels() { return *MainManager::Instance()->levelManager.Get(); }
  // The car reaches the next pit stop; then the finish window, the level left behind sliding
  // away and the next track being laid and walked over get their seconds.
  void FinishStage() {
    EventManager::Instance()->LevelEndEvent();
    Seconds(5);
  }
  void FinishLevels(int levels) {
    for (int i = 0; i < 3 * levels; ++i) FinishStage();
  }

  // What the scene holds outside the live levels, and the handlers of the level events.
  struct Census {
    int objectsOutsideLiveLevels = 0;
    int roadMeshes = 0, navSurfaces = 0, spawnPoints = 0;  // in the whole scene
    int handlers = 0;
  };
  Census Take() {
    Census c;
    c.objectsOutsideLiveLevels = scene.ObjectCount();
    for (const auto& level : Levels().levelList) {
      if (!level) continue;
      c.objectsOutsideLiveLevels -= 1;
      if (level->gameObject()->ActiveSelf())
        c.objectsOutsideLiveLevels -= level->ContentObjectCount();
    }
    std::vector<SplineMesh*> roads;
    std::vector<NavSurface*> surfaces;
    std::vector<SpawnPoint*> points;
    scene.FindObjectsOfType(roads, true);
    scene.FindObjectsOfType(surfaces, true);
    scene.FindObjectsOfType(points, true);
    c.roadMeshes = static_cast<int>(roads.size());
    c.navSurfaces = static_cast<int>(surfaces.size());
    c.spawnPoints = static_cast<int>(points.size());
    c.handlers = EventManager::OnLevelStart.Count() + EventManager::OnRestart.Count() +
                 EventManager::OnLevelEnd.Count();
    return c;
  }
  // Road meshes, navigation surfaces or spawn points under the listed levels, but for those
  // left behind in [from, to).
  int OutsideLeftBehind(int (*count)(LevelController&), int from, int to) {
    int n = 0;
    for (size_t i = 0; i < Levels().levelList.size(); ++i) {
      LevelController* level = Levels().levelList[i].Get();
      const int index = static_cast<int>(i);
      if (level && (index < from || index >= to)) n += count(*level);
    }
    return n;
  }
  template <class T>
  static int Under(LevelController& level) {
    std::vector<T*> found;
    level.gameObject()->GetComponentsInChildren<T>(found, true);
    return static_cast<int>(found.size());
  }

  std::string data;
  ContentLibrary library;
  Scene scene;
};

TEST_F(LevelReleaseTest, LevelsLeftBehindKeepOnlyTheirRootAndNothingGrowsPerLevel) {
  FinishLevels(3);  // levels 4, 5 and 6 (the first generated one) played
  ASSERT_EQ(Levels().currentLevel, 7);
  // The meshes and navigation of the current generated level, to see them go once it is left.
  LevelController* seven = Levels().levelList[7].Get();
  ASSERT_NE(seven, nullptr);
  std::vector<std::weak_ptr<MeshData>> meshes;
  std::vector<Ref<NavSurface>> surfaces;
  for (int s = 1; s <= 3; ++s) {
    StageController* stage = seven->Stage(s);
    ASSERT_NE(stage, nullptr);
    auto* road = stage->gameObject()->GetComponent<SplineMesh>();
    auto* surface = stage->gameObject()->GetComponent<NavSurface>();
    ASSERT_TRUE(road && surface);
    ASSERT_GT(road->Mesh().TriangleCount(), 0);
    ASSERT_TRUE(surface->HasNavMesh());
    meshes.push_back(road->SharedMesh());
    surfaces.emplace_back(surface);
  }
  const Census before = Take();

  FinishLevels(3);  // levels 7, 8 and 9
  ASSERT_EQ(Levels().currentLevel, 10);
  ASSERT_EQ(Levels().levelList.size(), 12u) << "every level stays listed, left behind or not";
  for (int index = 4; index < 10; ++index) {  // the ones played here
    LevelController* level = Levels().levelList[static_cast<size_t>(index)].Get();
    ASSERT_NE(level, nullptr) << "level " << index;
    EXPECT_FALSE(level->gameObject()->ActiveSelf()) << "level " << index;
    EXPECT_EQ(level->ContentObjectCount(), 0) << "level " << index;
    EXPECT_EQ(level->Stage(1), nullptr) << "level " << index;
  }
  for (size_t i = 0; i < meshes.size(); ++i) {
    EXPECT_TRUE(meshes[i].expired()) << "road mesh of stage " << i + 1 << " of level 7";
    EXPECT_FALSE(surfaces[i]) << "navigation of stage " << i + 1 << " of level 7";
  }
  const Census after = Take();
  EXPECT_EQ(after.objectsOutsideLiveLevels, before.objectsOutsideLiveLevels);
  EXPECT_EQ(after.handlers, before.handlers) << "no subscription outlives its stage";
  // Every road, surface and spawn point in the scene belongs to a level not left behind (the
  // two live ones, and those before the saved level, never played here).
  EXPECT_EQ(after.roadMeshes, OutsideLeftBehind(&Under<SplineMesh>, 4, 10));
  EXPECT_EQ(after.navSurfaces, OutsideLeftBehind(&Under<NavSurface>, 4, 10));
  EXPECT_EQ(after.spawnPoints, OutsideLeftBehind(&Under<SpawnPoint>, 4, 10));
}

// The large blocks a left level's collision trees, navigation and crowd held go back to the
// system once it is released, instead of waiting in the recycling heap for good.
TEST_F(LevelReleaseTest, ALeftLevelsLargeBlocksGoBackToTheSystem) {
  auto largeWaiting = [] {
    size_t bytes = 0;
    for (size_t block = 32 * 1024; block <= 4 * 1024 * 1024; block *= 2)
      bytes += recycling_heap::Waiting(block - 16) * block;
    return bytes;
  };
  FinishStage();
  FinishStage();
  EventManager::Instance()->LevelEndEvent();  // level 4 is left: released 3 s on
  Seconds(3.5f);
  ASSERT_EQ(Levels().levelList[4]->ContentObjectCount(), 0);
  const size_t released = largeWaiting();
  ASSERT_GT(released, 0u) << "the level's large blocks wait on the lists once it is gone";
  // They go back to the system 3 s after the release: none waits then (kept, a fifth of them
  // would still wait here, the next level having taken the rest again).
  Seconds(3);
  EXPECT_EQ(largeWaiting(), 0u);
}

TEST_F(LevelReleaseTest, ARestartLeavesNothingPooledOut) {
  // Twice on the same stage (the second time from reused instances), then on the next stage.
  for (int round = 0; round < 3; ++round) {
    if (round == 2) FinishStage();
    SCOPED_TRACE("round " + std::to_string(round));
    Levels().StartLevel();
    StageController* stage = Levels().CurrentLevelController()->Stage(Levels().currentStage);
    ASSERT_NE(stage, nullptr);
    ASSERT_FALSE(stage->spawnPoints.empty());
    // The car's activator sweeps over every spawn point of the stage.
    for (auto& point : stage->spawnPoints) {
      if (SpawnPoint* p = point.Get()) p->Fire();
    }
    Seconds(1);
    ASSERT_GT(Pool::Manager()->SpawnedCount(), 0);
    Levels().RestartLevel();
    EXPECT_EQ(Pool::Manager()->SpawnedCount(), 0);
    Seconds(1);
    EXPECT_EQ(Pool::Manager()->SpawnedCount(), 0) << "nothing comes back out a second later";
  }
}

}  // namespace
