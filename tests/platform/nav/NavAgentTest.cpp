#include <gtest/gtest.h>

#include "platform/nav/NavTestRoad.h"

namespace scrap::test {
namespace {

TEST_F(NavRoad, SurfaceCoversTheRoad) {
  ASSERT_TRUE(surface->HasNavMesh());
  EXPECT_GT(surface->PolygonCount(), 0);
  Vector3 lo, hi;
  mesh->Mesh().Bounds(lo, hi);
  ASSERT_GT(hi.y - lo.y, 0.8f) << "the road should have hills to walk";
  NavWorld& nav = NavWorld::Get(scene);
  Vector3 hit;
  for (double p : {0.05, 0.3, 0.5, 0.8, 0.95}) {
    ASSERT_TRUE(nav.SamplePosition(OnRoad(p) + Vector3(0, 0.5f, 0), 1.0f, hit)) << p;
    EXPECT_NEAR(hit.y, OnRoad(p).y, 0.3f) << p;  // on the hills, not on a flat plane
  }
  // Beyond the road's edge (less the agent radius) there is nothing to stand on.
  EXPECT_FALSE(nav.SamplePosition(OnRoad(0.5, 6.0f), 1.0f, hit));
  std::vector<Vector3> corners;
  ASSERT_TRUE(nav.CalculatePath(OnRoad(0.05), OnRoad(0.95), corners));
  EXPECT_EQ(corners.size(), 2u);  // a straight road: straight there
}

TEST_F(NavRoad, AgentReachesADestinationAhead) {
  NavAgent* agent = MakeAgent(OnRoad(0.05, -2.0f) + Vector3(0, 1.0f, 0));
  agent->speed = 4.0f;
  ASSERT_TRUE(agent->IsOnNavMesh());
  EXPECT_NEAR(agent->transform()->Position().y, OnRoad(0.05).y, 0.3f);  // snapped to the road
  Vector3 goal = OnRoad(0.9, 1.0f);
  ASSERT_TRUE(agent->SetDestination(goal + Vector3(0, 1.5f, 0)));  // the car stands above it
  EXPECT_TRUE(agent->HasPath());
  Vector3 last = agent->transform()->Position();
  float fastest = 0;
  bool arrived =
      RunUntil([&] { return FlatDistance(agent->transform()->Position(), goal) < 0.3f; }, 30.0f,
               [&] {
                 Vector3 p = agent->transform()->Position();
                 fastest = std::max(fastest, FlatDistance(p, last) * 60.0f);
                 last = p;
                 SplineSample under = spline->Project(p);
                 EXPECT_NEAR(p.y, under.position.y, 0.35f);  // it walks the hills
               });
  EXPECT_TRUE(arrived);
  EXPECT_LE(fastest, agent->speed * 1.05f);
  EXPECT_LT(agent->RemainingDistance(), 0.5f);
  // Facing where it went.
  EXPECT_GT(agent->transform()->Forward().z, 0.7f);
}

TEST_F(NavRoad, AgentWalksAroundAnObstacleInItsLane) {
  Vector3 start = OnRoad(0.35, 1.0f), goal = OnRoad(0.65, 1.0f);
  auto walk = [&](float& length, const std::function<void(const Vector3&)>& check) {
    NavAgent* agent = MakeAgent(start);
    EXPECT_TRUE(agent->SetDestination(goal));
    Vector3 last = agent->transform()->Position();
    length = 0;
    bool arrived =
        RunUntil([&] { return FlatDistance(agent->transform()->Position(), goal) < 0.3f; }, 40.0f,
                 [&] {
                   Vector3 p = agent->transform()->Position();
                   length += FlatDistance(p, last);
                   last = p;
                   check(p);
                 });
    EXPECT_TRUE(arrived);
    scene.DestroyImmediate(agent->gameObject());
  };
  float straight = 0;
  walk(straight, [](const Vector3&) {});

  // A wall across the right of the road, between start and goal.
  GameObject* wall = scene.CreateObject("Wall");
  Vector3 at = OnRoad(0.5, 1.0f);
  wall->transform()->SetPosition(at + Vector3(0, 1.0f, 0));
  auto* obstacle = wall->AddComponent<NavObstacle>();
  obstacle->size = {6.0f, 2.0f, 1.0f};  // x from -2 to 4: only the left edge stays open
  Vector3 lo, hi;
  obstacle->WorldBounds(lo, hi);
  scene.Tick(1.0f / 60.0f);
  std::vector<Vector3> corners;
  ASSERT_TRUE(NavWorld::Get(scene).CalculatePath(start, goal, corners));
  EXPECT_GT(corners.size(), 2u);

  float around = 0;
  const float radius = 0.5f;
  walk(around, [&](const Vector3& p) {
    bool inside = p.x > lo.x - radius * 0.9f && p.x < hi.x + radius * 0.9f &&
                  p.z > lo.z - radius * 0.9f && p.z < hi.z + radius * 0.9f;
    EXPECT_FALSE(inside) << p.x << " " << p.z;
  });
  EXPECT_GT(around, straight + 1.0f) << straight;

  // Gone again (a broken wall): the way is straight.
  obstacle->SetEnabled(false);
  scene.Tick(1.0f / 60.0f);
  ASSERT_TRUE(NavWorld::Get(scene).CalculatePath(start, goal, corners));
  EXPECT_EQ(corners.size(), 2u);
}

TEST_F(NavRoad, DisabledAgentStopsAndComesBackOnEnable) {
  NavAgent* agent = MakeAgent(OnRoad(0.1));
  ASSERT_TRUE(agent->SetDestination(OnRoad(0.9)));
  RunUntil([] { return false; }, 1.0f);
  Vector3 mid = agent->transform()->Position();
  EXPECT_GT(mid.z, OnRoad(0.1).z + 1.0f);
  agent->SetEnabled(false);
  EXPECT_FALSE(agent->IsOnNavMesh());
  EXPECT_FALSE(agent->SetDestination(OnRoad(0.9)));
  RunUntil([] { return false; }, 1.0f);
  EXPECT_EQ(agent->transform()->Position(), mid);
  agent->SetEnabled(true);
  EXPECT_TRUE(agent->IsOnNavMesh());
  EXPECT_FALSE(agent->HasPath());  // the old path went with the crowd
  ASSERT_TRUE(agent->SetDestination(OnRoad(0.9)));
  RunUntil([] { return false; }, 0.5f);
  EXPECT_GT(agent->transform()->Position().z, mid.z + 0.5f);
  // Stopped, it holds its place and keeps its destination.
  agent->SetStopped(true);
  RunUntil([] { return false; }, 0.5f);  // lets it brake
  Vector3 held = agent->transform()->Position();
  RunUntil([] { return false; }, 0.5f);
  EXPECT_LT(FlatDistance(agent->transform()->Position(), held), 0.05f);
  EXPECT_TRUE(agent->HasPath());
}

TEST_F(NavRoad, DestinationBeyondTheSurfaceEndsAtItsNearestPlace) {
  NavAgent* agent = MakeAgent(OnRoad(0.5));
  Vector3 end = OnRoad(1.0);
  ASSERT_TRUE(agent->SetDestination(end + Vector3(0, 1, 20)));  // the car on the next stage
  EXPECT_LT(agent->Destination().z, end.z + 0.01f);
  EXPECT_GT(agent->Destination().z, end.z - 1.5f);
  EXPECT_FALSE(agent->SetDestination(end + Vector3(0, 0, 500)));  // nowhere near
  EXPECT_GT(agent->Destination().z, end.z - 1.5f);                // the old one stands
}

TEST_F(NavRoad, AgentFarFromTheSurfaceIsNotOnIt) {
  NavAgent* agent = MakeAgent({50, 0, 20});
  EXPECT_FALSE(agent->IsOnNavMesh());
  EXPECT_FALSE(agent->SetDestination(OnRoad(0.5)));
  EXPECT_EQ(agent->RemainingDistance(), 0.0f);
  RunUntil([] { return false; }, 0.2f);
  EXPECT_EQ(agent->transform()->Position(), Vector3(50, 0, 20));
  // Above the road but too high to be standing on it.
  agent->transform()->SetPosition(OnRoad(0.5) + Vector3(0, 10, 0));
  scene.Tick(1.0f / 60.0f);
  EXPECT_FALSE(agent->IsOnNavMesh());
  // Put on the road (a pooled zombie moved into place), it joins the surface.
  agent->transform()->SetPosition(OnRoad(0.5) + Vector3(0, 1, 0));
  scene.Tick(1.0f / 60.0f);
  EXPECT_TRUE(agent->IsOnNavMesh());
}

TEST_F(NavRoad, AgentsFollowTheSurfaceWhenTheLevelShiftsAndSurviveARebuild) {
  NavAgent* agent = MakeAgent(OnRoad(0.3));
  ASSERT_TRUE(agent->SetDestination(OnRoad(0.9)));
  RunUntil([] { return false; }, 0.5f);
  Vector3 before = agent->transform()->Position();
  road->transform()->SetPosition({0, 0, -1000});
  scene.Tick(1.0f / 60.0f);
  Vector3 after = agent->transform()->Position();
  EXPECT_NEAR(after.z, before.z - 1000.0f, 1.0f);
  EXPECT_TRUE(agent->IsOnNavMesh());
  EXPECT_NEAR(agent->Destination().z, OnRoad(0.9).z, 0.01f);

  // A rebuild (new road points) keeps the agent on the surface, still heading there.
  ASSERT_TRUE(surface->BuildNavMesh());
  EXPECT_TRUE(agent->IsOnNavMesh());
  EXPECT_TRUE(agent->HasPath());
  Vector3 goal = OnRoad(0.9);
  EXPECT_TRUE(
      RunUntil([&] { return FlatDistance(agent->transform()->Position(), goal) < 0.3f; }, 30.0f));
}

TEST_F(NavRoad, SurfaceWithoutGeometryBuildsNothingAndAgentsWaitOffIt) {
  NavAgent* agent = MakeAgent(OnRoad(0.5));
  ASSERT_TRUE(agent->IsOnNavMesh());
  mesh->channels.clear();
  mesh->Rebuild();
  EXPECT_FALSE(surface->BuildNavMesh());
  EXPECT_FALSE(surface->HasNavMesh());
  EXPECT_FALSE(agent->IsOnNavMesh());
  scene.Tick(1.0f / 60.0f);
  // Geometry handed in directly serves as well.
  MeshData floor;
  floor.positions = {{-5, 0, -5}, {-5, 0, 100}, {5, 0, 100}, {5, 0, -5}};
  floor.indices = {0, 1, 2, 0, 2, 3, 0, 1, 99};  // a broken triangle is skipped
  surface->AddSourceMesh(&floor);
  ASSERT_TRUE(surface->BuildNavMesh());
  scene.Tick(1.0f / 60.0f);
  EXPECT_TRUE(agent->IsOnNavMesh());
}

// Two runs of the same scene end in exactly the same place.
TEST(NavDeterminism, SameSceneSameSteps) {
  auto run = [] {
    Scene scene;
    GameObject* road = scene.CreateObject("Stage");
    auto* s = road->AddComponent<SplineComputer>();
    std::vector<SplinePoint> pts;
    for (int i = 0; i < 6; ++i) pts.emplace_back(Vector3(0, (i % 3) * 0.7f, 10.0f * i));
    s->SetPoints(pts);
    road->AddComponent<SplineMesh>()->GetChannel(0).count = 30;
    road->AddComponent<NavSurface>();
    std::vector<Vector3> out;
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 6; ++i) {
      GameObject* go = scene.CreateObject("Zombie");
      go->transform()->SetPosition({-3.0f + static_cast<float>(i), 0.5f, 45.0f});
      agents.push_back(go->AddComponent<NavAgent>());
    }
    for (int f = 0; f < 240; ++f) {
      for (NavAgent* a : agents) a->SetDestination({0, 0, 3});
      scene.Tick(1.0f / 60.0f);
    }
    for (NavAgent* a : agents) out.push_back(a->transform()->Position());
    return out;
  };
  std::vector<Vector3> a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
  EXPECT_LT(a[0].z, 40.0f);
}

}  // namespace
}  // namespace scrap::test
