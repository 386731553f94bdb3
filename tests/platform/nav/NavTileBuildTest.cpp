// Surfaces built a few tiles per frame: what agents see while the tiles arrive, restarts,
// pauses and surfaces that go away mid-build.
#include <gtest/gtest.h>

#include "platform/nav/NavTestRoad.h"

namespace scrap::test {
namespace {

class NavTileBuild : public NavRoad {
 protected:
  NavTileBuild() { buildOnEnable = false; }
  NavWorld& Nav() { return NavWorld::Get(scene); }
  /// Ticks until the surface's build is done; the number of frames it took (-1: never).
  int TickUntilBuilt(int maxFrames = 600) {
    for (int frame = 1; frame <= maxFrames; ++frame) {
      scene.Tick(1.0f / 60.0f);
      if (!surface->IsBuilding()) return frame;
    }
    return -1;
  }
  /// The road laid with only the first n of its points (the mesh follows at the next build).
  void KeepPoints(int n) {
    if (original.empty()) original = spline->GetPoints();
    std::vector<SplinePoint> pts(original.begin(), original.begin() + n);
    spline->SetPoints(pts);
  }
  std::vector<SplinePoint> original;
};

TEST_F(NavTileBuild, TilesArriveWithinTheBudgetAndAgentsWalkThemAsTheyCome) {
  const int budget = 1;
  Nav().buildTilesPerFrame = budget;
  NavAgent* early = MakeAgent(OnRoad(0.02), "Early");
  NavAgent* late = MakeAgent(OnRoad(0.97), "Late");
  const Vector3 lateAt = late->transform()->Position();
  EXPECT_FALSE(early->IsOnNavMesh());
  surface->RequestBuild();
  ASSERT_TRUE(surface->IsBuilding());
  EXPECT_FALSE(surface->IsComplete());
  EXPECT_EQ(surface->TilesBuilt(), 0) << "the request itself builds no tile";
  const int total = surface->TilesToBuild();
  ASSERT_GE(total, 8) << "the road should span many tiles";

  int frames = 0, before = 0;
  while (surface->IsBuilding() && frames < 600) {
    scene.Tick(1.0f / 60.0f);
    ++frames;
    const int now = surface->IsBuilding() ? surface->TilesBuilt() : total;
    EXPECT_EQ(now - before, budget) << "frame " << frames;
    before = now;
    if (frames == 1) {
      // The first tiles are live: the agent on them joins and can walk them already.
      EXPECT_TRUE(surface->HasNavMesh());
      ASSERT_TRUE(early->IsOnNavMesh());
      ASSERT_TRUE(early->SetDestination(OnRoad(0.05)));
    }
    if (now <= total / 2) {
      EXPECT_FALSE(late->IsOnNavMesh()) << "its tile has not arrived (frame " << frames << ")";
      EXPECT_EQ(late->transform()->Position(), lateAt);
    }
  }
  EXPECT_EQ(frames, (total + budget - 1) / budget);
  EXPECT_GT(FlatDistance(early->transform()->Position(), OnRoad(0.02)), 0.05f)
      << "it walked while the rest of the tiles arrived";
  EXPECT_TRUE(surface->IsComplete());
  EXPECT_EQ(surface->TilesBuilt(), 0);
  // Complete: a path runs the whole road, and the agent at its far end has joined.
  std::vector<Vector3> corners;
  ASSERT_TRUE(Nav().CalculatePath(OnRoad(0.02), OnRoad(0.97), corners));
  EXPECT_LT(FlatDistance(corners.back(), OnRoad(0.97)), 0.5f);
  EXPECT_TRUE(late->IsOnNavMesh());
  ASSERT_TRUE(late->SetDestination(OnRoad(0.9)));
  Vector3 goal = late->Destination();
  EXPECT_TRUE(
      RunUntil([&] { return FlatDistance(late->transform()->Position(), goal) < 0.3f; }, 10.0f));
}

TEST_F(NavTileBuild, ACompleteMeshStaysInUseUntilItsRebuildIsDone) {
  ASSERT_TRUE(surface->BuildNavMesh());
  ASSERT_TRUE(surface->IsComplete());
  const Vector3 farEnd = OnRoad(0.97);
  NavAgent* agent = MakeAgent(OnRoad(0.1));
  const Vector3 destination = OnRoad(0.5);
  ASSERT_TRUE(agent->SetDestination(destination));
  const int polygons = surface->PolygonCount();
  KeepPoints(6);  // the road now ends well before farEnd
  Nav().buildTilesPerFrame = 1;
  surface->RequestBuild();
  Vector3 hit;
  for (int frame = 0; frame < 4; ++frame) {
    scene.Tick(1.0f / 60.0f);
    ASSERT_TRUE(surface->IsBuilding());
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_TRUE(agent->HasPath());
    EXPECT_EQ(surface->PolygonCount(), polygons) << "the old mesh serves until the new is done";
    EXPECT_TRUE(Nav().SamplePosition(farEnd, 1.0f, hit));
  }
  Nav().buildTilesPerFrame = 6;
  ASSERT_GT(TickUntilBuilt(), 0);
  EXPECT_TRUE(surface->IsComplete());
  EXPECT_FALSE(Nav().SamplePosition(farEnd, 1.0f, hit)) << "the new, shorter road is in use";
  EXPECT_TRUE(agent->IsOnNavMesh()) << "the agent moved over with its destination";
  EXPECT_TRUE(agent->HasPath());
  EXPECT_NEAR(agent->Destination().z, destination.z, 1.0f);
}

TEST_F(NavTileBuild, ARequestDuringABuildStartsOverFromTheGeometryAsItIsThen) {
  Nav().buildTilesPerFrame = 2;
  const Vector3 farEnd = OnRoad(0.97);
  surface->RequestBuild();
  const int longRoad = surface->TilesToBuild();
  for (int i = 0; i < 3; ++i) scene.Tick(1.0f / 60.0f);
  NavAgent* agent = MakeAgent(OnRoad(0.02));
  ASSERT_TRUE(agent->IsOnNavMesh());
  ASSERT_EQ(surface->TilesBuilt(), 6);

  KeepPoints(5);
  surface->RequestBuild();
  EXPECT_EQ(surface->TilesBuilt(), 0);
  EXPECT_LT(surface->TilesToBuild(), longRoad);
  EXPECT_FALSE(agent->IsOnNavMesh()) << "the half-built mesh it stood on is gone";
  const int shortRoad = surface->TilesToBuild();
  EXPECT_EQ(TickUntilBuilt(), (shortRoad + 1) / 2);
  EXPECT_TRUE(surface->IsComplete());
  EXPECT_TRUE(agent->IsOnNavMesh()) << "back on the new tiles";
  Vector3 hit;
  EXPECT_FALSE(Nav().SamplePosition(farEnd, 1.0f, hit));

  // BuildNavMesh in the middle of a request finishes the job there and then.
  KeepPoints(4);
  surface->RequestBuild();
  scene.Tick(1.0f / 60.0f);
  ASSERT_TRUE(surface->BuildNavMesh());
  EXPECT_FALSE(surface->IsBuilding());
  EXPECT_TRUE(surface->IsComplete());
  EXPECT_TRUE(agent->IsOnNavMesh());
}

TEST_F(NavTileBuild, ADisabledSurfaceWaitsAndADestroyedOneTakesItsBuildWithIt) {
  Nav().buildTilesPerFrame = 2;
  NavAgent* agent = MakeAgent(OnRoad(0.02));
  surface->RequestBuild();
  scene.Tick(1.0f / 60.0f);
  ASSERT_TRUE(agent->IsOnNavMesh());
  surface->SetEnabled(false);
  EXPECT_FALSE(agent->IsOnNavMesh());
  for (int i = 0; i < 5; ++i) scene.Tick(1.0f / 60.0f);
  EXPECT_EQ(surface->TilesBuilt(), 2) << "nothing is built for a disabled surface";
  surface->SetEnabled(true);
  ASSERT_GT(TickUntilBuilt(), 0);
  EXPECT_TRUE(surface->IsComplete());
  EXPECT_TRUE(agent->IsOnNavMesh());

  // Gone in the middle of a rebuild, and of a first build: the world and the agent go on.
  for (bool first : {false, true}) {
    if (first) {
      KeepPoints(0);
      surface->BuildNavMesh();
      ASSERT_FALSE(surface->HasNavMesh());
      KeepPoints(9);
    }
    surface->RequestBuild();
    scene.Tick(1.0f / 60.0f);
    ASSERT_TRUE(surface->IsBuilding());
    if (first) {
      ASSERT_TRUE(agent->IsOnNavMesh()) << "on the half-built mesh";
    }
    scene.Destroy(surface);
    for (int i = 0; i < 10; ++i) scene.Tick(1.0f / 60.0f);
    EXPECT_FALSE(agent->IsOnNavMesh());
    Vector3 hit;
    EXPECT_FALSE(Nav().SamplePosition(OnRoad(0.5), 1.0f, hit));
    if (!first) {
      surface = road->AddComponent<NavSurface>();  // builds at once when enabled
      ASSERT_TRUE(surface->IsComplete());
    }
  }
}

// Two surfaces waiting share the frame's budget: the older request is served first.
TEST_F(NavTileBuild, OlderRequestsAreServedFirst) {
  GameObject* other = scene.CreateStaged("Other");
  other->transform()->SetPosition({30, 0, 0});
  auto* otherSpline = other->AddComponent<SplineComputer>();
  otherSpline->SetPoints({SplinePoint(Vector3(30, 0, 0)), SplinePoint(Vector3(30, 0, 60))});
  other->AddComponent<SplineMesh>()->GetChannel(0).count = 10;
  auto* second = other->AddComponent<NavSurface>();
  second->buildOnEnable = false;
  scene.Activate(other);
  Nav().buildTilesPerFrame = 3;
  surface->RequestBuild();
  second->RequestBuild();
  const int firstTiles = surface->TilesToBuild();
  int frames = 0;
  while (surface->IsBuilding()) {
    scene.Tick(1.0f / 60.0f);
    ++frames;
    if (surface->IsBuilding()) {
      EXPECT_EQ(second->TilesBuilt(), 0);
    }
  }
  EXPECT_EQ(frames, (firstTiles + 2) / 3);
  ASSERT_TRUE(second->IsBuilding());
  EXPECT_EQ(second->TilesBuilt(), frames * 3 - firstTiles)
      << "the rest of the last frame's budget went to the next request";
  while (second->IsBuilding()) scene.Tick(1.0f / 60.0f);
  EXPECT_TRUE(second->IsComplete());
}

}  // namespace
}  // namespace scrap::test
