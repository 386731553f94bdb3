/*
 * Counts the items a player owns, either from the saved settings or from a dump line. Both ways
 * build their map through one helper that keeps no zero entries, so the two maps can be compared
 * directly. A third function prepares a save by playing a short script through the game.
 */
#include "GarageSaves.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "RunExe.h"
#include "SavedSettings.h"
#include "game/core/StoredPrefs.h"

namespace scrap::test {

namespace {
// Ids of 0 and below are skipped, which covers absent fields and the cabin core's -1. A sum that
// reaches 0 loses its entry: adding 2 and then -2 leaves no key.
void Add(std::map<int, int>& items, int id, int n) {
  if (id <= 0 || n == 0) return;
  if ((items[id] += n) == 0) items.erase(id);
}
}  // namespace

std::map<int, int> SavedItems(const std::string& db) {
  std::map<int, int> items;
  const std::vector<int32_t> counts =
      StoredPrefs::DecodeIntArray("InventoryItems", ReadSetting(db, "InventoryItems"));
  for (size_t id = 0; id < counts.size(); ++id) Add(items, static_cast<int>(id), counts[id]);
  for (const char* key : {"ModulesInserted", "SideModulesInserted"}) {
    for (int32_t id : StoredPrefs::DecodeIntArray(key, ReadSetting(db, key))) Add(items, id, 1);
  }
  return items;
}

std::map<int, int> DumpedItems(const std::string& dumpLine) {
  std::map<int, int> items;
  // With exceptions off, a broken line parses to a discarded value, which is_object() turns down.
  const nlohmann::json dump = nlohmann::json::parse(dumpLine, nullptr, false);
  if (!dump.is_object() || !dump.contains("garage")) {
    ADD_FAILURE() << "not a dump: " << dumpLine;
    return items;
  }
  for (const auto& m : dump["garage"]["modules"]) {
    Add(items, m.value("main", 0), 1);  // the cabin core dumps as -1
    Add(items, m.value("side", 0), 1);
  }
  for (const auto& e : dump["inventory"]) Add(items, e.value("id", 0), e.value("count", 0));
  return items;
}

// A failed ASSERT returns from this function only, so a caller that must stop too has to check
// HasFatalFailure().
void SeedEngineOnTheCar(const std::string& data) {
  const std::string script = data + "/seed-engine.txt";
  std::ofstream(script) << "wait 0.5\ndrag-item 3 slot 33\nwait 0.3\nquit\n";
  const ExeResult r = RunScrapline("--headless --seed 1 --frames 600 --script '" + script +
                                   "' --data-dir '" + data + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string db = data + "/settings.db";
  const std::vector<int32_t> modules =
      StoredPrefs::DecodeIntArray("ModulesInserted", ReadSetting(db, "ModulesInserted"));
  ASSERT_GT(modules.size(), 33u);
  ASSERT_EQ(modules[33], 3) << "the engine is on the car";
  const std::vector<int32_t> counts =
      StoredPrefs::DecodeIntArray("InventoryItems", ReadSetting(db, "InventoryItems"));
  ASSERT_GT(counts.size(), 3u);
  ASSERT_EQ(counts[3], 0) << "and no longer in the inventory";
}

}  // namespace scrap::test
