/*
 * Starts the executable on a temporary data folder and checks the settings.db it writes on a first
 * run and the level list it builds from a saved place. A script is written into that folder and
 * run, its printed dumps come back as JSON, and the saved rows are read straight from SQLite. A
 * place in the game can only be stored after a first run has created the table, so the order of
 * runs matters.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "RunExe.h"
#include "SavedSettings.h"

namespace fs = std::filesystem;
using scrap::test::MakeTempDir;
using scrap::test::RunScrapline;
using scrap::test::StoreInt;

namespace {

// Joins type and value into one string, so a single comparison checks both: a float row holding
// 0.25 reads as "float:0.25". The read-only open does not create a missing file; it fails and
// leaves the map empty.
std::map<std::string, std::string> ReadSettings(const std::string& db) {
  std::map<std::string, std::string> out;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "SELECT key, type, value FROM settings", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    out[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + ":" +
               reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
  }
  sqlite3_finalize(st);
  sqlite3_close(h);
  return out;
}

class LevelLoadTest : public ::testing::Test {
 protected:
  LevelLoadTest() : data(MakeTempDir("levels")) {}
  ~LevelLoadTest() override { fs::remove_all(data); }
  std::vector<nlohmann::json> RunScript(const std::string& text) {
    std::string script = data + "/s.txt";
    std::ofstream(script) << text;
    auto r =
        RunScrapline("--headless --seed 2 --script '" + script + "' --data-dir '" + data + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<nlohmann::json> dumps;
    std::istringstream lines(r.out);
    // Each output line has to be valid JSON here, because parse throws on anything else.
    for (std::string line; std::getline(lines, line);) dumps.push_back(nlohmann::json::parse(line));
    return dumps;
  }
  std::string data;
};

TEST_F(LevelLoadTest, FreshFolderGetsTheLayoutVersionAndFirstRunKeys) {
  auto r = RunScrapline("--headless --seconds 3 --data-dir '" + data + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto settings = ReadSettings(data + "/settings.db");
  EXPECT_EQ(settings["Version"], "float:0.25");
  for (const char* key : {"ModulesInserted", "SideModulesInserted", "InventoryItems"}) {
    // rfind with position 0 matches only at the start, making this a prefix test. A missing key
    // reads as an empty string through operator[] and fails it.
    EXPECT_EQ(settings[key].rfind("string:AQ", 0), 0u) << key << " = " << settings[key];
  }
  EXPECT_EQ(settings["CabinModuleSlot"], "int:24");
  EXPECT_EQ(settings["UpgradesUnlocked"], "int:0");
}

TEST_F(LevelLoadTest, SavedGeneratedLevelIsBuiltAtOnceAndTheNextOneASecondLater) {
  RunScript("frames 2\nquit\n");  // a first run writes the store
  StoreInt(data + "/settings.db", "Level", 12);
  StoreInt(data + "/settings.db", "Stage", 2);
  // One frame is enough for the saved level to appear; the 1.1 s wait then passes the one-second
  // mark for the next.
  auto dumps = RunScript("frames 1\ndump\nwait 1.1\ndump\nquit\n");
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[0]["level"], 12);
  EXPECT_EQ(dumps[0]["stage"], 2);
  // With six entries the saved level is the last, at index 5; the following level is appended at
  // index 6.
  ASSERT_EQ(dumps[0]["levels"].size(), 6u);
  EXPECT_EQ(dumps[0]["levels"][5]["name"], "Level_12");
  EXPECT_TRUE(dumps[0]["levels"][5]["active"].get<bool>());
  ASSERT_EQ(dumps[1]["levels"].size(), 7u);
  EXPECT_EQ(dumps[1]["levels"][6]["name"], "Level_13");
  EXPECT_NEAR(dumps[0]["pitStop"][2].get<float>(), 0.0f, 1e-3f)
      << "the world is shifted to the pit stop";
}

}  // namespace
