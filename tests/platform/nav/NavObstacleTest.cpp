/*
 * Checks that obstacles cut holes into the navigation surface of a generated road, that the holes
 * follow their obstacles, and that navigation components load from JSON. The path tests ask for a
 * route between two points in one lane and read the number of corners: two mean a straight way,
 * more mean a detour. Obstacle changes are followed by a scene tick before the next query. The
 * content test needs no road and works on templates alone.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/nav/NavTestRoad.h"

namespace scrap::test {
namespace {

// Whatever the shape, the path across the road bends around the carved footprint and never
// crosses it.
TEST_F(NavRoad, PathsKeepClearOfEveryObstacleShape) {
  // The box cases use size and the cylinder uses radius; yaw is in degrees.
  struct Case {
    const char* name;
    NavObstacle::Shape shape;
    Vector3 size;
    float radius;
    float yaw;
  };
  // The turned box has its long side along z and is yawed by 90, so it covers the same ground as
  // the first box. The slanted one has edges that line up with neither axis.
  const Case cases[] = {
      {"box", NavObstacle::Shape::Box, {6, 2, 1}, 0, 0},
      {"turned box", NavObstacle::Shape::Box, {1, 2, 6}, 0, 90},
      {"slanted box", NavObstacle::Shape::Box, {6, 2, 1}, 0, 30},
      {"cylinder", NavObstacle::Shape::Cylinder, {1, 2, 1}, 2.5f, 0},
  };
  // Both points lie 1 to the right of the centre line, and the obstacle stands between them at
  // 0.5, so the straight way is blocked.
  Vector3 start = OnRoad(0.35, 1.0f), goal = OnRoad(0.65, 1.0f);
  for (const Case& c : cases) {
    GameObject* go = scene.CreateObject(c.name);
    go->transform()->SetPosition(OnRoad(0.5, 1.0f) + Vector3(0, 1, 0));
    go->transform()->SetEulerAngles({0, c.yaw, 0});
    auto* o = go->AddComponent<NavObstacle>();
    o->shape = c.shape;
    o->size = c.size;
    o->radius = c.radius;
    scene.Tick(1.0f / 60.0f);
    std::vector<Vector3> corners;
    ASSERT_TRUE(NavWorld::Get(scene).CalculatePath(start, goal, corners)) << c.name;
    EXPECT_GT(corners.size(), 2u) << c.name;
    for (size_t i = 1; i < corners.size(); ++i) {
      // Clear corners do not prove a clear segment, so 21 points from end to end of each segment
      // are tested.
      for (int k = 0; k <= 20; ++k) {
        Vector3 p = glm::mix(corners[i - 1], corners[i], k / 20.0f);
        // In the obstacle's own space a yawed box is aligned with the axes again, so plain
        // half-size comparisons work. Height is ignored, since the path runs on the ground and the
        // obstacle's centre is raised above it.
        Vector3 local = go->transform()->InverseTransformPoint(p);
        bool inside = c.shape == NavObstacle::Shape::Cylinder
                          ? glm::length(Vector2(local.x, local.z)) < c.radius
                          : std::fabs(local.x) < c.size.x / 2 && std::fabs(local.z) < c.size.z / 2;
        EXPECT_FALSE(inside) << c.name << " at " << p.x << ", " << p.z;
      }
    }
    // Removed and ticked before the next case, so each shape meets an uncut road.
    scene.DestroyImmediate(go);
    scene.Tick(1.0f / 60.0f);
    ASSERT_TRUE(NavWorld::Get(scene).CalculatePath(start, goal, corners));
    EXPECT_EQ(corners.size(), 2u) << c.name << ": the hole closes with the obstacle gone";
  }
}

TEST_F(NavRoad, MovedObstacleCarvesItsNewPlace) {
  GameObject* go = scene.CreateObject("Wall");
  // 0.2 lies before the start at 0.35, so the wall is on the road but outside the stretch being
  // crossed.
  go->transform()->SetPosition(OnRoad(0.2, 1.0f));
  go->AddComponent<NavObstacle>()->size = {6, 2, 1};
  scene.Tick(1.0f / 60.0f);
  std::vector<Vector3> corners;
  Vector3 start = OnRoad(0.35, 1.0f), goal = OnRoad(0.65, 1.0f);
  ASSERT_TRUE(NavWorld::Get(scene).CalculatePath(start, goal, corners));
  EXPECT_EQ(corners.size(), 2u);  // not in the way yet
  go->transform()->SetPosition(OnRoad(0.5, 1.0f) + Vector3(0, 1, 0));
  scene.Tick(1.0f / 60.0f);
  ASSERT_TRUE(NavWorld::Get(scene).CalculatePath(start, goal, corners));
  EXPECT_GT(corners.size(), 2u);
  // The level shift moves road and wall together: still in the way.
  road->transform()->SetPosition({0, 0, -500});
  // The wall is not a child of the road, so it has to be shifted separately by the same amount.
  go->transform()->Translate({0, 0, -500}, Space::World);
  scene.Tick(1.0f / 60.0f);
  // start and goal were computed before the shift, so they are moved by hand.
  ASSERT_TRUE(NavWorld::Get(scene).CalculatePath(start - Vector3(0, 0, 500),
                                                 goal - Vector3(0, 0, 500), corners));
  EXPECT_GT(corners.size(), 2u);
}

TEST_F(NavRoad, AgentStopsAtItsStoppingDistance) {
  GameObject* go = scene.CreateObject("Zombie");
  go->transform()->SetPosition(OnRoad(0.3));
  auto* agent = go->AddComponent<NavAgent>();
  agent->stoppingDistance = 3.0f;
  Vector3 goal = OnRoad(0.6);
  ASSERT_TRUE(agent->SetDestination(goal));
  // The condition never holds, so this runs the full 15 * 60 = 900 frames and gives the agent time
  // to walk and settle.
  RunUntil([] { return false; }, 15.0f);
  float left = FlatDistance(agent->transform()->Position(), goal);
  EXPECT_LE(left, 3.05f);
  // The lower bound catches an agent that ignores the distance and walks on to the goal.
  EXPECT_GT(left, 2.0f);
}

TEST(NavContent, ComponentsReadTheirFieldsAndRejectBadValues) {
  Log::SetEchoToStderr(false);
  Scene scene;
  ContentLibrary lib(SCRAPLINE_TEST_DATA);
  // Sets fields on all three component types; the checks below read back a sample from each.
  nlohmann::json t = nlohmann::json::parse(R"({
    "name": "Zombie", "components": [
      {"type": "NavAgent", "speed": 2, "acceleration": 20, "angularSpeed": 360, "radius": 0.3,
       "height": 1.8, "stoppingDistance": 1, "baseOffset": 0.1, "avoidanceQuality": 1,
       "updatePosition": true, "updateRotation": false},
      {"type": "NavObstacle", "shape": "Cylinder", "center": [0, 1, 0], "size": [1, 2, 1],
       "radius": 0.7, "moveThreshold": 0.2},
      {"type": "NavSurface", "agentRadius": 0.3, "agentHeight": 1.8, "agentMaxClimb": 0.3,
       "agentMaxSlope": 40, "cellSize": 0.2, "cellHeight": 0.1, "tileSize": 24,
       "maxObstacles": 64, "maxAgents": 32, "collectObjects": "All", "buildOnEnable": false}]})");
  GameObject* go = lib.AddTemplate("templates/zombie.json", t).Instantiate(scene);
  ASSERT_NE(go, nullptr);
  auto* a = go->GetComponent<NavAgent>();
  EXPECT_EQ(a->speed, 2.0f);
  EXPECT_EQ(a->radius, 0.3f);
  EXPECT_EQ(a->avoidanceQuality, 1);
  EXPECT_FALSE(a->updateRotation);
  // The template's surface has buildOnEnable off and nothing else in this scene builds one, so
  // there is no mesh to stand on.
  EXPECT_FALSE(a->IsOnNavMesh());
  auto* o = go->GetComponent<NavObstacle>();
  EXPECT_EQ(o->shape, NavObstacle::Shape::Cylinder);
  EXPECT_EQ(o->radius, 0.7f);
  auto* s = go->GetComponent<NavSurface>();
  EXPECT_EQ(s->collectObjects, NavSurface::CollectObjects::All);
  EXPECT_EQ(s->tileSize, 24);
  EXPECT_FALSE(s->HasNavMesh());  // not built by itself

  // Each entry gives a component one thing it must refuse: a number out of range, an unknown enum
  // name, or a field that content may not set.
  const char* bad[] = {
      R"({"type": "NavAgent", "speed": -1})",
      R"({"type": "NavAgent", "radius": 0})",
      R"({"type": "NavAgent", "avoidanceQuality": 7})",
      R"({"type": "NavAgent", "destination": [0, 0, 0]})",
      R"({"type": "NavObstacle", "shape": "Sphere"})",
      R"({"type": "NavObstacle", "size": [1, -1, 1]})",
      R"({"type": "NavSurface", "agentMaxSlope": 90})",
      R"({"type": "NavSurface", "tileSize": 4})",
      R"({"type": "NavSurface", "cellSize": 0})",
      R"({"type": "NavSurface", "collectObjects": "Volume"})",
  };
  int i = 0;
  for (const char* text : bad) {
    nlohmann::json b = {{"name", "Bad"}, {"components", {nlohmann::json::parse(text)}}};
    // The counter gives every bad template its own path in the library. AddTemplate stands outside
    // the EXPECT_THROW, so the error is expected from Validate and not from adding the template.
    const Template& tpl = lib.AddTemplate("templates/bad" + std::to_string(i++) + ".json", b);
    EXPECT_THROW(tpl.Validate(scene), ContentError) << text;
  }
  Log::SetEchoToStderr(true);
}

}  // namespace
}  // namespace scrap::test
