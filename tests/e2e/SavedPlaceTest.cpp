// The executable started on a saved place in the game: generated levels loaded from a save play
// on, and saved levels and stages out of range start at the nearest valid place.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RunExe.h"
#include "SavedSettings.h"
#include "game/core/StoredPrefs.h"

namespace fs = std::filesystem;

namespace scrap::test {
namespace {

// One row of the settings table as the store writes it.
struct Row {
  std::string key;
  std::string type;  // "int", "float" or "string"
  std::string value;
};

void PutRows(const std::string& db, const std::vector<Row>& rows) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h,
                         "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, type TEXT NOT "
                         "NULL CHECK (type IN ('int','float','string')), value NOT NULL)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  for (const Row& row : rows) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT OR REPLACE INTO settings(key, type, value) VALUES (?1, ?2, ?3)",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, row.key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, row.type.c_str(), -1, SQLITE_TRANSIENT);
    if (row.type == "int") {
      sqlite3_bind_int64(st, 3, std::stoll(row.value));
    } else if (row.type == "float") {
      sqlite3_bind_double(st, 3, std::stod(row.value));
    } else {
      sqlite3_bind_text(st, 3, row.value.c_str(), -1, SQLITE_TRANSIENT);
    }
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << row.key;
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
}

class SavedPlaceTest : public ::testing::Test {
 protected:
  SavedPlaceTest() : data(MakeTempDir("saved-place")), db(data + "/settings.db") {}
  ~SavedPlaceTest() override { fs::remove_all(data); }

