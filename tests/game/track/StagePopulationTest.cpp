/*
 * Checks how a stage is filled with sleeping spawn points and how a spawn point releases its
 * enemies. The first fixture sets limit curves, lets PopulateStage place template instances under
 * the stage's spawner parent, and reads them back from the hierarchy. One drawn entry is never
 * placed, so the expected counts are one below the curves' total. The second fixture works on a
 * single point, fired directly or woken by trigger contact while the scene ticks. Both fixtures
 * silence the log's stderr echo and turn it back on when destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/core/LevelManager.h"
#include "game/core/ListExtensions.h"
#include "game/core/MainManager.h"
#include "game/core/StageController.h"
#include "game/track/ProceduralManager.h"
#include "game/track/SpawnActivator.h"
#include "game/track/SpawnPoint.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Pool.h"
#include "platform/Spline.h"

using namespace scrap;

namespace {

AnimationCurve Constant(float v) {
  return AnimationCurve{{0.0f, v, 0.0f, 0.0f}};
}

// A stage whose spline climbs 0.1 per unit of z from z = 0 to z = 100 (11 points), a registry
// with a level manager at level 3, and spawn-point templates of two kinds.
class StagePopulationTest : public ::testing::Test {
 protected:
  // Objects are staged first and activated together, once the components and the spawner parent
  // are wired up. The library needs no real directory because its templates are added from inline
  // JSON.
  StagePopulationTest() : library("/nonexistent") {
    Log::SetEchoToStderr(false);
    GameObject* root = scene.CreateStaged("Root");
    root->AddComponent<MainManager>();
    levels = root->AddComponent<LevelManager>();
    procedural = root->AddComponent<ProceduralManager>();
    GameObject* stageObject = scene.CreateStaged("Stage", root->transform());
    spline = stageObject->AddComponent<SplineComputer>();
    stage = stageObject->AddComponent<StageController>();
    GameObject* spawners = scene.CreateStaged("Spawners", stageObject->transform());
    stage->spawnerParent = spawners->transform();
    scene.Activate(root);
    levels->currentLevel = 3;
    std::vector<SplinePoint> points(11);
    for (int i = 0; i < 11; ++i) points[static_cast<size_t>(i)].position = {0, i * 1.0f, i * 10.0f};
    spline->SetPoints(points);
    // No test of this fixture ticks the scene, so the spline is rebuilt here, before anything
    // samples it.
    spline->RebuildImmediate();
    // The order matters: positions 0 and 1 in spawnPoints pair with the two curves in each list
    // that Curves sets.
    for (const char* kind : {"templates/pack.json", "templates/bombers.json"}) {
      const Template& t = library.AddTemplate(
          kind,
          nlohmann::json::parse(R"({"components": [{"type": "SpawnPoint", "numberToSpawn": 7}]})"));
      procedural->spawnPoints.push_back(TemplateRef{&t});
    }
  }
  ~StagePopulationTest() override { Log::SetEchoToStderr(true); }
  // The first pair limits how many points of each kind are drawn; the second pair is the enemy
  // total that a kind's points share.
  void Curves(float zombiePacks, float bomberPacks, float zombies, float bombers) {
    procedural->maxSpawnPoints = {Constant(zombiePacks), Constant(bomberPacks)};
    procedural->totalMaxZombies = {Constant(zombies), Constant(bombers)};
  }
  // The true argument takes in inactive objects. Placed points are asleep, so without it they
  // would not be found.
  std::vector<SpawnPoint*> Placed() {
    std::vector<SpawnPoint*> out;
    stage->spawnerParent->gameObject()->GetComponentsInChildren<SpawnPoint>(out, true);
    return out;
  }
  Scene scene;
  ContentLibrary library;
  LevelManager* levels;
  ProceduralManager* procedural;
  SplineComputer* spline;
  StageController* stage;
};

TEST_F(StagePopulationTest, KindsFillInOrderAndFractionalLimitsRoundUp) {
  Curves(2, 3, 10, 10);
  EXPECT_EQ(procedural->GetTotalObjectsCount(), 5);
  EXPECT_EQ(procedural->ChooseKinds(5), (std::vector<int>{0, 0, 1, 1, 1}));
  // 2.5 + 3 still gives a total of 5, but kind 0 is filled up to 3 entries, which leaves kind 1
  // two of its three.
  Curves(2.5f, 3, 10, 10);
  EXPECT_EQ(procedural->GetTotalObjectsCount(), 5);
  EXPECT_EQ(procedural->ChooseKinds(5), (std::vector<int>{0, 0, 0, 1, 1}));
  Curves(0, 0, 0, 0);
  EXPECT_TRUE(procedural->ChooseKinds(0).empty());
}

TEST_F(StagePopulationTest, PlacesAllButTheFirstDrawAtEvenFractionsOnTheRoad) {
  // 2 + 3 = 5 entries divide the stretch from z 20 to z 80 into steps of 60 / 5 = 12. The first
  // entry is dropped and the rest stand at 20 + 12 * i for i = 1 to 4: 32, 44, 56 and 68.
  Curves(2, 3, 10, 9);
  procedural->PopulateStage(*spline, *stage);
  std::vector<SpawnPoint*> placed = Placed();
  ASSERT_EQ(placed.size(), 4u) << "one drawn entry is never placed";
  std::vector<float> zs;
  for (SpawnPoint* p : placed) {
    Vector3 pos = p->transform()->Position();
    zs.push_back(pos.z);
    // Control point 2 is at z 20 and the third-to-last at z 80; the road climbs 0.1 per unit.
    EXPECT_NEAR(pos.y, pos.z * 0.1f + 1.0f, 0.05f) << "1 unit above the projected road";
    EXPECT_FALSE(p->gameObject()->ActiveSelf()) << "asleep until the level starts";
  }
  std::sort(zs.begin(), zs.end());
  EXPECT_NEAR(zs[0], 32, 1e-3f);
  EXPECT_NEAR(zs[1], 44, 1e-3f);
  EXPECT_NEAR(zs[2], 56, 1e-3f);
  EXPECT_NEAR(zs[3], 68, 1e-3f);
  EXPECT_EQ(stage->spawnPoints.size(), 4u);
}

TEST_F(StagePopulationTest, PackSizesAreClampedToOneAndAHundred) {
  struct Case {
    float zombies;
    int expected;
  };
  // Two entries are drawn and one is placed, but the share is still taken over both: 300 / 2 = 150
  // is cut to 100, 8 / 2 = 4 is kept, and 0 and -20 / 2 = -10 are raised to 1.
  for (Case c : {Case{300, 100}, Case{0, 1}, Case{-20, 1}, Case{8, 4}}) {
    Curves(2, 0, c.zombies, 0);  // two zombie packs share the curve's zombies
    // The child list is copied first, because destroying a child changes the list being walked.
    for (Transform* t : std::vector<Transform*>(stage->spawnerParent->Children())) {
      scene.DestroyImmediate(t->gameObject());
    }
    stage->spawnPoints.clear();
    procedural->PopulateStage(*spline, *stage);
    std::vector<SpawnPoint*> placed = Placed();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->numberToSpawn, c.expected) << c.zombies;
  }
}

TEST_F(StagePopulationTest, LevelFactorsScaleWhatEveryPlacedPointReleases) {
  // Kind 1 carries multipliers of its own, kind 0 none (its unused fields must not count).
  const Template& own = library.AddTemplate(
      "templates/brutes.json",
      nlohmann::json::parse(R"({"components": [{"type": "SpawnPoint", "overrideStats": true,
                                                "healthMult": 1.5, "damageMult": 2}]})"));
  const Template& plain = library.AddTemplate(
      "templates/plain.json",
      nlohmann::json::parse(R"({"components": [{"type": "SpawnPoint", "healthMult": 9,
                                                "damageMult": 9}]})"));
  procedural->spawnPoints = {TemplateRef{&plain}, TemplateRef{&own}};
  struct Case {
    const char* what;
    AnimationCurve health, damage;
    bool overridden;
    float plainHealth, plainDamage;  // a kind-0 point
    float ownHealth, ownDamage;      // a kind-1 point
  };
  // The linear curve runs from 1 at level 1 to 3 at level 5, so level 3 gives 2. A plain point
  // starts from 1, not from its unused 9: health 1 * 2 = 2, damage 1 * 1.25 = 1.25. A point with
  // its own stats gets 1.5 * 2 = 3 and 2 * 1.25 = 2.5. With one curve empty, that factor counts as
  // 1.
  const Case cases[] = {
      {"no curves", {}, {}, false, 9, 9, 1.5f, 2},
      {"both", AnimationCurve::Linear(1, 1, 5, 3), Constant(1.25f), true, 2, 1.25f, 3, 2.5f},
      {"health only", Constant(2), {}, true, 2, 1, 3, 2},
  };
  for (const Case& c : cases) {
    procedural->healthMultByLevel = c.health;
    procedural->damageMultByLevel = c.damage;
    Curves(3, 3, 6, 6);
    for (Transform* t : std::vector<Transform*>(stage->spawnerParent->Children())) {
      scene.DestroyImmediate(t->gameObject());
    }
    procedural->PopulateStage(*spline, *stage);
    std::vector<SpawnPoint*> placed = Placed();
    // Three of each kind are drawn and one entry is dropped, so both kinds are among the five
    // whichever one goes.
    ASSERT_EQ(placed.size(), 5u) << c.what;
    for (const SpawnPoint* p : placed) {
      const bool mine = p->gameObject()->SourceTemplate() == &own;
      EXPECT_EQ(p->overrideStats, mine || c.overridden) << c.what;
      // Multipliers do not count without the override flag, so the plain points of the "no curves"
      // case are not compared.
      if (!p->overrideStats) continue;
      EXPECT_FLOAT_EQ(p->healthMult, mine ? c.ownHealth : c.plainHealth) << c.what;
      EXPECT_FLOAT_EQ(p->damageMult, mine ? c.ownDamage : c.plainDamage) << c.what;
    }
  }
}

// A row of barrels is a group whose spawn points sit below it: each of them is scaled, not just
// a point on the group itself (it has none). Unscaled, the later levels' barrels hit as the
// first level's did.
TEST_F(StagePopulationTest, LevelFactorsReachTheSpawnPointsOfAGroup) {
  const Template& row = library.AddTemplate("templates/row.json", nlohmann::json::parse(R"({
    "name": "Row", "children": [
      {"name": "First", "components": [{"type": "SpawnPoint"}]},
      {"name": "Second", "components": [{"type": "SpawnPoint", "overrideStats": true,
                                         "healthMult": 2, "damageMult": 0.5}]}]})"));
  procedural->spawnPoints = {TemplateRef{&row}, TemplateRef{&row}};
  procedural->healthMultByLevel = Constant(1.5f);
  procedural->damageMultByLevel = Constant(3);
  // Three rows are drawn and two placed. "First" has no stats of its own and gets 1 * 1.5 and 1 *
  // 3; "Second" gets 2 * 1.5 = 3 and 0.5 * 3 = 1.5. A row's share of the enemies would be 6 / 3 =
  // 2, yet the points inside it stay at 1.
  Curves(3, 0, 6, 0);
  procedural->PopulateStage(*spline, *stage);
  std::vector<SpawnPoint*> placed = Placed();
  ASSERT_EQ(placed.size(), 4u) << "two placed rows of two";
  for (const SpawnPoint* p : placed) {
    const bool own = p->gameObject()->Name() == "Second";
    EXPECT_TRUE(p->overrideStats);
    EXPECT_FLOAT_EQ(p->healthMult, own ? 3.0f : 1.5f);
    EXPECT_FLOAT_EQ(p->damageMult, own ? 1.5f : 3.0f);
    EXPECT_EQ(p->numberToSpawn, 1) << "a group's points keep their own counts";
  }
}

// With a limit of one, the single entry drawn is the one that is dropped, so the stage stays as
// empty as with none.
TEST_F(StagePopulationTest, ZeroOrOneSpawnPointPlacesNothing) {
  for (float n : {0.0f, 1.0f}) {
    Curves(n, 0, 5, 0);
    procedural->PopulateStage(*spline, *stage);
    EXPECT_TRUE(Placed().empty());
  }
}

TEST(ShuffleTest, SwapsWithALaterOrTheSameEntry) {
  // A fixed seed keeps the inequality below repeatable, since a random order can by chance equal
  // the sorted one.
  Random::InitState(3);
  std::vector<int> v = {0, 1, 2, 3, 4, 5, 6, 7};
  Shuffle(v);
  std::vector<int> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_NE(v, sorted);
  std::vector<int> one = {9};
  Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{9});
}

// Spawn points and activators in a small physics scene.
class SpawnPointTest : public ::testing::Test {
 protected:
  // The collider and the tag sit on a child limb, not on the enemy's root. The stacking test
  // relies on the limb's radius, and the deactivator test on the root being returned when a limb
  // is touched.
  SpawnPointTest() : library("/nonexistent") {
    Log::SetEchoToStderr(false);
    enemy = &library.AddTemplate("templates/enemy.json", nlohmann::json::parse(R"({
      "name": "Enemy", "children": [{"name": "Limb", "tag": "EnemyDamageReceiver",
        "components": [{"type": "SphereCollider", "radius": 0.3}]}]})"));
    GameObject* go = scene.CreateObject("Point");
    go->transform()->SetPosition({0, 1, 50});
    point = go->AddComponent<SpawnPoint>();
    point->prefabToSpawn.target = enemy;
  }
  ~SpawnPointTest() override { Log::SetEchoToStderr(true); }
  Scene scene;
  ContentLibrary library;
  const Template* enemy;
  SpawnPoint* point;
};

TEST_F(SpawnPointTest, FiresItsCountFacingTheCarThenSleeps) {
  point->numberToSpawn = 5;
  point->alignToGround = true;  // no ground on the road layer: they stand at the point itself
  point->alignLayer = LayerMask(1u << 11);
  point->Fire();
  std::vector<GameObject*> spawned;
  for (GameObject* r : scene.Roots()) {
    if (r->Name() == "Enemy" && r->ActiveInHierarchy()) spawned.push_back(r);
  }
  ASSERT_EQ(spawned.size(), 5u);
  for (GameObject* e : spawned) {
    EXPECT_NEAR(glm::distance(e->transform()->Position(), Vector3(0, 1, 50)), 0.0f, 1e-4f);
    Vector3 f = e->transform()->Forward();
    EXPECT_NEAR(f.z, -1.0f, 1e-4f);
    EXPECT_TRUE(Pool::IsSpawned(e));
  }
  EXPECT_FALSE(point->gameObject()->ActiveSelf());
}

TEST_F(SpawnPointTest, EachRayMayLandOnTheObjectSpawnedBeforeIt) {
  point->numberToSpawn = 3;
  point->alignToGround = true;
  // With every layer in the mask, a ray can hit the limbs just spawned. Each limb's sphere tops
  // out 0.3 above its enemy's position, so the heights run 1.0, 1.0 + 0.3 = 1.3 and 1.3 + 0.3 =
  // 1.6. No tick passes between spawns, so a new collider must be hittable at once.
  point->alignLayer = LayerMask::Everything();
  point->Fire();
  std::vector<float> heights;
  for (GameObject* r : scene.Roots()) {
    if (r->Name() == "Enemy") heights.push_back(r->transform()->Position().y);
  }
  std::sort(heights.begin(), heights.end());
  ASSERT_EQ(heights.size(), 3u);
  EXPECT_NEAR(heights[0], 1.0f, 1e-4f);
  EXPECT_NEAR(heights[1], 1.3f, 1e-4f) << "on top of the first one's limb";
  EXPECT_NEAR(heights[2], 1.6f, 1e-4f);
}

TEST_F(SpawnPointTest, OnlyTheActivatorTagWakesAPointAndTheDeactivatorReturnsWholeEnemies) {
  auto* trigger = point->gameObject()->AddComponent<SphereCollider>();
  trigger->SetIsTrigger(true);
  trigger->SetRadius(1.0f);
  GameObject* car = scene.CreateObject("CarPart");
  car->AddComponent<SphereCollider>()->SetRadius(0.5f);
  // The untagged collider sits right inside the point's trigger, so a point that woke on contact
  // alone would fire during these ticks.
  car->transform()->SetPosition({0, 1, 50});
  for (int i = 0; i < 3; ++i) scene.Tick(0.02f);
  EXPECT_TRUE(point->gameObject()->ActiveSelf()) << "the car's own colliders do not wake it";

  GameObject* activator = scene.CreateObject("Activator");
  activator->SetTag("SpawnActivator");
  auto* box = activator->AddComponent<BoxCollider>();
  box->SetIsTrigger(true);
  // Being kinematic, the activator is neither dropped by gravity nor pushed away from the point
  // while the ticks report the contact.
  activator->AddComponent<Rigidbody>()->SetIsKinematic(true);
  activator->transform()->SetPosition({0, 1, 50});
  for (int i = 0; i < 3; ++i) scene.Tick(0.02f);
  EXPECT_FALSE(point->gameObject()->ActiveSelf());
  GameObject* spawnedEnemy = nullptr;
  for (GameObject* r : scene.Roots()) {
    if (r->Name() == "Enemy" && r->ActiveInHierarchy()) spawnedEnemy = r;
  }
  ASSERT_NE(spawnedEnemy, nullptr);

  GameObject* back = scene.CreateObject("Deactivator");
  auto* d = back->AddComponent<SpawnActivator>();
  d->deactivator = true;
  auto* dbox = back->AddComponent<BoxCollider>();
  dbox->SetIsTrigger(true);
  // The cube reaches 2 units each way from the point, well around the enemy standing there. The
  // limb holds the enemy's one collider, so the root going inactive shows that the whole enemy is
  // returned.
  dbox->SetSize({4, 4, 4});
  back->AddComponent<Rigidbody>()->SetIsKinematic(true);
  back->transform()->SetPosition({0, 1, 50});
  for (int i = 0; i < 3; ++i) scene.Tick(0.02f);
  EXPECT_FALSE(spawnedEnemy->ActiveInHierarchy()) << "a tagged limb returns its whole enemy";
  EXPECT_TRUE(back->ActiveInHierarchy());
}

}  // namespace
