// The executable's autoplay through three stage ends: it picks the first card of a choice and
// taps the continue control, and each stage_end line says what the window paid. The stages end
// through the debug command finish-stage, which raises the stage end as the pit stop does (the
// car does not reach a pit stop on its own yet).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "RunExe.h"
#include "SavedSettings.h"
#include "game/core/StoredPrefs.h"

namespace fs = std::filesystem;
using scrap::test::MakeTempDir;
using scrap::test::RunScrapline;

namespace {

using scrap::test::ReadSetting;
using scrap::test::WriteSetting;

TEST(AutoplayFinishWindowTest, ThreeStagesPlayTheirWindowsAndReportWhatTheyPaid) {
  const std::string data = MakeTempDir("autoplay");
  const std::string db = data + "/settings.db";
  // A first run writes the first-run save; then the engine goes on top of the body (slot 33)
  // and out of the inventory, so the car has what it needs to drive.
  std::ofstream(data + "/first.txt") << "wait 0.5\nquit\n";
  ASSERT_EQ(RunScrapline("--headless --seed 1 --script '" + data + "/first.txt' --data-dir '" +
                         data + "'")
                .exitCode,
            0);
  constexpr int kBlock = 1, kEngine = 3, kBumper = 32;
  std::vector<int32_t> modules = scrap::test::ReadIntArray(db, "ModulesInserted");
  std::vector<int32_t> inventory = scrap::test::ReadIntArray(db, "InventoryItems");
  ASSERT_GT(modules.size(), 33u);
  ASSERT_GT(inventory.size(), static_cast<size_t>(kEngine));
  modules[33] = kEngine;
  const std::vector<int32_t> before = inventory;
  inventory[kEngine] = 0;
  WriteSetting(db, "ModulesInserted", scrap::StoredPrefs::EncodeIntArray(modules));
  WriteSetting(db, "InventoryItems", scrap::StoredPrefs::EncodeIntArray(inventory));

  // Autoplay builds what it holds and presses start a few seconds after each window; each stage
  // is ended a few seconds into it, before the car reaches the pit stop by itself.
  std::ofstream(data + "/stages.txt")
      << "wait 5\nfinish-stage\nwait 11\nfinish-stage\nwait 11\nfinish-stage\nwait 12\n";
  auto r = RunScrapline("--headless --autoplay --stages 3 --seed 1 --script '" + data +
                        "/stages.txt' --data-dir '" + data + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> ends;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.value("event", "") == "stage_end") ends.push_back(j);
  }
  ASSERT_EQ(ends.size(), 3u) << r.out;
  const int rewards[] = {25, 35, 60};  // level 1 as the level generator writes it
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s + 1);
    EXPECT_EQ(ends[static_cast<size_t>(s)]["result"], "win");
    EXPECT_EQ(ends[static_cast<size_t>(s)]["level"], 1);
    EXPECT_EQ(ends[static_cast<size_t>(s)]["stage"], s + 1);
    EXPECT_EQ(ends[static_cast<size_t>(s)]["reward"], rewards[s]);
    for (const char* field : {"sim_time", "money"})
      EXPECT_TRUE(ends[static_cast<size_t>(s)].contains(field)) << field;
  }
  // Stage 2 gives a body block, the end of the level a bumper; the place in the game moved on
  // to level 2.
  const std::vector<int32_t> after = scrap::test::ReadIntArray(db, "InventoryItems");
  ASSERT_GT(after.size(), static_cast<size_t>(kBumper));
  EXPECT_EQ(after[kBlock], before[kBlock] + 1);
  EXPECT_EQ(after[kBumper], before[kBumper] + 1);
  EXPECT_EQ(ReadSetting(db, "Level"), "2");
  fs::remove_all(data);
}

}  // namespace
