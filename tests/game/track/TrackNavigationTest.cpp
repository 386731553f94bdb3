// A generated level laid from the real content, walked by the navigation: its surfaces fill
// in over frames after each spline is laid, and then carry agents along every stage.
#include <gtest/gtest.h>

#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/PitStop.h"
#include "game/core/StageController.h"
#include "game/track/ProceduralLevel.h"
#include "game/track/ProceduralManager.h"
#include "platform/Engine.h"
#include "platform/Nav.h"
#include "platform/Physics.h"

using namespace scrap;

namespace {

// Checks that a generated level's navigation surfaces are built a little at a time and can then be
// walked. The fixture assembles a small staged scene with a procedural manager and a level
// manager, then activates it; its helpers look up parts of the last level in the manager's list.
// One test lets the manager create a later level and records the frame in which each stage's
// surface starts and finishes, then queries paths and walks an agent. The other lays an initial
// level by hand from a saved stage and checks what exists before the first tick and what the
// following frames add.
class TrackNavigationTest : public ::testing::Test {
 protected:
  TrackNavigationTest() : library(SCRAPLINE_SOURCE_CONTENT) {
    Log::SetEchoToStderr(false);
    Random::InitState(20261223);  // the same hills whichever tests ran before
    Physics::LoadSettings(library.GetData("physics.json"));
    GameObject* root = scene.CreateStaged("Root");
    root->AddComponent<MainManager>();
    auto* procedural = root->AddComponent<ProceduralManager>();
    procedural->levelLength = AnimationCurve{{0, 30, 0, 0}};  // more tiles than one frame builds
    GameObject* levels = scene.CreateStaged("Levels", root->transform());
    library.GetTemplate("generated/templates/levels/Level_1.json")
        .BuildStaged(scene, levels->transform());
    manager = levels->AddComponent<LevelManager>();
    // Set while the tree is still staged, so the manager already has its level template when the
    // root is activated.
    manager->levelTemplate.target = &library.GetTemplate("templates/levels/Generated.json");
    scene.Activate(root);
    manager->currentLevel = 1;
  }
  ~TrackNavigationTest() override { Log::SetEchoToStderr(true); }
  // Reads the back of the list, so a test must add its level before using this or the helpers
  // built on it. Stages are passed as 1 to 3.
  StageController* NewStage(int stage) const { return manager->levelList.back()->Stage(stage); }
  NavSurface* Surface(int stage) const {
    return NewStage(stage)->gameObject()->GetComponent<NavSurface>();
  }
  SplineComputer* Spline(int stage) const { return NewStage(stage)->spline.Get(); }

