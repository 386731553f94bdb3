// Advertisements in the real game: the continuous level in analytics.jsonl, interstitials at a
// level start only after the cool-down and never right after a paid rewarded one, the money
// roulette and the crate paying what they show into settings.db, an advertisement closed early
// and advertisements that are not ready.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "RunExe.h"
#include "SavedSettings.h"
#include "game/core/StoredPrefs.h"

namespace fs = std::filesystem;
using scrap::test::JsonLines;
using scrap::test::MakeTempDir;
using scrap::test::ReadSetting;
using scrap::test::RunScrapline;
using scrap::test::StoreInt;

namespace {

class AdsSessionTest : public ::testing::Test {
 protected:
  AdsSessionTest() : data(MakeTempDir("ads")), db(data + "/settings.db") {}
  ~AdsSessionTest() override { fs::remove_all(data); }

  // A first run writes the first-run save; then the place in the game and the count of levels.
  void Seed(int level, int stage, int levelContinuous) {
    std::ofstream(data + "/first.txt") << "wait 0.5\nquit\n";
    ASSERT_EQ(Run("", "first.txt").exitCode, 0);
    StoreInt(db, "Level", level);
    StoreInt(db, "Stage", stage);
    StoreInt(db, "CurrentLevelContinuous", levelContinuous);
    fs::remove(data + "/analytics.jsonl");
  }
  scrap::test::ExeResult Run(const std::string& flags, const std::string& scriptName) {
    return RunScrapline("--headless --seed 3 " + flags + " --script '" + data + "/" + scriptName +
                        "' --data-dir '" + data + "'");
  }
  std::vector<nlohmann::json> Analytics(const char* event) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(data + "/analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      nlohmann::json j = nlohmann::json::parse(line);
      if (j["event"] == event) out.push_back(j);
    }
    return out;
  }
  static nlohmann::json Offer(const nlohmann::json& dump, const char* widget) {
    for (const nlohmann::json& o : dump["ads"]["offers"]) {
      if (o["widget"] == widget) return o;
    }
    return nullptr;
  }
  int StoredMoney() const {
    const std::string text = ReadSetting(db, "Money");
    return text.empty() ? 0 : std::stoi(text);
  }

  std::string data;
  std::string db;
};

TEST_F(AdsSessionTest, ThreeAutoplayedStagesReportThreeStartsAndThreeWins) {
  std::ofstream(data + "/first.txt") << "wait 0.5\nquit\n";
  ASSERT_EQ(Run("", "first.txt").exitCode, 0);
  // The engine goes on top of the body (slot 33) and out of the inventory, so the car drives.
  constexpr int kEngine = 3;
  std::vector<int32_t> modules =
      scrap::StoredPrefs::DecodeIntArray("ModulesInserted", ReadSetting(db, "ModulesInserted"));
  std::vector<int32_t> inventory =
      scrap::StoredPrefs::DecodeIntArray("InventoryItems", ReadSetting(db, "InventoryItems"));
  ASSERT_GT(modules.size(), 33u);
  modules[33] = kEngine;
  inventory[kEngine] = 0;
  scrap::test::WriteSetting(db, "ModulesInserted", scrap::StoredPrefs::EncodeIntArray(modules));
  scrap::test::WriteSetting(db, "InventoryItems", scrap::StoredPrefs::EncodeIntArray(inventory));
  fs::remove(data + "/analytics.jsonl");

  // Autoplay builds what it holds and presses start a few seconds after each window; each stage
  // is ended a few seconds into it, before the car reaches the pit stop by itself.
  std::ofstream(data + "/stages.txt")
      << "wait 5\nfinish-stage\nwait 11\nfinish-stage\nwait 11\nfinish-stage\nwait 12\ndump\n";
  auto r = Run("--autoplay --stages 3", "stages.txt");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<nlohmann::json> starts = Analytics("level_start");
  std::vector<nlohmann::json> wins;
  for (const nlohmann::json& j : Analytics("level_finished")) {
    EXPECT_EQ(j["result"], "win") << j.dump();
    wins.push_back(j);
  }
  ASSERT_EQ(starts.size(), 3u);
  ASSERT_EQ(wins.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(starts[static_cast<size_t>(i)]["level"], std::to_string(i + 1));
    EXPECT_EQ(wins[static_cast<size_t>(i)]["level"], std::to_string(i + 1));
  }
  EXPECT_EQ(ReadSetting(db, "CurrentLevelContinuous"), "4");
  // The roulette at the level's end was declined: the balance is the three windows' money and
  // what the zombies and walls on the road paid.
  const std::vector<nlohmann::json> ends = scrap::test::JsonLines(r.out);
  int walls = 0;
  for (const auto& e : ends) walls = std::max(walls, e.value("wallMoney", 0));
  EXPECT_EQ(StoredMoney(), 25 + 35 + 60 + scrap::test::ZombieMoney(ends) + walls);
}

