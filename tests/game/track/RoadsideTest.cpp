// The roadside: props stand clear of the road and the garage, each level's sky has a look of
// its own, and on the shipped scene no prop touches physics or navigation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/GameServices.h"
#include "e2e/RunExe.h"
#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/StageController.h"
#include "game/track/Roadside.h"
#include "game/track/RoadsidePlan.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"

namespace fs = std::filesystem;
using namespace scrap;
using json = nlohmann::json;

namespace {

// Parses the shipped table anew on each call, so a caller may alter its copy. A missing or
// malformed file makes json::parse throw, which fails the calling test.
json ShippedTable() {
  std::ifstream in(std::string(SCRAPLINE_SOURCE_CONTENT) + "/data/roadside.json");
  return json::parse(in);
}

// A road with a bend back towards itself: the clearance must hold against every part of it.
std::vector<Vector3> BentRoad() {
  // Two parallel straights, at x = 0 and x = -60, are joined by a diagonal from z 300 to 330. A
  // prop set far enough off one straight comes near the other, so keeping clear of just one
  // stretch is not enough.
  std::vector<Vector3> road;
  for (int i = 0; i <= 60; ++i) road.emplace_back(0, 0, static_cast<float>(i) * 5.0f);
  for (int i = 1; i <= 30; ++i) road.emplace_back(static_cast<float>(-i) * 2.0f, 0, 300 + i);
  for (int i = 1; i <= 60; ++i) road.emplace_back(-60, 0, 330 - static_cast<float>(i) * 5.0f);
  return road;
}

// Measures on the ground plane, ignoring height, to the nearest sample point rather than to the
// line between samples. An empty road yields 1e9, which would satisfy any clearance check here.
float DistanceToRoad(const Vector3& p, const std::vector<Vector3>& road) {
  float best = 1e9f;
  for (const Vector3& r : road)
    best = std::min(best, glm::length(Vector3(p.x - r.x, 0, p.z - r.z)));
  return best;
}

TEST(RoadsidePlanTest, PropsStandClearOfTheRoadAndTheGarageAndRepeatForASeed) {
  const RoadsideTable table = ParseRoadsideTable(ShippedTable(), "data/roadside.json");
  const std::vector<Vector3> road = BentRoad();
  const Vector3 garage(0, 0, 20);
  for (const auto& [name, theme] : table.themes) {
    const auto plan = PlanRoadside(table, theme, road, 11, &garage);
    ASSERT_GT(plan.size(), 20u) << name;
    std::set<std::string> kinds;
    for (const RoadsidePlacement& p : plan) {
      EXPECT_GE(DistanceToRoad(p.position, road), table.roadClearance - 1e-3f) << name;
      const float fromGarage =
          glm::length(Vector3(p.position.x - garage.x, 0, p.position.z - garage.z));
      // The garage at z 20 is itself a road sample (i = 4), so a prop cannot be farther from the
      // road than from the garage. A prop inside garageClearance therefore fails the next check:
      // on this road that circle must stay empty.
      if (fromGarage < table.garageClearance) {
        EXPECT_GE(DistanceToRoad(p.position, road), table.garageClearance) << "only the far layer";
      }
      kinds.insert(table.kinds[static_cast<size_t>(p.kind)].name);
      for (const std::string& w : theme.without) EXPECT_NE(table.kinds[p.kind].name, w) << name;
    }
    EXPECT_GE(kinds.size(), 5u) << name << ": every layer has something in it";
    const auto again = PlanRoadside(table, theme, road, 11, &garage);
    ASSERT_EQ(again.size(), plan.size());
    EXPECT_EQ(again.front().position, plan.front().position);
  }
  // Too short a road has no sides.
  EXPECT_TRUE(PlanRoadside(table, table.ThemeFor(""), {Vector3(0)}, 1).empty());
}

// Each sky is reduced to a text key made from the red and green of its "far" tone. Blue is not
// part of the key, so two skies that differ in blue alone count as one look.
TEST(RoadsidePlanTest, EverySkyOfTheShippedLevelsHasItsOwnLook) {
  const RoadsideTable table = ParseRoadsideTable(ShippedTable(), "data/roadside.json");
  std::set<std::string> looks;
  for (const auto& entry :
       fs::directory_iterator(std::string(SCRAPLINE_SOURCE_CONTENT) + "/materials")) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("sky_", 0) != 0) continue;
    std::ifstream in(entry.path());
    const std::string sky = json::parse(in)["name"];
    ASSERT_TRUE(table.themes.count(sky)) << sky << " falls back to the default look";
    looks.insert(json(table.themes.at(sky).tones.at("far").r).dump() +
                 json(table.themes.at(sky).tones.at("far").g).dump());
  }
  EXPECT_GE(looks.size(), 4u) << "skies share their far colours";
}