  // A first run's save whose car carries the first engine, moved there from the inventory
  // (the first-run car has none), standing at the given place.
  // upgraded: the body blocks at their top level, an engine of the second level and a turret of
  // the second on the block right of the cab, as a player who upgrades has them by the generated
  // levels (their zombies break first-level blocks).
  void SaveWithAnEngineAt(int level, int stage, bool upgraded = false) {
    ASSERT_EQ(RunScrapline("--headless --frames 2 --data-dir '" + data + "'").exitCode, 0);
    constexpr size_t kEngine = 3, kEngineSlot = 33;
    constexpr int32_t kBlock = 1, kTopBlock = 5, kSecondEngine = 8, kSecondTurret = 21;
    constexpr size_t kTurretSlot = 36;
    std::vector<int32_t> modules = scrap::test::ReadIntArray(db, "ModulesInserted");
    std::vector<int32_t> inventory = scrap::test::ReadIntArray(db, "InventoryItems");
    ASSERT_GT(modules.size(), kEngineSlot);
    ASSERT_GT(inventory.size(), kEngine);
    ASSERT_GT(inventory[kEngine], 0);
    modules[kEngineSlot] = upgraded ? kSecondEngine : static_cast<int32_t>(kEngine);
    if (upgraded) {
      std::replace(modules.begin(), modules.end(), kBlock, kTopBlock);
      modules[kTurretSlot] = kSecondTurret;
    }
    --inventory[kEngine];
    PutRows(db, {{"ModulesInserted", "string", StoredPrefs::EncodeIntArray(modules)},
                 {"InventoryItems", "string", StoredPrefs::EncodeIntArray(inventory)},
                 {"Level", "int", std::to_string(level)},
                 {"Stage", "int", std::to_string(stage)}});
  }
  // Runs a script (with a frame cap) and returns its dumps.
  std::vector<nlohmann::json> RunScript(const std::string& text, ExeResult* result = nullptr) {
    const std::string script = data + "/s.txt";
    std::ofstream(script) << text;
    ExeResult r = RunScrapline("--headless --frames 1200 --seed 3 --script '" + script +
                               "' --data-dir '" + data + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (result) *result = r;
    return JsonLines(r.out);
  }
  // Autoplay (capped in stages and simulated time); returns its stage_end lines.
  std::vector<nlohmann::json> Autoplay(int stages) {
    ExeResult r = RunScrapline("--headless --autoplay --stages " + std::to_string(stages) +
                               " --seconds 300 --seed 1 --data-dir '" + data + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return JsonLines(r.out);
  }

  std::string data;
  std::string db;
};

std::vector<std::string> ActiveLevels(const nlohmann::json& dump) {
  std::vector<std::string> names;
  for (const auto& level : dump["levels"]) {
    if (level["active"].get<bool>()) names.push_back(level["name"]);
  }
  return names;
}

// A generated level is laid at the world origin, where the first hand-made levels lie: with
// them in play its stages finished by themselves and the car was dragged about.
TEST_F(SavedPlaceTest, AGeneratedLevelLoadedFromASaveWaitsInTheGarage) {
  SaveWithAnEngineAt(6, 1);
  auto dumps = RunScript("frames 1\ndump\nwait 5\ndump\nquit\n");
  ASSERT_EQ(dumps.size(), 2u);
  for (const auto& d : dumps) {
    SCOPED_TRACE(d["frame"].get<int>());
    EXPECT_EQ(d["level"], 6);
    EXPECT_EQ(d["stage"], 1);
    EXPECT_EQ(d["screen"], "garage");
  }
  EXPECT_EQ(ActiveLevels(dumps[0]), std::vector<std::string>{"Level_6"});
  EXPECT_EQ(ActiveLevels(dumps[1]), (std::vector<std::string>{"Level_6", "Level_7"}));
  EXPECT_EQ(ReadSetting(db, "Level"), "6");
  EXPECT_EQ(ReadSetting(db, "Stage"), "1");
}

// The stages of a loaded generated level are played in order: a stage won ends in its finish
// window, which pays into the save, and leads to the next; one lost (the first engine meets
// more zombies than it can take by now) is played again. The save holds the rewards and what
// the zombies paid. Level 6 is the first generated level and the gentlest; its zombies break
// the first car's blocks, so the saved car is an upgraded one.
TEST_F(SavedPlaceTest, AutoplayFromASavedGeneratedLevelPlaysItsStagesInOrderAndEachWinPays) {
  SaveWithAnEngineAt(6, 1, true);
  const std::string saved = ReadSetting(db, "Money");
  const int before = saved.empty() ? 0 : std::stoi(saved);
  auto ends = Autoplay(3);
  ASSERT_EQ(ends.size(), 3u);
  int rewards = 0, stage = 1;
  for (const auto& e : ends) {
    SCOPED_TRACE(e.dump());
    EXPECT_EQ(e["level"], 6);
    EXPECT_EQ(e["stage"], stage);
    if (e["result"] == "win") {
      EXPECT_GT(e["reward"].get<int>(), 0) << "the finish window showed and paid";
      rewards += e["reward"].get<int>();
      ++stage;
    } else {
      EXPECT_EQ(e["result"], "lose");
      EXPECT_EQ(e["reward"], 0);
    }
  }
  EXPECT_GT(stage, 1) << "the first stage is won: " << ends.front().dump();
  // The walls broken on the road so far pay on top of the finish windows and the zombies.
  EXPECT_EQ(ends.back()["money"],
            before + rewards + scrap::test::ZombieMoney(ends) + ends.back().value("wallMoney", 0));
  EXPECT_EQ(ReadSetting(db, "Level"), stage > 3 ? "7" : "6");
}

// The stage is brought to its pit stop by the script (a first-engine car does not last on a
// level-twelve road full of zombies): the finish window of a loaded generated level pays.
TEST_F(SavedPlaceTest, FinishingStageTwoOfALoadedLevelTwelveShowsItsReward) {
  SaveWithAnEngineAt(12, 2);
  std::ofstream(data + "/s.txt") << "wait 5\nfinish-stage\n";
  ExeResult r = RunScrapline("--headless --autoplay --stages 1 --seconds 60 --seed 1 --script '" +
                             data + "/s.txt' --data-dir '" + data + "'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  auto ends = JsonLines(r.out);
  ASSERT_EQ(ends.size(), 1u) << r.out;
  EXPECT_EQ(ends[0]["level"], 12);
  EXPECT_EQ(ends[0]["stage"], 2);
  EXPECT_EQ(ends[0]["result"], "win");
  EXPECT_GT(ends[0]["reward"].get<int>(), 0);
  EXPECT_EQ(ReadSetting(db, "Level"), "12");
  EXPECT_EQ(ReadSetting(db, "Stage"), "3");
}

// Saved places out of range start like the nearest valid one, say so in the log, and play on:
// the next stage end saves the place after it, and no arithmetic overflows (the dev build's
// sanitizer reports any).
TEST_F(SavedPlaceTest, ASavedPlaceOutOfRangeStartsAtTheNearestValidOne) {
  struct Case {
    std::string level;
    std::optional<Row> stage;  // none: no "Stage" saved
    int startLevel, startStage, nextLevel, nextStage;
    bool logged;
  };
  const std::string kIntMax = std::to_string(INT_MAX), kIntMin = std::to_string(INT_MIN);
  auto stage = [](const std::string& value, const std::string& type = "int") {
    return std::optional<Row>(Row{"Stage", type, value});
  };
  constexpr int kTopLevel = 1'000'000'000;
  const Case cases[] = {
      {"-1", stage("2"), 1, 1, 1, 2, true},
      {kIntMin, stage(kIntMin), 1, 1, 1, 2, true},
      {kIntMax, stage("1"), kTopLevel, 1, kTopLevel, 2, true},
      {"3", stage(kIntMax), 3, 3, 4, 1, true},
      {"3", std::nullopt, 3, 1, 3, 2, true},
      {"3", stage("two", "string"), 3, 1, 3, 2, true},
      {"1000", stage("1"), 1000, 1, 1000, 2, false},
      {"0", stage("3"), 1, 1, 1, 2, false},  // a fresh game
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Level " + c.level + ", Stage " + (c.stage ? c.stage->value : "missing"));
    fs::remove_all(data);
    fs::create_directories(data);
    std::vector<Row> rows = {{"Version", "float", "0.25"}, {"Level", "int", c.level}};
    if (c.stage) rows.push_back(*c.stage);
    PutRows(db, rows);
    ExeResult r;
    auto dumps = RunScript("wait 2.5\ndump\nfinish-stage\nframes 2\ndump\nquit\n", &r);
    if (dumps.size() != 2u) {
      ADD_FAILURE() << "the run did not get to its two dumps: " << r.err;
      continue;
    }
    EXPECT_EQ(dumps[0]["level"], c.startLevel);
    EXPECT_EQ(dumps[0]["stage"], c.startStage);
    EXPECT_EQ(dumps[0]["screen"], "garage");
    EXPECT_EQ(dumps[1]["level"], c.nextLevel);
    EXPECT_EQ(dumps[1]["stage"], c.nextStage);
    EXPECT_EQ(ReadSetting(db, "Level"), std::to_string(c.nextLevel));
    EXPECT_EQ(ReadSetting(db, "Stage"), std::to_string(c.nextStage));
    EXPECT_EQ(r.err.find("out of range") != std::string::npos, c.logged) << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace scrap::test
