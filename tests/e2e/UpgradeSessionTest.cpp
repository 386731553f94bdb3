// A scripted garage session in the real executable from a fresh data folder: build, a refused
// placement, money, an upgrade bought on the panel; the next run restores all of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "RunExe.h"
#include "SavedSettings.h"
#include "ShippedItems.h"

namespace fs = std::filesystem;
using scrap::test::MakeTempDir;
using scrap::test::RunScrapline;

namespace {

constexpr int kEngineSlot = 33;  // above the body block on slot 23

nlohmann::json ModuleOn(const nlohmann::json& dump, int slot) {
  for (const auto& m : dump.at("garage").at("modules")) {
    if (m.at("slot") == slot) return m;
  }
  return nullptr;
}

int CountOf(const nlohmann::json& dump, int id) {
  for (const auto& e : dump.at("inventory")) {
    if (e.at("id") == id) return e.at("count");
  }
  return 0;
}

bool HasPart(const nlohmann::json& dump, const std::string& name) {
  for (const auto& p : dump.at("car").at("parts")) {
    if (p.at("name") == name) return true;
  }
  return false;
}

class UpgradeSessionTest : public ::testing::Test {
 protected:
  UpgradeSessionTest() : data(MakeTempDir("upgrade-session")) {}
  ~UpgradeSessionTest() override { fs::remove_all(data); }
  scrap::test::ExeResult Run(const std::string& script) {
    const std::string path = data + "/script.txt";
    std::ofstream(path) << script;
    return RunScrapline("--headless --seed 1 --script '" + path + "' --data-dir '" + data + "'");
  }
  std::string data;
};

TEST_F(UpgradeSessionTest, BuildUpgradeAndComeBackToTheSameGarage) {
  auto first =
      Run("wait 0.5\n"
          "drag-item 3 slot 33\n"
          "wait 0.3\n"
          "dump\n"
          "drag-item 2 slot 0\n"  // a wheel cannot go there
          "wait 0.5\n"
          "dump\n"
          "add-money 500\n"
          "unlock-upgrades\n"
          "wait 0.8\n"
          "drag-slot 33 upgrade\n"
          "wait 0.5\n"
          "dump\n"
          "quit\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  std::vector<nlohmann::json> d = scrap::test::JsonLines(first.out);
  ASSERT_EQ(d.size(), 3u) << first.out;

  // The engine from the inventory sits on its slot and powers the car.
  EXPECT_EQ(ModuleOn(d[0], kEngineSlot).value("main", 0), kEngine);
  EXPECT_EQ(CountOf(d[0], kEngine), 0);
  EXPECT_TRUE(HasPart(d[0], "Engine_1"));
  EXPECT_EQ(d[0]["car"]["engineForce"], 60.0);

  // The wheel flew back: nothing on slot 0, the count as before.
  EXPECT_TRUE(ModuleOn(d[1], 0).is_null());
  EXPECT_EQ(CountOf(d[1], kWheel), CountOf(d[0], kWheel));

  // Bought for 150: the next level on the same slot, on the car too.
  const nlohmann::json& end = d[2];
  EXPECT_EQ(end["money"], 350);
  EXPECT_EQ(end["moneyShown"], 350);
  EXPECT_EQ(ModuleOn(end, kEngineSlot).value("main", 0), kEngine2);
  EXPECT_TRUE(HasPart(end, "Engine_2"));
  EXPECT_FALSE(HasPart(end, "Engine_1"));
  EXPECT_EQ(end["car"]["engineForce"], 80.0);
  EXPECT_EQ(CountOf(end, kEngine2), 0) << "built on the car, not put in the inventory";

  std::ifstream analytics(data + "/analytics.jsonl");
  std::vector<nlohmann::json> events;
  for (std::string line; std::getline(analytics, line);) {
    nlohmann::json event = nlohmann::json::parse(line);
    if (event["event"] == "item_upgraded") events.push_back(event);  // not the banner's
  }
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], nlohmann::json::parse(
                           R"({"event":"item_upgraded","contentId":"Engine","level":2,
                               "condition":"buy"})"));

  auto second = Run("wait 0.5\ndump\nquit\n");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  std::vector<nlohmann::json> again = scrap::test::JsonLines(second.out);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0]["money"], 350);
  EXPECT_EQ(again[0]["moneyShown"], 350);
  EXPECT_EQ(again[0]["garage"]["modules"], end["garage"]["modules"]);
  EXPECT_EQ(again[0]["garage"]["coreSlot"], end["garage"]["coreSlot"]);
  EXPECT_EQ(again[0]["inventory"], end["inventory"]);
  EXPECT_TRUE(HasPart(again[0], "Engine_2"));
}

TEST_F(UpgradeSessionTest, PressMoveAndReleaseDragByHand) {
  // The engine entry is the third of the inventory strip; slot 33's centre in reference units.
  auto r =
      Run("wait 0.5\npress 324 220\nmove 340 400\nmove 384 712\nrelease 384 712\nwait 0.3\n"
          "dump\nquit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> d = scrap::test::JsonLines(r.out);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(ModuleOn(d[0], kEngineSlot).value("main", 0), kEngine);
  EXPECT_EQ(CountOf(d[0], kEngine), 0);
}

TEST_F(UpgradeSessionTest, ABadGarageCommandStopsTheRunWithItsLine) {
  auto r = Run("wait 0.2\ndrag-item 3 slot 99\nquit\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("script.txt:2: no slot 99"), std::string::npos) << r.err;
  r = Run("move 10\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("script.txt:1: move needs X Y"), std::string::npos) << r.err;
}

}  // namespace
