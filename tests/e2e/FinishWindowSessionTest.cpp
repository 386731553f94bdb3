// The finish window through the executable: what a stage end pays survives the process ending
// at any frame of the window, a choice left open comes back at the next start with every card
// on the screen, and level 1's progress marks go grey again after its checkpoint.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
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

constexpr int kFinishFrames = 121;  // "frames 120" then the stage end: the 121st frame

int GetInt(const std::string& db, const std::string& key) {
  const std::string text = ReadSetting(db, key);
  return text.empty() ? 0 : std::stoi(text);
}

scrap::test::ExeResult RunScript(const std::string& data, const std::string& script,
                                 const std::string& flags = "") {
  std::ofstream(data + "/s.txt") << script;
  return RunScrapline("--headless --seed 4 " + flags + " --script '" + data +
                      "/s.txt' --data-dir '" + data + "'");
}

// A first-run save standing at the given level and stage.
std::string SeededFolder(const std::string& tag, int level, int stage) {
  const std::string data = MakeTempDir(tag);
  EXPECT_EQ(RunScript(data, "frames 2\nquit\n").exitCode, 0);
  StoreInt(data + "/settings.db", "Level", level);
  StoreInt(data + "/settings.db", "Stage", stage);
  return data;
}

// The process ends after a chosen frame of the finish window (a frame cap: every frame's end
// commits the save, so this is a kill between frames); what the stage earned is already saved.
TEST(FinishWindowSessionTest, AStageEndLosesNothingWhereverTheProcessStops) {
  struct Case {
    int level, stage;
    int framesAfterTheEnd;  // 0: the stage end's own frame is the last
    int money;
    bool choice;  // a choice of the five locked weapons is pending
    int itemId;   // an item given outright, or 0
  };
  constexpr int kBlock = 1;
  const Case cases[] = {
      {3, 2, 0, 85, true, 0},   {3, 2, 1, 85, true, 0},       {3, 2, 100, 85, true, 0},
      {3, 2, 260, 85, true, 0}, {1, 2, 0, 35, false, kBlock}, {1, 2, 40, 35, false, kBlock},
  };
  std::string choiceFolder;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + "," + std::to_string(c.stage) + " +" +
                 std::to_string(c.framesAfterTheEnd));
    const std::string data = SeededFolder("reward-kill", c.level, c.stage);
    const std::string db = data + "/settings.db";
    const std::vector<int32_t> before = scrap::test::ReadIntArray(db, "InventoryItems");
    auto r = RunScript(data, "frames 120\nfinish-stage\nwait 20\n",
                       "--frames " + std::to_string(kFinishFrames + c.framesAfterTheEnd));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(GetInt(db, "Level"), c.level);
    EXPECT_EQ(GetInt(db, "Stage"), c.stage + 1) << "the advance is saved";
    EXPECT_EQ(GetInt(db, "Money"), c.money) << "and the stage's money with it";
    const std::vector<int32_t> pending = scrap::test::ReadIntArray(db, "PendingRewardChoice");
    if (c.choice) {
      ASSERT_EQ(pending.size(), 6u) << "the money shown, then the five cards";
      EXPECT_EQ(pending[0], c.money);
    } else {
      EXPECT_TRUE(pending.empty());
    }
    if (c.itemId) {
      const std::vector<int32_t> after = scrap::test::ReadIntArray(db, "InventoryItems");
      ASSERT_GT(after.size(), static_cast<size_t>(c.itemId));
      EXPECT_EQ(after[static_cast<size_t>(c.itemId)], before[static_cast<size_t>(c.itemId)] + 1);
    }
    if (c.choice && c.framesAfterTheEnd == 260) {
      choiceFolder = data;
    } else {
      fs::remove_all(data);
    }
  }
  ASSERT_FALSE(choiceFolder.empty());
  const std::string db = choiceFolder + "/settings.db";
  const std::vector<int32_t> inventoryBefore = scrap::test::ReadIntArray(db, "InventoryItems");
  const std::vector<int32_t> pending = scrap::test::ReadIntArray(db, "PendingRewardChoice");

  // The next start offers the same five cards again, each wholly on the 1080 x 1920 screen.
  auto offered = RunScript(choiceFolder, "wait 6\ndump\nquit\n");
  ASSERT_EQ(offered.exitCode, 0) << offered.err;
  std::vector<nlohmann::json> dumps = JsonLines(offered.out);
  ASSERT_EQ(dumps.size(), 1u) << offered.out;
  const nlohmann::json& window = dumps[0]["finishWindow"];
  ASSERT_TRUE(window.is_object()) << dumps[0].dump();
  EXPECT_TRUE(window["choosing"]);
  EXPECT_EQ(window["money"], 85);
  EXPECT_EQ(window["cards"], nlohmann::json({"Missile Launcher", "Blaster", "Cannon", "Jet Booster",
                                             "Shield Generator"}));
  ASSERT_EQ(window["cardRects"].size(), 5u);
  for (const nlohmann::json& rect : window["cardRects"]) {
    EXPECT_GE(rect[0].get<float>(), 0.0f) << rect;
    EXPECT_GE(rect[1].get<float>(), 0.0f) << rect;
    EXPECT_LE(rect[2].get<float>(), 1080.0f) << rect;
    EXPECT_LE(rect[3].get<float>(), 1920.0f) << rect;
  }
  EXPECT_EQ(GetInt(db, "Money"), 85) << "offering again pays nothing twice";

  // A finger picks the last card where it stands, then continues.
  const nlohmann::json& last = window["cardRects"][4];
  const int x = static_cast<int>((last[0].get<float>() + last[2].get<float>()) / 2);
  const int y = static_cast<int>((last[1].get<float>() + last[3].get<float>()) / 2);
  auto picked =
      RunScript(choiceFolder, "wait 6\ntap " + std::to_string(x) + " " + std::to_string(y) +
                                  "\nwait 1.5\ndump\ntap 540 440\nwait 1.5\ndump\nquit\n");
  ASSERT_EQ(picked.exitCode, 0) << picked.err;
  dumps = JsonLines(picked.out);
  ASSERT_EQ(dumps.size(), 2u) << picked.out;
  EXPECT_EQ(dumps[0]["finishWindow"]["cards"], nlohmann::json({"Shield Generator"}));
  EXPECT_EQ(dumps[1]["screen"], "garage");
  EXPECT_EQ(dumps[1]["moneyShown"], 85);
  const std::vector<int32_t> inventoryAfter = scrap::test::ReadIntArray(db, "InventoryItems");
  const auto shield = static_cast<size_t>(pending[5]);
  ASSERT_GT(inventoryAfter.size(), shield);
  EXPECT_EQ(inventoryAfter[shield], inventoryBefore[shield] + 1);
  EXPECT_EQ(GetInt(db, "ShieldUnlocked"), 1);
  EXPECT_TRUE(scrap::test::ReadIntArray(db, "PendingRewardChoice").empty()) << "nothing left to offer";
  EXPECT_EQ(GetInt(db, "Money"), 85);
  fs::remove_all(choiceFolder);
}

