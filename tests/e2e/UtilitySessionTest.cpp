// The utility modules in the real game: a car on hover pads instead of wheels, the jet
// booster and the shield from their ability buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include <sqlite3.h>

#include "RunExe.h"
#include "SavedSettings.h"
#include "game/core/StoredPrefs.h"

namespace fs = std::filesystem;
using scrap::test::JsonLines;
using scrap::test::ReadSetting;
using scrap::test::RunScrapline;
using scrap::test::WriteSetting;

namespace {

constexpr int kWheel = 2, kEngine = 3, kHover = 11, kShield = 38, kBooster = 41;
// Free slots of the first-run car: behind its rear block, on top of its front block.
constexpr int kRearSlot = 11, kTopFrontSlot = 36;

std::vector<int32_t> Array(const std::string& db, const std::string& key) {
  return scrap::StoredPrefs::DecodeIntArray(key, ReadSetting(db, key));
}
void Store(const std::string& db, const std::string& key, const std::vector<int32_t>& v) {
  WriteSetting(db, key, scrap::StoredPrefs::EncodeIntArray(v));
}

// A first-run save with the engine on top of the body (slot 33), a hover pad in place of each
// first-run wheel when hover is set (and no spare wheels left in the inventory: the built-in
// player would hang one between the pads, where it rolls in the air), and the given (slot,
// item) modules on the car.
std::string SeededFolder(const std::string& tag, bool hover,
                         const std::vector<std::pair<int, int>>& extra = {}) {
  const std::string data = scrap::test::MakeTempDir(tag);
  const std::string db = data + "/settings.db";
  std::ofstream(data + "/first.txt") << "frames 2\nquit\n";
  EXPECT_EQ(RunScrapline("--headless --script '" + data + "/first.txt' --data-dir '" + data + "'")
                .exitCode,
            0);
  std::vector<int32_t> modules = Array(db, "ModulesInserted");
  std::vector<int32_t> inventory = Array(db, "InventoryItems");
  std::vector<int32_t> sides = Array(db, "SideModulesInserted");
  EXPECT_GT(modules.size(), 33u);
  EXPECT_GT(inventory.size(), static_cast<size_t>(kEngine));
  if (modules.size() <= 33u || inventory.size() <= static_cast<size_t>(kEngine)) return data;
  modules[33] = kEngine;
  inventory[kEngine] = 0;
  if (hover) inventory[kWheel] = 0;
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

// Hover pads alone carry the car through the whole of level 1: most looks while it drives find
// both pads over the road near their hover height (over a crest or a dip the car pitches and
// one pad's ray may lose the road for a moment), neither pad is lost, and all three stages are
// won.
TEST(UtilitySessionTest, ACarOnHoverPadsFloatsNearItsHoverHeightAndWinsLevelOne) {
  const std::string data = SeededFolder("hover", true);
  std::ostringstream script;
  for (int i = 0; i < 200; ++i) script << "wait 0.5\ndump\n";
  script << "quit\n";
  std::ofstream(data + "/s.txt") << script.str();
  auto r = RunScrapline("--headless --seed 1 --autoplay --stages 3 --script '" + data +
                        "/s.txt' --data-dir '" + data + "'");
  const std::string level = ReadSetting(data + "/settings.db", "Level");
  fs::remove_all(data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::map<int, int> driving, nearHeight;
  int wins = 0;
  for (const nlohmann::json& d : JsonLines(r.out)) {
    if (d.value("event", "") == "stage_end") {
      EXPECT_EQ(d["result"], "win") << d.dump();
      if (d["result"] == "win") ++wins;
      continue;
    }
    if (!d.contains("car") || d["screen"] != "play" || !d["car"]["isMoving"]) continue;
    EXPECT_FALSE(d["car"]["isDead"]);
    EXPECT_EQ(d["hover"].size(), 2u) << "a pad lost, stage " << d["stage"];
    if (d["car"]["forwardVelocity"].get<float>() < 3.0f || d["hover"].size() != 2u) continue;
    const int stage = d["stage"].get<int>();
    ++driving[stage];
    bool near = true;
    for (const nlohmann::json& pad : d["hover"]) {
      near = near && pad["grounded"] && pad["height"].get<float>() > 0.4f &&
             pad["height"].get<float>() < 1.2f;
    }
    if (near) ++nearHeight[stage];
  }
  EXPECT_EQ(wins, 3) << r.out;
  EXPECT_EQ(level, "2") << "level 1 won";
  for (int stage = 1; stage <= 3; ++stage) {
    EXPECT_GE(driving[stage], 8) << "stage " << stage;
    EXPECT_GE(nearHeight[stage] * 4, driving[stage] * 3)
        << "stage " << stage << ": " << nearHeight[stage] << " of " << driving[stage] << " looks";
  }
}

// Puts the saved place at the given level and stage (the first run's save has none yet).
void SavePlace(const std::string& db, int level, int stage) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  for (auto [key, value] : {std::pair<const char*, int>{"Level", level}, {"Stage", stage}}) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT OR REPLACE INTO settings(key, type, value) VALUES (?1, 'int', ?2)",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, value);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
}

// The first-run car with its engine, saved at the given place, started and looked at `looks`
// times, `every` seconds apart; the looks.
std::vector<nlohmann::json> DriveFrom(const std::string& tag, int level, int stage, int looks,
                                      const std::string& every) {
  const std::string data = SeededFolder(tag, false);
  SavePlace(data + "/settings.db", level, stage);
  std::ostringstream script;
  script << "wait 2.5\nstart\n";
  for (int i = 0; i < looks; ++i) script << "wait " << every << "\ndump\n";
  script << "quit\n";
  std::ofstream(data + "/s.txt") << script.str();
  auto r = RunScrapline("--headless --seed 1 --script '" + data + "/s.txt' --data-dir '" + data +
                        "'");
  fs::remove_all(data);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return JsonLines(r.out);
}

// Level 3, stage 2 has a thrower on the road: once the car comes in range the thrower's drum
// flies at it (closing in look by look) and goes up beside the car.
TEST(UtilitySessionTest, AThrowerOnLevelThreeHurlsItsDrumAtTheCarAndItGoesUpThere) {
  std::vector<float> gaps;
  bool thrower = false, wentUp = false;
  for (const nlohmann::json& d : DriveFrom("thrower", 3, 2, 260, "0.1")) {
    if (!d.contains("car")) continue;
    ASSERT_EQ(d["level"], 3);
    if (d["pool"].contains("Zombie_Thrower")) thrower = true;
    const bool flying = d["pool"].contains("HeldBarrel");
    if (!gaps.empty() && !flying && d["pool"].contains("BarrelExplosion")) wentUp = true;
    if (!flying || wentUp || !d.contains("destructibles")) continue;
    const nlohmann::json& c = d["car"]["position"];
    for (const nlohmann::json& b : d["destructibles"]) {
      if (b["name"] != "HeldBarrel") continue;
      const nlohmann::json& p = b["position"];
      float gap = 0;
      for (int i = 0; i < 3; ++i) {
        const float e = p[i].get<float>() - c[i].get<float>();
        gap += e * e;
      }
      gaps.push_back(std::sqrt(gap));
    }
  }
  EXPECT_TRUE(thrower) << "a thrower came out";
  ASSERT_GE(gaps.size(), 2u) << "a drum seen in flight";
  for (size_t i = 1; i < gaps.size(); ++i) EXPECT_LT(gaps[i], gaps[i - 1]) << "closing in";
  EXPECT_LT(gaps.back(), 4.0f) << "last seen beside the car";
  EXPECT_TRUE(wentUp) << "and went up";
}

// A generated level's stage from level 10 on has throwers among its packs: on level 12 one is
// let out as the car drives the first stage.
TEST(UtilitySessionTest, AGeneratedLevelTwelveStageLetsOutAThrower) {
  bool thrower = false;
  for (const nlohmann::json& d : DriveFrom("thrower-generated", 12, 1, 30, "0.5")) {
    if (!d.contains("car")) continue;
    EXPECT_EQ(d["level"], 12);
    thrower = thrower || d["pool"].contains("Zombie_Thrower");
  }
  EXPECT_TRUE(thrower);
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

namespace {

// The development launch on key G drives the waiting car off without the start button; the
// game without the key keeps it in the garage.
TEST(UtilitySessionTest, KeyGLaunchesTheWaitingCarForADeveloper) {
  const std::string seeded = SeededFolder("devgo-seed", false);
  const auto launched = RunSeeded(seeded, "devgo", "wait 2.5\nkey G\nwait 2\ndump\nquit\n");
  const auto waiting = RunSeeded(seeded, "devgo-control", "wait 4.5\ndump\nquit\n");
  fs::remove_all(seeded);
  ASSERT_EQ(launched.size(), 1u);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_TRUE(launched[0]["car"]["isMoving"]);
  EXPECT_GT(launched[0]["car"]["position"][2].get<float>(), 2.0f) << "it drove off";
  EXPECT_FALSE(waiting[0]["car"]["isMoving"]);
  EXPECT_LT(waiting[0]["car"]["position"][2].get<float>(), 0.5f);
}

}  // namespace

namespace {

// The ability buttons come in half a second after the start and fade in over the next half
// second; they take a finger once they are fully shown, not while they are still appearing.
TEST(UtilitySessionTest, AnAbilityButtonTakesPressesOnceItHasFadedIn) {
  const std::string seeded = SeededFolder("button-seed", false, {{kRearSlot, kBooster}});
  std::map<std::string, bool> boosted;
  for (const std::string wait : {"0.3", "0.9", "1.02"}) {
    const auto dumps = RunSeeded(seeded, "button-" + wait,
                                 "wait 2.5\nstart\nwait " + wait +
                                     "\ndump\npress-ability TurboBoost\nrelease-ability "
                                     "TurboBoost\nwait 0.2\ndump\nquit\n");
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["screen"], "play");
    boosted[wait] = dumps[1]["car"]["boostMode"].get<bool>();
  }
  fs::remove_all(seeded);
  EXPECT_FALSE(boosted["0.3"]) << "not shown yet";
  EXPECT_FALSE(boosted["0.9"]) << "still fading in";
  EXPECT_TRUE(boosted["1.02"]) << "shown";
}

}  // namespace