// Level 1, stage 3 ends with the money roulette; "CurrentLevelContinuous" 8 asks for an
// interstitial at every level start.
TEST_F(AdsSessionTest, InterstitialsFollowTheCooldownAndSkipTheLevelStartAfterAPaidRoulette) {
  Seed(1, 3, 8);
  std::ofstream(data + "/s.txt") << "wait 3\nstart\nwait 1\ndump\n"              // 0: cooling down
                                 << "restart\nwait 28\nstart\nwait 0.5\ndump\n"  // 1: shows
                                 << "ad-close\nwait 0.2\nfinish-stage\nwait 32\n"
                                 << "dump\n"  // 2: the roulette, the cool-down over
                                 << "tap Game/FinishWindow/MoneyAD\nwait 1.2\ndump\n"  // 3
                                 << "ad-complete\nwait 0.3\ndump\n"                    // 4: paid
                                 << "tap Game/FinishWindow/TapToContinue\nwait 1\ndump\n"  // 5
                                 << "start\nwait 0.5\ndump\n"    // 6: skipped
                                 << "restart\nwait 0.5\ndump\n"  // 7: a restart may show one
                                 << "quit\n";
  auto r = Run("", "s.txt");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<nlohmann::json> d = JsonLines(r.out);
  ASSERT_EQ(d.size(), 8u) << r.out;
  EXPECT_EQ(d[0]["ads"]["showing"], "banner") << "the first 30 s show none";
  EXPECT_FALSE(d[0]["ads"]["interstitialReady"]);
  EXPECT_EQ(d[1]["ads"]["showing"], "interstitial");
  EXPECT_EQ(d[2]["ads"]["showing"], "banner");
  EXPECT_TRUE(d[2]["ads"]["interstitialReady"]);
  const nlohmann::json roulette = Offer(d[2], "money");
  ASSERT_TRUE(roulette.is_object()) << d[2]["ads"].dump();
  EXPECT_TRUE(roulette["spinning"]);
  EXPECT_EQ(roulette["count"], 60);
  EXPECT_EQ(d[3]["ads"]["showing"], "rewarded");
  const int before = d[3]["money"];  // the window's base money is in the balance already
  const int total = d[4]["finishWindow"]["money"];
  EXPECT_TRUE(total == 2 * 60 || total == 4 * 60 || total == 6 * 60) << total;
  EXPECT_EQ(d[4]["money"], before - 60 + total) << "base times the zone's multiplier";
  EXPECT_TRUE(d[4]["ads"]["skip"]);
  EXPECT_EQ(d[5]["screen"], "garage");
  EXPECT_EQ(d[5]["ads"]["showing"], "banner") << "no interstitial after the paid window";
  EXPECT_EQ(d[6]["screen"], "play");
  EXPECT_EQ(d[6]["ads"]["showing"], "banner") << "nor at the level start right after it";
  EXPECT_TRUE(d[6]["ads"]["interstitialReady"]) << "held back by the pay-out, not the cool-down";
  EXPECT_EQ(d[7]["ads"]["showing"], "interstitial");
  EXPECT_EQ(StoredMoney(), d[7]["money"].get<int>()) << "settings.db holds what was paid";
  EXPECT_EQ(Analytics("interstitial_shown").size(), 2u);
}

