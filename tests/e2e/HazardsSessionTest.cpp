// Walls and barrels on the shipped roads, through the real executable: the first car breaks
// level 1's first wall and is paid for it, a cluster of barrels goes up as one, and a restart
// leaves nothing broken on the road.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "RunExe.h"
#include "SavedSettings.h"

namespace fs = std::filesystem;
using scrap::test::MakeTempDir;
using scrap::test::RunScrapline;

namespace {

std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

/// Install the first engine, start, then a dump every step seconds for the given time.
std::string DriveScript(float seconds, float step) {
  std::ostringstream s;
  s << "wait 2.5\ndrag-item 3 slot 33\nwait 0.5\ndump\nstart\n";
  for (float t = 0; t < seconds; t += step) s << "wait " << step << "\ndump\n";
  return s.str();
}

std::vector<nlohmann::json> Of(const nlohmann::json& dump, const std::string& kind) {
  std::vector<nlohmann::json> out;
  if (!dump.contains("destructibles")) return out;  // none has been spawned yet
  for (const nlohmann::json& d : dump["destructibles"])
    if (d["kind"] == kind) out.push_back(d);
  return out;
}

// The money the dump shows less what zombies paid (the car may run one down near the wall). A
// reward lands in the frame after it is paid, so a dump taken in the frame a zombie dies counts it
// in zombieMoney and not yet in the money: compare dumps half a second apart.
int MoneyNotFromZombies(const nlohmann::json& dump) {
  return dump["money"].get<int>() - dump["zombieMoney"].get<int>();
}

float HitPoints(const nlohmann::json& dump, size_t part) {
  return dump["car"]["parts"][part]["hitPoints"].get<float>();
}

TEST(HazardsSessionTest, TheFirstCarBreaksLevelOnesFirstWallIsPaidAndARestartClearsTheRoad) {
  const std::string data = MakeTempDir("walls");
  // The wall stands at four fifths of the first stage; the car reaches it about 6 s in, and
  // the restart comes while its chunks still lie on the road.
  std::ofstream(data + "/s.txt") << DriveScript(8, 0.5f) << "restart\nwait 0.5\ndump\nquit\n";
  auto r = RunScrapline("--headless --seed 2 --script " + Quote(data + "/s.txt") + " --data-dir " +
                        Quote(data));
  fs::remove_all(data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> dumps = scrap::test::JsonLines(r.out);
  ASSERT_GE(dumps.size(), 4u) << r.out;

  // The last dump with the wall standing and the first with it broken.
  size_t standing = 0, broken = 0;
  for (size_t i = 1; i + 1 < dumps.size() && !broken; ++i) {
    std::vector<nlohmann::json> walls = Of(dumps[i], "wall");
    if (walls.size() == 1 && !walls[0]["broken"]) standing = i;
    if (walls.size() == 1 && walls[0]["broken"]) broken = i;
  }
  ASSERT_GT(standing, 0u) << "the wall was spawned ahead of the car";
  ASSERT_GT(broken, standing) << "and the car broke it";
  ASSERT_LT(broken + 1, dumps.size());
  const nlohmann::json& before = dumps[standing];
  const nlohmann::json& after = dumps[broken];
  EXPECT_EQ(MoneyNotFromZombies(dumps[broken + 1]), MoneyNotFromZombies(before) + 5)
      << "the plank wall's reward";
  int hurt = 0;
  for (size_t p = 0; p < before["car"]["parts"].size(); ++p) {
    if (HitPoints(after, p) < HitPoints(before, p)) {
      ++hurt;
      // Level one's barricades bite at 0.4 of a plank wall's 30.
      EXPECT_FLOAT_EQ(HitPoints(after, p), HitPoints(before, p) - 12.0f)
          << after["car"]["parts"][p]["name"];
    }
  }
  EXPECT_EQ(hurt, 1) << "the touching part took the wall's damage";
  // Paid once: no later dump of the attempt shows more.
  for (size_t i = broken + 1; i + 1 < dumps.size(); ++i) {
    ASSERT_EQ(dumps[i]["screen"], "play");
    EXPECT_EQ(MoneyNotFromZombies(dumps[i]), MoneyNotFromZombies(dumps[broken + 1]));
  }
  EXPECT_TRUE(Of(dumps[dumps.size() - 2], "wall").at(0)["broken"]) << "still out at the restart";

  const nlohmann::json& restarted = dumps.back();
  EXPECT_TRUE(Of(restarted, "wall").empty()) << restarted["destructibles"].dump();
  EXPECT_TRUE(Of(restarted, "barrel").empty());
}

TEST(HazardsSessionTest, ABarrelClusterOnTheRoadGoesUpAsOne) {
  const std::string root = MakeTempDir("barrels");
  const std::string content = root + "/content", data = root + "/data";
  fs::copy(SCRAPLINE_SOURCE_CONTENT, content, fs::copy_options::recursive);
  fs::create_directories(data);
  // Level 1's first stage with a cluster of three barrels where its wall stands.
  const std::string levelPath = content + "/generated/templates/levels/Level_1.json";
  std::ifstream in(levelPath);
  nlohmann::json level = nlohmann::json::parse(in);
  in.close();
  int swapped = 0;
  for (nlohmann::json& stage : level["children"]) {
    if (stage["name"] != "Stage_1") continue;
    for (nlohmann::json& child : stage["children"]) {
      if (child["name"] != "Spawners") continue;
      for (nlohmann::json& spawn : child["children"]) {
        if (spawn["template"] != "generated/templates/hazards/LightPlankWallSpawn.json") continue;
        spawn["template"] = "generated/templates/hazards/BarrelClusterSpawn.json";
        ++swapped;
      }
    }
  }
  ASSERT_EQ(swapped, 1);
  std::ofstream(levelPath) << level.dump(1);
  std::ofstream(data + "/s.txt") << DriveScript(12, 0.1f) << "quit\n";
  auto r = RunScrapline("--headless --seed 2 --content " + Quote(content) + " --script " +
                        Quote(data + "/s.txt") + " --data-dir " + Quote(data));
  fs::remove_all(root);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> dumps = scrap::test::JsonLines(r.out);
  ASSERT_GT(dumps.size(), 100u) << r.out;
  // The activator sweeps over the three spawn points one after the other; once all three
  // stand, three or none: never one or two left behind by a chain cut short.
  size_t firstThree = 0, firstNone = 0;
  for (size_t i = 1; i < dumps.size(); ++i) {
    const size_t n = Of(dumps[i], "barrel").size();
    if (firstThree) {
      EXPECT_TRUE(n == 0 || n == 3) << "dump " << i << ": " << n << " barrels";
    }
    if (n == 3 && !firstThree) firstThree = i;
    if (n == 0 && firstThree && !firstNone) firstNone = i;
  }
  ASSERT_GT(firstThree, 0u) << "the cluster was spawned";
  ASSERT_GT(firstNone, firstThree) << "and blown up";
  for (size_t i = firstNone; i < dumps.size(); ++i) EXPECT_TRUE(Of(dumps[i], "barrel").empty());
}

}  // namespace
