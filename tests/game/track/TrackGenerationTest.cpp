/*
 * Lays the track of a generated level and checks the points, pit stop positions and mesh sizes
 * that come out. The fixture stages a hand-made Level_1 and a ProceduralLevel under one
 * LevelManager and activates them together; a test then sets the generator's fields and calls
 * CreateTrack. With true the results can be read as soon as the call returns, with false they
 * appear only as the scene is ticked. The end point of one spline is the start of the next, within
 * a level and across levels.
 */
#include <gtest/gtest.h>

#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/PitStop.h"
#include "game/core/StageController.h"
#include "game/track/ProceduralLevel.h"
#include "platform/Engine.h"
#include "platform/Spline.h"

using namespace scrap;

namespace {

// Level 1 by hand (stage splines ending at z 100, 200, 300 and height 3) and a generated level
// after it whose three stage splines start inactive, as in the level template.
class TrackGenerationTest : public ::testing::Test {
 protected:
  // The tree stays staged until it is complete, so both levels already hang under the Levels
  // object when the LevelManager is added and activated. Level_1 has to be made first, because it
  // is the level the generated one continues from.
  TrackGenerationTest() {
    GameObject* root = scene.CreateStaged("Root");
    root->AddComponent<MainManager>();
    GameObject* levelsObject = scene.CreateStaged("Levels", root->transform());
    MakeLevel(levelsObject, "Level_1", false);
    generatedObject = MakeLevel(levelsObject, "Level_2", true);
    levels = levelsObject->AddComponent<LevelManager>();
    scene.Activate(root);
    generated = generatedObject->GetComponent<ProceduralLevel>();
    // Ten points make index 9 the last one, which the joint checks rely on.
    generated->numberOfPoints = 10;
  }
  GameObject* MakeLevel(GameObject* parent, const std::string& name, bool generatedLevel) {
    GameObject* go = scene.CreateStaged(name, parent->transform());
    auto* level = go->AddComponent<LevelController>();
    ProceduralLevel* procedural = generatedLevel ? go->AddComponent<ProceduralLevel>() : nullptr;
    // Entry 0 stays empty so that the stage number is the index: Stage(1) is the first real stage.
    level->stages.emplace_back();
    for (int s = 1; s <= 3; ++s) {
      GameObject* stageObject =
          scene.CreateStaged(name + "_Stage" + std::to_string(s), go->transform());
      auto* spline = stageObject->AddComponent<SplineComputer>();
      auto* stage = stageObject->AddComponent<StageController>();
      auto* mesh = stageObject->AddComponent<SplineMesh>();
      mesh->AddChannel("Surface");
      GameObject* pit = scene.CreateStaged("PitStop", stageObject->transform());
      stage->pitStop = pit->AddComponent<scrap::PitStop>();
      level->stages.emplace_back(stage);
      if (generatedLevel) {
        // Here the index is zero-based: splines[0] belongs to stage 1.
        procedural->splines.emplace_back(spline);
        stageObject->SetActive(false);
      } else {
        // Stage s runs from z = 100s - 50 to 100s. Stage 3 gives 250 to 300 at height 3, so a
        // level that follows has to begin at (0, 3, 300).
        std::vector<SplinePoint> pts(2);
        pts[0].position = {0, 3, s * 100.0f - 50};
        pts[1].position = {0, 3, s * 100.0f};
        pts[1].size = 2.0f;  // the record the next spline copies
        spline->SetPoints(pts);
      }
    }
    return go;
  }
  // Takes a zero-based index while PitStop takes the stage number, so Spline(i) and PitStop(i + 1)
  // belong to the same stage.
  SplineComputer* Spline(int stage) { return generated->splines[static_cast<size_t>(stage)].Get(); }
  Transform* PitStop(int stage) {
    return generatedObject->GetComponent<LevelController>()->Stage(stage)->pitStop->transform();
  }
  Scene scene;
  LevelManager* levels;
  GameObject* generatedObject;
  ProceduralLevel* generated;
};

TEST_F(TrackGenerationTest, InitialTrackStartsAtTheOriginAndIsBuiltAtOnce) {
  generated->CreateTrack(true);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Spline(i)->gameObject()->ActiveInHierarchy());
    EXPECT_EQ(Spline(i)->PointCount(), 10);
  }
  EXPECT_EQ(Spline(0)->GetPointPosition(0), Vector3(0));
  EXPECT_EQ(PitStop(1)->Position(), Vector3(0, 0.5f, 0));
  // Each later spline starts exactly where the one before it ends.
  for (int i = 1; i < 3; ++i) {
    // The comparison is exact on floats, with no tolerance, so a start point that is even slightly
    // off the previous end fails.
    EXPECT_EQ(Spline(i)->GetPointPosition(0), Spline(i - 1)->GetPointPosition(9));
    EXPECT_EQ(PitStop(i + 1)->Position(), Spline(i)->GetPointPosition(0) + Vector3(0, 0.5f, 0));
  }
  EXPECT_FLOAT_EQ(Spline(0)->GetPoint(3).size, 2.0f) << "points are copies of the start record";
}