// Level 1, stage 3 with "CurrentLevelContinuous" 5: the roulette's advertisement is closed
// early, the window still continues, and the crate the continue drops pays on tap.
TEST_F(AdsSessionTest, ClosedEarlyPaysNothingAndTheCrateInTheGaragePaysOnTap) {
  Seed(1, 3, 5);
  std::ofstream(data + "/s.txt") << "wait 2\nfinish-stage\nwait 6\n"
                                 << "tap Game/FinishWindow/MoneyAD\nwait 1.2\n"
                                 << "ad-close\nwait 0.3\ndump\n"  // 0: nothing paid
                                 << "tap Game/FinishWindow/TapToContinue\nwait 0.6\ndump\n"  // 1
                                 << "wait 1\ndump\n"                                // 2: the crate
                                 << "tap MoneyCrate/Offer/Badge\nwait 0.3\ndump\n"  // 3
                                 << "ad-complete\nwait 0.3\ndump\n"                 // 4
                                 << "quit\n";
  auto r = Run("", "s.txt");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<nlohmann::json> d = JsonLines(r.out);
  ASSERT_EQ(d.size(), 5u) << r.out;
  EXPECT_EQ(d[0]["money"], 60) << "the window's base only";
  EXPECT_EQ(d[0]["finishWindow"]["money"], 60);
  EXPECT_TRUE(d[0]["finishWindow"]["canContinue"]) << "the window goes on";
  EXPECT_FALSE(d[0]["ads"]["skip"]);
  EXPECT_EQ(d[1]["screen"], "garage");
  EXPECT_TRUE(Offer(d[1], "crate").is_null()) << "a second after the continue";
  const nlohmann::json crate = Offer(d[2], "crate");
  ASSERT_TRUE(crate.is_object()) << d[2]["ads"].dump();
  const int reward = crate["reward"];
  EXPECT_GT(reward, 0);
  EXPECT_TRUE(Offer(d[3], "crate").is_null()) << "the tapped crate goes";
  EXPECT_EQ(d[3]["ads"]["showing"], "rewarded");
  EXPECT_EQ(d[4]["money"], 60 + reward);
  EXPECT_EQ(StoredMoney(), 60 + reward);
  const std::vector<nlohmann::json> closed = Analytics("rewarded_closed_early");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0]["kind"], "multiply");
}

// From "CurrentLevelContinuous" 4 on the garage offers a free upgrade of one of the car's
// modules; watched to the end, the module goes up a level at once.
TEST_F(AdsSessionTest, GarageUpgradeOfferWatchedUpgradesTheOfferedModule) {
  Seed(2, 1, 5);
  std::ofstream(data + "/s.txt") << "wait 3\ndump\n"
                                 << "tap Game/GarageOffers/UpgradeAD\nwait 0.3\n"
                                 << "ad-complete\nwait 0.5\ndump\nquit\n";
  auto r = Run("", "s.txt");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<nlohmann::json> d = JsonLines(r.out);
  ASSERT_EQ(d.size(), 2u) << r.out;
  const nlohmann::json offer = Offer(d[0], "garageUpgrade");
  ASSERT_TRUE(offer.is_object()) << d[0]["ads"].dump();
  EXPECT_TRUE(offer["tappable"]);
  EXPECT_EQ(offer["level"], "2");
  const std::string item = offer["item"];  // e.g. "Block_1"
  EXPECT_TRUE(Offer(d[1], "garageUpgrade").is_null()) << "a tapped offer hides";
  const std::vector<nlohmann::json> upgraded = Analytics("item_upgraded");
  ASSERT_EQ(upgraded.size(), 1u);
  EXPECT_EQ(upgraded[0]["contentId"], item.substr(0, item.size() - 2));
  EXPECT_EQ(upgraded[0]["level"], 2);
  EXPECT_EQ(upgraded[0]["condition"], "ad_watch");
  EXPECT_EQ(StoredMoney(), 0) << "the advertisement paid for it";
}

TEST_F(AdsSessionTest, UnreadyAdvertisementsGreyTheRouletteAndDropNoCrate) {
  Seed(1, 3, 5);
  std::ofstream(data + "/s.txt") << "wait 2\nfinish-stage\nwait 6\ndump\n"
                                 << "tap Game/FinishWindow/MoneyAD\nwait 1.5\ndump\n"
                                 << "tap Game/FinishWindow/NoThanks\nwait 2\ndump\nquit\n";
  auto r = Run("--ads unready", "s.txt");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<nlohmann::json> d = JsonLines(r.out);
  ASSERT_EQ(d.size(), 3u) << r.out;
  const nlohmann::json roulette = Offer(d[0], "money");
  ASSERT_TRUE(roulette.is_object());
  EXPECT_FALSE(roulette["tappable"]);
  EXPECT_EQ(roulette["alpha"], 0.5);
  EXPECT_FALSE(roulette["spinning"]);
  EXPECT_EQ(roulette["shown"], "120");
  EXPECT_TRUE(Offer(d[1], "money").is_object()) << "a tap goes through it";
  EXPECT_EQ(d[1]["ads"]["showing"], "banner");
  EXPECT_EQ(d[2]["screen"], "garage");
  EXPECT_TRUE(Offer(d[2], "crate").is_null());
  EXPECT_EQ(StoredMoney(), 60);

  auto bad = RunScrapline("--headless --ads maybe --frames 1 --data-dir '" + data + "'");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--ads needs ready, unready or fail, not \"maybe\""), std::string::npos)
      << bad.err;
}

}  // namespace
