// Garage sessions in the real executable from a fresh data folder, each followed by a restart:
// what the saved game owns (settings.db: inventory counts and both loadout arrays) is what the
// session left, changed only by what it added, and it is what the restarted garage shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "GarageSaves.h"
#include "RunExe.h"
#include "SavedSettings.h"
#include "ShippedItems.h"

namespace fs = std::filesystem;
using scrap::test::MakeTempDir;
using scrap::test::RunScrapline;

namespace {

using Items = std::map<int, int>;


std::string ShowItems(const Items& items) {
  std::ostringstream out;
  for (auto [id, n] : items) out << id << "×" << n << " ";
  return out.str();
}

struct Session {
  const char* name;
  const char* what;
  std::vector<const char*> runs;  // one script per run of the game, a restart between them
  Items added;
};
void PrintTo(const Session& s, std::ostream* out) {
  *out << s.name;
}

// Each run loads, dumps, plays its steps, dumps and quits, and stops after 600 frames at the
// latest; the last run only loads and dumps. Slot cells stand 104 reference units apart; slot
// 26's centre is at (696, 608).
const Session kSessions[] = {
    {"BlockUnderAWheelPlacedAgain",
     "a block under a wheel sent to the inventory and placed again, then a missile there",
     {"drag-slot 12 inventory\nwait 0.4\ndrag-item 1 slot 12\nwait 0.3\n"
      "add-item 26 1\ndrag-item 26 slot 12\nwait 0.4\n"},
     {{kMissile, 1}}},
    {"EngineAndWheelCutOffByEjection",
     "an engine and a wheel cut off by ejection, returned by a refused start",
     {"drag-item 3 slot 33\nwait 0.3\ndrag-slot 23 inventory\nwait 0.4\n"
      "drag-slot 13 inventory\nwait 0.4\nstart\nwait 0.4\n"},
     {}},
    {"LoneWheelOverARestart",
     "a wheel left alone over a restart, a wheel beside it, its block put back, a wheel on it",
     {"drag-slot 17 inventory\nwait 0.4\n",
      "drag-item 2 slot 16\nwait 0.4\ndrag-item 1 slot 17\nwait 0.3\n"
      "drag-item 2 slot 17\nwait 0.4\n"},
     {}},
    {"PlacedBlockHeldAtASave",
     "a block taken off the car held while money is saved, then the game ends",
     {"press 696 608\nmove 696 700\nmove 696 900\nmove 696 1300\nadd-money 5\nwait 0.3\n"},
     {}},
};

// What a dump says of the grid: the modules per slot and, per cell, closed or the mount types
// it is open to (without the Core bit, which a wheel's freed lower cell gains by the ejection
// rule and a restart puts back as the grid had it).
nlohmann::json Grid(const nlohmann::json& dump) {
  nlohmann::json open = nlohmann::json::array();
  for (const auto& m : dump.at("garage").at("masks")) {
    const int bits = m.get<int>();
    open.push_back(bits == 0 ? -1 : bits & ~64);
  }
  return {{"modules", dump["garage"]["modules"]}, {"open", open}};
}

class ItemConservationSessionTest : public ::testing::TestWithParam<Session> {};

TEST_P(ItemConservationSessionTest, WhatASessionLeavesIsWhatTheRestartedGarageHolds) {
  const Session& s = GetParam();
  SCOPED_TRACE(s.what);
  const std::string data = MakeTempDir("conserve-session");
  const std::string db = data + "/settings.db";
  const std::string script = data + "/s.txt";
  Items expected{{kBlock, 10}, {kWheel, 4}, {kEngine, 1}};  // the first-run car and inventory
  for (auto [id, n] : s.added) expected[id] += n;
  std::vector<std::string> runs(s.runs.begin(), s.runs.end());
  runs.emplace_back();  // the restart after the last session
  nlohmann::json left;  // the grid the previous run quit on
  for (size_t k = 0; k < runs.size(); ++k) {
    SCOPED_TRACE("run " + std::to_string(k + 1));
    std::ofstream(script) << "wait 0.5\ndump\n" << runs[k] << "dump\nquit\n";
    auto r = RunScrapline("--headless --seed 1 --frames 600 --script '" + script +
                          "' --data-dir '" + data + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<nlohmann::json> dumps = scrap::test::JsonLines(r.out);
    ASSERT_EQ(dumps.size(), 2u) << r.out;
    if (k > 0) {
      EXPECT_EQ(ShowItems(scrap::test::DumpedItems(dumps[0].dump())), ShowItems(expected))
          << "the restarted garage";
      EXPECT_EQ(Grid(dumps[0]), left) << "the grid comes back as it was";
    }
    left = Grid(dumps[1]);
    EXPECT_EQ(ShowItems(scrap::test::SavedItems(db)), ShowItems(expected)) << "saved";
  }
  fs::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Sessions, ItemConservationSessionTest, ::testing::ValuesIn(kSessions),
                         [](const ::testing::TestParamInfo<Session>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