// Every stage end of level 1 is also a level change: the marks go grey for what comes next,
// and the checkpoint's own handler does not keep the first one ticked.
TEST(FinishWindowSessionTest, LevelOnesMarksAreGreyAgainAfterItsCheckpoint) {
  const std::string data = MakeTempDir("bar-reset");
  auto r = RunScript(data,
                     "wait 2.5\nfinish-stage\nwait 4.5\ndump\ntap 540 440\nwait 1.5\ndump\nquit\n");
  fs::remove_all(data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> dumps = JsonLines(r.out);
  ASSERT_EQ(dumps.size(), 2u) << r.out;
  EXPECT_EQ(dumps[0]["screen"], "finish");
  EXPECT_EQ(dumps[1]["screen"], "garage");
  EXPECT_EQ(dumps[1]["stage"], 2);
  for (const nlohmann::json& d : dumps)
    EXPECT_EQ(d["progressMarks"], nlohmann::json({false, false, false})) << d["screen"];
}

// A script's tap lands where a finger could: a point off the screen ends the run with its line.
TEST(FinishWindowSessionTest, ATapOffTheScreenEndsTheScriptWithItsLine) {
  const std::string data = MakeTempDir("tap-off");
  auto r = RunScript(data, "frames 2\ntap 1100 500\nquit\n");
  fs::remove_all(data);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("s.txt:2: tap at 1100 500 lies outside the 1080 x 1920 screen"),
            std::string::npos)
      << r.err;
}

}  // namespace
