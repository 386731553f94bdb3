// The content car's spawn activators on a flat road: where they stand as the car tilts, and which
// of the content's crate spawn points they wake.
#include <gtest/gtest.h>

#include <vector>

#include "../car/CarFixture.h"
#include "game/track/SpawnActivator.h"
#include "game/track/SpawnPoint.h"

namespace scrap::test {
namespace {

class SpawnActivatorTest : public ::testing::Test, public CarFixture {
 protected:
  SpawnActivatorTest() {
    activator =
        car->transform()->Find("SpawnActivator")->gameObject()->GetComponent<SpawnActivator>();
    deactivator =
        car->transform()->Find("SpawnDeactivator")->gameObject()->GetComponent<SpawnActivator>();
    body->SetIsKinematic(true);  // parked, as the pit stop holds it
    Step(2);
  }
  SpawnPoint* SpawnPointAt(float z) {
    GameObject* go = library.GetTemplate("templates/track/CrateSpawn.json")
                         .Instantiate(scene, {0, 1, z}, Quaternion(1, 0, 0, 0));
    go->SetActive(false);  // asleep until the stage starts
    return go->GetComponent<SpawnPoint>();
  }
  SpawnActivator* activator = nullptr;
  SpawnActivator* deactivator = nullptr;
};

TEST_F(SpawnActivatorTest, TheActivatorsKeepTheirWorldOffsetHoweverTheCarTilts) {
  for (float pitch : {-15.0f, 0.0f, 12.0f}) {
    SCOPED_TRACE(pitch);
    car->transform()->SetPositionAndRotation({0, 4, 60}, math::Euler(pitch, 0, 0));
    Step();
    EXPECT_NEAR(glm::distance(activator->transform()->Position(), Vector3(0, 4, 95)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(deactivator->transform()->Position(), Vector3(0, 4, 45)), 0.0f,
                1e-3f);
    EXPECT_NEAR(activator->transform()->Up().y, 1.0f, 1e-5f) << "the volume does not tilt";
  }
}

// A stage starts with the car at its pit stop: spawn points nearer than the activator's place
// ahead must still fire, or they never would.
TEST_F(SpawnActivatorTest, EverySpawnPointBetweenTheParkedCarAndTheActivatorFiresWhenWoken) {
  const std::vector<float> near = {3.0f, 20.0f, 34.0f};
  std::vector<SpawnPoint*> points;
  for (float z : near) points.push_back(SpawnPointAt(z));
  SpawnPoint* far = SpawnPointAt(45.0f);
  Step(2);
  for (SpawnPoint* p : points) p->gameObject()->SetActive(true);
  far->gameObject()->SetActive(true);
  Step(2);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_TRUE(points[i]->fired) << "spawn point " << near[i] << " ahead";
  }
  EXPECT_FALSE(far->fired) << "45 ahead is beyond the activator";
  car->transform()->SetPosition({0, 0.3f, 12});
  Step(2);
  EXPECT_TRUE(far->fired) << "reached as the car drives on";
}

}  // namespace
}  // namespace scrap::test
