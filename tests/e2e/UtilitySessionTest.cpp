// The utility modules in the real game: a car on hover pads instead of wheels, the jet
// booster and the shield from their ability buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "RunExe.h"
#include "SavedSettings.h"
#include "game/core/StoredPrefs.h"
#include "ShippedItems.h"

namespace fs = std::filesystem;
using scrap::test::JsonLines;
using scrap::test::ReadSetting;
using scrap::test::RunScrapline;
using scrap::test::WriteSetting;

namespace {

// Free slots of the first-run car: behind its rear block, on top of its front block.
constexpr int kRearSlot = 11, kTopFrontSlot = 36;

void Store(const std::string& db, const std::string& key, const std::vector<int32_t>& v) {
  WriteSetting(db, key, scrap::StoredPrefs::EncodeIntArray(v));
}

// A first-run save with the engine on top of the body (slot 33), a hover pad in place of each
// first-run wheel when hover is set, and the given (slot, item) modules on the car.
std::string SeededFolder(const std::string& tag, bool hover,
                         const std::vector<std::pair<int, int>>& extra = {}) {
  const std::string data = scrap::test::MakeTempDir(tag);
  const std::string db = data + "/settings.db";
  std::ofstream(data + "/first.txt") << "frames 2\nquit\n";
  EXPECT_EQ(RunScrapline("--headless --script '" + data + "/first.txt' --data-dir '" + data + "'")
                .exitCode,
            0);
  std::vector<int32_t> modules = scrap::test::ReadIntArray(db, "ModulesInserted");
  std::vector<int32_t> inventory = scrap::test::ReadIntArray(db, "InventoryItems");
  std::vector<int32_t> sides = scrap::test::ReadIntArray(db, "SideModulesInserted");
  EXPECT_GT(modules.size(), 33u);
  EXPECT_GT(inventory.size(), static_cast<size_t>(kEngine));
  if (modules.size() <= 33u || inventory.size() <= static_cast<size_t>(kEngine)) return data;
  modules[33] = kEngine;
  inventory[kEngine] = 0;
  for (auto [slot, item] : extra) modules[static_cast<size_t>(slot)] = item;
  int swapped = 0;
  for (int32_t& id : sides) {
    if (hover && id == kWheel) {
      id = kHover;
      ++swapped;
    }
  }
  EXPECT_EQ(swapped, hover ? 2 : 0);
  Store(db, "ModulesInserted", modules);
  Store(db, "InventoryItems", inventory);
  Store(db, "SideModulesInserted", sides);
  return data;
}

// Hover pads alone carry the car through level 1's first stage: nearly every look while it
// drives with both pads finds them over the road near their hover height (off a crest the road
// may drop out of their reach for a moment), and the car reaches the checkpoint.
TEST(UtilitySessionTest, ACarOnHoverPadsFloatsNearItsHoverHeightToTheFirstCheckpoint) {
  const std::string data = SeededFolder("hover", true);
  std::ostringstream script;
  for (int i = 0; i < 70; ++i) script << "wait 0.5\ndump\n";
  script << "quit\n";
  std::ofstream(data + "/s.txt") << script.str();
  auto r = RunScrapline("--headless --seed 1 --autoplay --stages 1 --script '" + data +
                        "/s.txt' --data-dir '" + data + "'");
  const std::string stage = ReadSetting(data + "/settings.db", "Stage");
  fs::remove_all(data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int driving = 0, nearHeight = 0;
  for (const nlohmann::json& d : JsonLines(r.out)) {
    if (!d.contains("car") || d["screen"] != "play" || !d["car"]["isMoving"]) continue;
    EXPECT_FALSE(d["car"]["isDead"]);
    // Setting off, or a pad lost with the block it hung on.
    if (d["car"]["forwardVelocity"].get<float>() < 3.0f || d["hover"].size() != 2u) continue;
    ++driving;
    bool near = true;
    for (const nlohmann::json& pad : d["hover"]) {
      near = near && pad["grounded"] && pad["height"].get<float>() > 0.4f &&
             pad["height"].get<float>() < 1.2f;
    }
    if (near) ++nearHeight;
  }
  EXPECT_GE(driving, 8) << r.out;
  EXPECT_GE(nearHeight * 10, driving * 9) << nearHeight << " of " << driving << " looks";
  EXPECT_NE(r.out.find("\"result\":\"win\""), std::string::npos) << "the checkpoint reached";
  EXPECT_EQ(stage, "2");
}

// Runs script on a copy of the seeded folder; the JSON lines it printed.
std::vector<nlohmann::json> RunSeeded(const std::string& seeded, const std::string& tag,
                                      const std::string& script) {
  const std::string data = scrap::test::MakeTempDir(tag);
  fs::copy(seeded, data, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::ofstream(data + "/s.txt") << script;
  auto r =
      RunScrapline("--headless --seed 1 --script '" + data + "/s.txt' --data-dir '" + data + "'");
  fs::remove_all(data);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return JsonLines(r.out);
}

// The booster's button: boostMode holds for the boost's 5 s and ends, and the car is ahead of
// the same car left unboosted at every look.
TEST(UtilitySessionTest, TheBoosterButtonKeepsBoostModeForItsDurationAndTheCarAhead) {
  const std::string seeded = SeededFolder("boost-seed", false, {{kRearSlot, kBooster}});
  const std::string looks = "wait 1\ndump\nwait 2.5\ndump\nwait 1.3\ndump\nwait 0.5\ndump\nquit\n";
  const auto boosted = RunSeeded(seeded, "boost",
                                 "wait 2.5\nstart\nwait 1\ndump\npress-ability TurboBoost\n"
                                 "release-ability TurboBoost\n" +
                                     looks);
  const auto control =
      RunSeeded(seeded, "boost-control", "wait 2.5\nstart\nwait 1\ndump\nwait 0.034\n" + looks);
  fs::remove_all(seeded);
  ASSERT_EQ(boosted.size(), 5u);
  ASSERT_EQ(control.size(), 5u);
  EXPECT_FALSE(boosted[0]["car"]["boostMode"]);
  EXPECT_TRUE(boosted[1]["car"]["boostMode"]) << "1 s in";
  EXPECT_TRUE(boosted[2]["car"]["boostMode"]) << "3.5 s in";
  EXPECT_TRUE(boosted[3]["car"]["boostMode"]) << "4.8 s in";
  EXPECT_FALSE(boosted[4]["car"]["boostMode"]) << "5.3 s in: over";
  for (size_t i = 1; i < 5; ++i) {
    EXPECT_FALSE(control[i]["car"]["boostMode"]);
    const float ahead = boosted[i]["car"]["position"][2].get<float>() -
                        control[i]["car"]["position"][2].get<float>();
    EXPECT_GT(ahead, i == 1 ? 1.0f : 5.0f) << "look " << i;
  }
}

// The shield's button raises the bubble over the car for its 5 s: zombies that touch it go
// ragdoll, and no car part loses anything while it is up.
TEST(UtilitySessionTest, TheShieldButtonRaisesTheBubbleThatThrowsZombiesWhileTheCarIsUnhurt) {
  const std::string seeded = SeededFolder("shield-seed", false, {{kTopFrontSlot, kShield}});
  std::ostringstream script;
  script << "wait 2.5\ndump\nstart\nwait 1\npress-ability ForceField\nrelease-ability ForceField\n";
  for (int i = 0; i < 9; ++i) script << "wait 0.5\ndump\n";
  script << "wait 1.5\ndump\nquit\n";
  const auto dumps = RunSeeded(seeded, "shield", script.str());
  fs::remove_all(seeded);
  ASSERT_EQ(dumps.size(), 11u);
  EXPECT_FALSE(dumps[0]["shield"]["up"]) << "down in the garage";
  std::map<std::string, float> hp;  // part name and place in the list
  int ragdolls = 0;
  for (size_t i = 1; i < 10; ++i) {
    const nlohmann::json& d = dumps[i];
    EXPECT_TRUE(d["shield"]["up"]) << "look " << i;
    if (i > 1) {  // risen
      EXPECT_LT(d["shield"]["cutout"].get<float>(), 0.01f) << "look " << i;
    }
    for (const nlohmann::json& z : d["zombies"]) ragdolls += z["state"] == "Ragdoll";
    const nlohmann::json& parts = d["car"]["parts"];
    for (size_t k = 0; k < parts.size(); ++k) {
      const std::string key = parts[k]["name"].get<std::string>() + "#" + std::to_string(k);
      if (i == 1) hp[key] = parts[k]["hitPoints"];
      EXPECT_FLOAT_EQ(parts[k]["hitPoints"].get<float>(), hp[key]) << key << " look " << i;
    }
  }
  EXPECT_GT(ragdolls, 0) << "level 1's first zombies meet the bubble";
  EXPECT_FALSE(dumps[10]["shield"]["up"]) << "down again after its 5 s";
}

}  // namespace