  // Declared before the scene, so it is destroyed after it: the manager in the scene holds a
  // pointer to a template owned by this library.
  ContentLibrary library;
  Scene scene;
  LevelManager* manager = nullptr;
};

TEST_F(TrackNavigationTest, LaterLevelsFillTheirSurfacesOverFramesInRoadOrder) {
  const size_t before = manager->levelList.size();
  manager->CreateNewLevel(false, 0);
  ASSERT_EQ(manager->levelList.size(), before + 1);
  // Indexed by stage, so slot 0 stays unused. Zero means not seen yet, which is why the frame
  // count below starts at 1.
  int requested[4] = {0}, completed[4] = {0};
  for (int frame = 1; frame <= 300; ++frame) {
    scene.Tick(1.0f / 60.0f);
    for (int s = 1; s <= 3; ++s) {
      NavSurface* surface = Surface(s);
      ASSERT_NE(surface, nullptr);
      // Completion counts as a start too, so a surface that began and ended within one tick gets
      // equal frames and fails the strict comparison below.
      if (!requested[s] && (surface->IsBuilding() || surface->IsComplete())) requested[s] = frame;
      if (!completed[s] && surface->IsComplete()) completed[s] = frame;
    }
  }
  for (int s = 1; s <= 3; ++s) {
    ASSERT_GT(completed[s], 0) << "stage " << s;
    EXPECT_GT(completed[s], requested[s]) << "stage " << s << " is built over several frames";
    if (s > 1) {
      EXPECT_GT(requested[s], requested[s - 1]);
    }
  }

  NavWorld& nav = NavWorld::Get(scene);
  for (int s = 1; s <= 3; ++s) {
    SplineComputer* spline = Spline(s);
    std::vector<Vector3> corners;
    Vector3 from = spline->EvaluatePosition(0.03), to = spline->EvaluatePosition(0.97);
    ASSERT_TRUE(nav.CalculatePath(from, to, corners)) << "stage " << s;
    EXPECT_LT(glm::distance(corners.back(), to), 0.6f) << "stage " << s;
    // The coarse cells still leave the lanes either side of the middle walkable.
    for (float side : {-1.5f, 1.5f}) {
      // The probe sits 0.3 above the spline, and the height check takes that off again. The side
      // offset runs along world X, not across the spline's own direction.
      Vector3 hit, at = spline->EvaluatePosition(0.5) + Vector3(side, 0.3f, 0);
      ASSERT_TRUE(nav.SamplePosition(at, 0.6f, hit)) << "stage " << s << " side " << side;
      EXPECT_NEAR(hit.y, at.y - 0.3f, 0.3f);
    }
  }

  // A zombie walks from the start of the middle stage across several tiles.
  GameObject* zombie = scene.CreateObject("Zombie");
  zombie->transform()->SetPosition(Spline(2)->EvaluatePosition(0.02));
  auto* agent = zombie->AddComponent<NavAgent>();
  agent->speed = 6.0f;
  ASSERT_TRUE(agent->IsOnNavMesh());
  Vector3 goal = Spline(2)->EvaluatePosition(0.2);
  ASSERT_TRUE(agent->SetDestination(goal));
  bool arrived = false;
  // At most 900 frames, or 15 seconds of game time; at speed 6 that allows about 90 units of
  // travel.
  for (int frame = 0; frame < 60 * 15 && !arrived; ++frame) {
    scene.Tick(1.0f / 60.0f);
    const Vector3 p = zombie->transform()->Position();
    // Compares only x and z, so a height difference between agent and spline cannot prevent
    // arrival.
    arrived = glm::distance(Vector2(p.x, p.z), Vector2(goal.x, goal.z)) < 0.5f;
  }
  EXPECT_TRUE(arrived);
}

TEST_F(TrackNavigationTest, AnInitialLevelLaysTheCarsStageAtOnceAndTheRestWithinFrames) {
  GameObject* level =
      library.GetTemplate("templates/levels/Generated.json")
          .Instantiate(scene, Vector3(0), Quaternion(1, 0, 0, 0), manager->transform());
  ASSERT_NE(level, nullptr);
  auto* procedural = level->GetComponent<ProceduralLevel>();
  // Must come before CreateTrack, which lays the splines; the point count is checked below.
  procedural->numberOfPoints = 12;
  manager->levelList.emplace_back(level->GetComponent<LevelController>());
  manager->currentStage = 2;  // a save made at the end of stage 1
  procedural->CreateTrack(true);
  auto road = [&](int s) { return NewStage(s)->gameObject()->GetComponent<SplineMesh>(); };
  // Every stage has its points and its pit stop; the car's stage has its road and collider
  // mesh, and its surface is the first one under way.
  for (int s = 1; s <= 3; ++s) {
    EXPECT_EQ(Spline(s)->PointCount(), 12) << "stage " << s;
    ASSERT_NE(NewStage(s)->pitStop.Get(), nullptr) << "stage " << s;
    EXPECT_NEAR(NewStage(s)->pitStop->transform()->Position().z, Spline(s)->GetPointPosition(0).z,
                1e-3f)
        << "stage " << s;
  }
  EXPECT_GT(road(2)->CollisionMesh().TriangleCount(), 0);
  // No tick has run yet, so this building state comes from the CreateTrack call itself.
  EXPECT_TRUE(Surface(2)->IsBuilding());
  EXPECT_FALSE(Surface(1)->IsBuilding() || Surface(1)->IsComplete());
  for (int frame = 0; frame < 30; ++frame) scene.Tick(1.0f / 60.0f);
  for (int s = 1; s <= 3; ++s) {
    EXPECT_GT(road(s)->CollisionMesh().TriangleCount(), 0) << "stage " << s;
    EXPECT_TRUE(Surface(s)->IsComplete()) << "stage " << s;
    std::vector<Vector3> corners;
    EXPECT_TRUE(NavWorld::Get(scene).CalculatePath(Spline(s)->EvaluatePosition(0.05),
                                                   Spline(s)->EvaluatePosition(0.95), corners))
        << "stage " << s;
  }
}

}  // namespace