TEST(RoadsidePlanTest, PropsAreNeitherGreenLikeZombiesNorHazardColoured) {
  const RoadsideTable table = ParseRoadsideTable(ShippedTable(), "data/roadside.json");
  for (const auto& [name, theme] : table.themes) {
    for (const auto& [tone, c] : theme.tones) {
      // Green must lead both other channels by more than 0.05 to count: (0.30, 0.36, 0.30) fails,
      // (0.30, 0.34, 0.30) passes.
      EXPECT_FALSE(c.g > c.r + 0.05f && c.g > c.b + 0.05f) << name << "." << tone << " reads green";
      // All three conditions must hold: (0.7, 0.4, 0.3) is refused, while a red such as (0.7, 0.1,
      // 0.1) passes because its green is not above 0.25.
      EXPECT_FALSE(c.r > 0.6f && c.r > c.b + 0.3f && c.g > 0.25f)
          << name << "." << tone << " reads yellow or orange";
    }
  }
}

// Each case spoils one value, and the reported place can differ from the spoiled path: an unknown
// tone on a kind's part is reported at a theme's tones.
TEST(RoadsidePlanTest, BadTablesNameTheField) {
  struct Case {
    const char* path;
    json value;
    const char* where;
  };
  const json base = ShippedTable();
  for (const Case& c :
       {Case{"/kinds/tree/parts/0/shape", "Cone", "kinds.tree.parts[0].shape"},
        Case{"/kinds/tree/parts/0/tone", "chartreuse", "themes.Mat_Sky_Day.tones"},
        Case{"/layers/0/spacing", 0, "layers[0].spacing"},
        Case{"/layers/0/kinds/0", "dragon", "layers[0].kinds"},
        Case{"/themes/Mat_Sky_Day/tones/far", "blue", "themes.Mat_Sky_Day.tones.far"}}) {
    // A new copy keeps each case to a single bad value; otherwise an earlier one could be the
    // error that gets reported.
    json j = base;
    j[json::json_pointer(c.path)] = c.value;
    try {
      ParseRoadsideTable(j, "data/roadside.json");
      ADD_FAILURE() << c.path << " was accepted";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.Where(), c.where) << e.what();
    }
  }
  json j = base;
  // A sky without a theme falls back to the default look, so a table lacking it has to be refused
  // on loading.
  j["themes"].erase("default");
  EXPECT_THROW(ParseRoadsideTable(j, "data/roadside.json"), ContentError);
}

// The shipped scene a few frames in, its roadside laid along the first roads.
struct ShippedScene {
  explicit ShippedScene(const std::string& data) : library(SCRAPLINE_SOURCE_CONTENT) {
    GameServices::Install(scene, library, data);
    library.GetTemplate("scenes/main.json").Instantiate(scene);
    for (int i = 0; i < 5; ++i) scene.Tick(1.0f / 60.0f);
  }
  Scene scene;
  ContentLibrary library;
};