TEST_F(TrackGenerationTest, LaterLevelsContinueFromStageThreeOfTheLevelBefore) {
  generated->CreateTrack(false);
  EXPECT_EQ(Spline(0)->PointCount(), 0) << "nothing is laid for 3 s";
  // 181 frames are about 3.02 s, one frame past the 3 s wait, so rounding in the summed frame
  // times does not matter. The second spline is due 0.3 s, or 18 frames, later and must still be
  // empty.
  for (int i = 0; i < 181; ++i) scene.Tick(1.0f / 60.0f);
  EXPECT_EQ(Spline(0)->PointCount(), 10);
  EXPECT_EQ(Spline(1)->PointCount(), 0);
  EXPECT_EQ(Spline(0)->GetPointPosition(0), Vector3(0, 3, 300)) << "no gap, no step";
  // 19 frames are about 0.32 s, again one more than the 18 needed.
  for (int i = 0; i < 19; ++i) scene.Tick(1.0f / 60.0f);
  EXPECT_EQ(Spline(1)->PointCount(), 10) << "each further spline 0.3 s after the previous";
}

TEST_F(TrackGenerationTest, HillsStepsAndMeshResolution) {
  // With no height variation a track from the origin must stay at y = 0, which leaves the z steps
  // as the only thing that varies.
  generated->pointYVariation = 0;
  generated->pointZIntervalVariation = {5, 9};
  generated->numberOfPoints = 40;
  generated->CreateTrack(true);
  SplineComputer* s = Spline(0);
  for (int i = 0; i < s->PointCount(); ++i) {
    EXPECT_FLOAT_EQ(s->GetPointPosition(i).y, 0.0f);
    EXPECT_FLOAT_EQ(s->GetPointPosition(i).x, 0.0f);
  }
  // The first and the last step are both fixed at the upper bound of 9; the steps between them may
  // lie anywhere from 5 to 9.
  EXPECT_FLOAT_EQ(s->GetPointPosition(1).z - s->GetPointPosition(0).z, 9.0f);
  EXPECT_FLOAT_EQ(s->GetPointPosition(39).z - s->GetPointPosition(38).z, 9.0f)
      << "flat run into the pit stop";
  for (int i = 2; i < 39; ++i) {
    float step = s->GetPointPosition(i).z - s->GetPointPosition(i - 1).z;
    EXPECT_GE(step, 5.0f);
    EXPECT_LE(step, 9.0f);
  }
  SplineMesh* mesh = s->gameObject()->GetComponent<SplineMesh>();
  // The count is five per track point: 40 points give 200, and the 30 set below give 150.
  EXPECT_EQ(mesh->channels[0].count, 200);
  // Sizing again to the same resolution leaves the meshes as built; a new one rebuilds them.
  const uint32_t version = mesh->Mesh().version;
  generated->AdjustTrackMeshResolution();
  EXPECT_EQ(mesh->Mesh().version, version);
  // Only the field changes and CreateTrack is not called again, so the new resolution has to come
  // from numberOfPoints.
  generated->numberOfPoints = 30;
  generated->AdjustTrackMeshResolution();
  EXPECT_NE(mesh->Mesh().version, version);
  EXPECT_EQ(mesh->channels[0].count, 150);
  // Two triangles for each of the 150 pieces, in each channel of the mesh.
  EXPECT_EQ(mesh->Mesh().TriangleCount(), 150 * 2 * static_cast<int>(mesh->channels.size()));
}

}  // namespace
