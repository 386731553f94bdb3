// The utility modules in the real game: a car on hover pads instead of wheels.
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
using scrap::test::JsonLines;
using scrap::test::ReadSetting;
using scrap::test::RunScrapline;
using scrap::test::WriteSetting;

namespace {

constexpr int kWheel = 2, kEngine = 3, kHover = 11;

std::vector<int32_t> Array(const std::string& db, const std::string& key) {
  return scrap::StoredPrefs::DecodeIntArray(key, ReadSetting(db, key));
}
void Store(const std::string& db, const std::string& key, const std::vector<int32_t>& v) {
  WriteSetting(db, key, scrap::StoredPrefs::EncodeIntArray(v));
}

// A first-run save with the engine on top of the body (slot 33) and, when hover is set, a
// hover pad in place of each first-run wheel.
std::string SeededFolder(const std::string& tag, bool hover) {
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

// Hover pads alone carry the car through level 1: nearly every look while it drives finds
// both pads over the road near their hover height (off a crest the road may drop out of their
// reach for a moment), and the saved game moves on to level 2.
TEST(UtilitySessionTest, ACarOnHoverPadsFloatsNearItsHoverHeightAndWinsLevelOne) {
  const std::string data = SeededFolder("hover", true);
  std::ostringstream script;
  for (int i = 0; i < 140; ++i) script << "wait 0.5\ndump\n";
  script << "quit\n";
  std::ofstream(data + "/s.txt") << script.str();
  auto r = RunScrapline("--headless --seed 1 --autoplay --stages 3 --script '" + data +
                        "/s.txt' --data-dir '" + data + "'");
  const std::string level = ReadSetting(data + "/settings.db", "Level");
  fs::remove_all(data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int driving = 0, nearHeight = 0;
  for (const nlohmann::json& d : JsonLines(r.out)) {
    if (!d.contains("car") || d["screen"] != "play" || !d["car"]["isMoving"]) continue;
    EXPECT_FALSE(d["car"]["isDead"]);
    if (d["car"]["forwardVelocity"].get<float>() < 3.0f) continue;  // setting off
    ++driving;
    ASSERT_EQ(d["hover"].size(), 2u) << d.dump();
    bool near = true;
    for (const nlohmann::json& pad : d["hover"]) {
      near = near && pad["grounded"] && pad["height"].get<float>() > 0.4f &&
             pad["height"].get<float>() < 1.2f;
    }
    if (near) ++nearHeight;
  }
  EXPECT_GE(driving, 30) << r.out;
  EXPECT_GE(nearHeight * 10, driving * 9) << nearHeight << " of " << driving << " looks";
  EXPECT_EQ(level, "2") << "level 1 won";
}

}  // namespace