TEST(RoadsideTest, TheShippedSceneLinesTheRoadsWithoutTouchingPhysics) {
  const std::string data = test::MakeTempDir("roadside");
  {
    // The inner block destroys the game before its data directory is removed below. The scope
    // object is declared after the game, so it ends while the scene still exists.
    ShippedScene game(data);
    Scene::CurrentScope scope(&game.scene);
    GameObject* holder = game.scene.Find("Game/Roadside");
    ASSERT_TRUE(holder);
    Roadside* roadside = holder->GetComponent<Roadside>();
    ASSERT_GT(roadside->ActiveProps(), 50);
    std::set<const MeshData*> meshes;
    const int roadLayer = Layers::NameToLayer("Road");
    for (Transform* t : holder->transform()->Children()) {
      GameObject* prop = t->gameObject();
      EXPECT_EQ(prop->GetComponentInChildren<Collider>(), nullptr);
      EXPECT_EQ(prop->GetComponent<Rigidbody>(), nullptr);
      EXPECT_NE(prop->Layer(), roadLayer);
      if (prop->ActiveSelf()) meshes.insert(prop->GetComponent<MeshRenderer>()->mesh.get());
    }
    // Shared meshes: a handful per theme, so each kind in view is one instanced draw.
    EXPECT_LE(meshes.size(), roadside->Table().kinds.size() * 2);
  }
  fs::remove_all(data);
}

// A session passes every sky: the props' meshes of a sky no road shows any more are let go (and
// with them their GPU copies), so what the roadside holds stays one sky's kinds, not all of them.
TEST(RoadsideTest, MeshesOfASkyNoRoadShowsAreLetGo) {
  const std::string data = test::MakeTempDir("roadside-skies");
  {
    ShippedScene game(data);
    Scene::CurrentScope scope(&game.scene);
    GameObject* holder = game.scene.Find("Game/Roadside");
    ASSERT_TRUE(holder);
    Roadside* roadside = holder->GetComponent<Roadside>();
    // Lists each distinct mesh held by a child, active or not, since an inactive prop would also
    // keep its mesh alive. The returned shared pointers are owners too, so a kept result would
    // stop meshes from expiring.
    auto shownMeshes = [&] {
      std::vector<std::shared_ptr<MeshData>> out;
      for (Transform* t : holder->transform()->Children()) {
        const auto& mesh = t->gameObject()->GetComponent<MeshRenderer>()->mesh;
        if (mesh && std::find(out.begin(), out.end(), mesh) == out.end()) out.push_back(mesh);
      }
      return out;
    };
    // Weak pointers let the test watch the first meshes without keeping them alive itself.
    std::vector<std::weak_ptr<MeshData>> first;
    for (const auto& mesh : shownMeshes()) first.push_back(mesh);
    ASSERT_FALSE(first.empty());

    // The same roads laid under each other sky in turn.
    std::vector<const SplineComputer*> splines;
    std::set<std::string> skies;  // of the levels laid now
    const LevelManager* levels = MainManager::Find(&MainManager::levelManager);
    ASSERT_TRUE(levels);
    for (const Ref<LevelController>& level : levels->levelList) {
      if (!level || !level->gameObject()->ActiveInHierarchy()) continue;
      if (level->skybox) skies.insert(level->skybox->name);
      for (const Ref<StageController>& stage : level->stages) {
        if (stage && stage->spline) splines.push_back(stage->spline.Get());
      }
    }
    ASSERT_FALSE(splines.empty());
    int others = 0;
    for (const auto& [name, theme] : roadside->Table().themes) {
      // Skies of the levels already laid are skipped, since laying one again could put the first
      // meshes back into use.
      if (skies.count(name) || name == "default") continue;
      std::vector<std::pair<const SplineComputer*, std::string>> roads;
      for (const SplineComputer* s : splines) roads.emplace_back(s, name);
      roadside->Layout(roads);
      ++others;
      EXPECT_GT(roadside->ActiveProps(), 50) << name;
      // Each layout uses a single sky, so the bound is one mesh per kind, half of what the test
      // above allows for the scene as it first stands.
      EXPECT_LE(shownMeshes().size(), roadside->Table().kinds.size()) << name;
    }
    ASSERT_GT(others, 1);
    // By now the roads have been laid under at least two other skies, so neither a prop nor the
    // roadside itself may still own one of the first meshes.
    for (const auto& mesh : first) EXPECT_TRUE(mesh.expired());
  }
  fs::remove_all(data);
}

}  // namespace
