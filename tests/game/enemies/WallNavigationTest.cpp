// Zombies' agents walk around an intact wall and straight through where a broken one stood.
#include <gtest/gtest.h>

#include "../../platform/nav/NavTestRoad.h"
#include "game/enemies/Wall.h"
#include "platform/Physics.h"
#include "platform/Pool.h"

using namespace scrap;
using namespace scrap::test;

namespace {

class WallNavigationTest : public NavRoad {
 protected:
  WallNavigationTest() : library(SCRAPLINE_SOURCE_CONTENT) {}
  ContentLibrary library;
};

TEST_F(WallNavigationTest, AgentsGoAroundAnIntactWallAndThroughABrokenOne) {
  Physics::LoadSettings(library.GetData("physics.json"));
  const Vector3 at = OnRoad(0.5);
  GameObject* go = Pool::Spawn(library.GetTemplate("generated/templates/hazards/PlankWall.json"),
                               at, math::LookRotation({0, 0, -1}));
  Wall* wall = go->GetComponent<Wall>();
  // The wall's obstacle has to be taken into the navigation mesh before a path is asked for.
  scene.Tick(1.0f / 60.0f);
  Vector3 lo, hi;
  // Read while the wall still stands; the walk below is checked against this box.
  wall->obstacle->WorldBounds(lo, hi);
  const Vector3 start = OnRoad(0.38), goal = OnRoad(0.62);
  std::vector<Vector3> corners;
  ASSERT_TRUE(NavWorld::Get(scene).CalculatePath(start, goal, corners));
  // A straight path has just two corners, its start and its goal, so a third one proves a detour.
  EXPECT_GT(corners.size(), 2u) << "around the wall";

  NavAgent* agent = MakeAgent(start);
  ASSERT_TRUE(agent->SetDestination(goal));
  // Besides waiting up to 30 s for the arrival, the last callback checks along the way that the
  // agent's centre stays out of the wall's box on the ground plane.
  const bool arrived = RunUntil(
      [&] { return FlatDistance(agent->transform()->Position(), goal) < 0.4f; }, 30.0f, [&] {
        const Vector3 p = agent->transform()->Position();
        EXPECT_FALSE(p.x > lo.x && p.x < hi.x && p.z > lo.z && p.z < hi.z) << p.x << " " << p.z;
      });
  EXPECT_TRUE(arrived);

  wall->DealDamage(1000);
  // Another tick, so that the removal of the obstacle reaches the mesh before the path is
  // calculated again.
  scene.Tick(1.0f / 60.0f);
  ASSERT_TRUE(NavWorld::Get(scene).CalculatePath(start, goal, corners));
  EXPECT_EQ(corners.size(), 2u) << "the broken wall no longer carves";
}

}  // namespace
