// Sparks fly where the car scrapes the road: a car started without its wheels drops onto the
// road and grinds on it, through the real executable and the shipped levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "RunExe.h"
#include "SavedSettings.h"
#include "game/core/StoredPrefs.h"

namespace fs = std::filesystem;
using scrap::test::ReadSetting;
using scrap::test::RunScrapline;
using scrap::test::WriteSetting;

namespace {

TEST(SparksSessionTest, ABodyOnTheRoadThrowsSparks) {
  const std::string data = scrap::test::MakeTempDir("sparks");
  const std::string db = data + "/settings.db";
  std::ofstream(data + "/first.txt") << "frames 2\nquit\n";
  ASSERT_EQ(RunScrapline("--headless --script '" + data + "/first.txt' --data-dir '" + data + "'")
                .exitCode,
            0);
  // The first-run wheels go from their side slots back into the inventory.
  std::vector<int32_t> sides = scrap::test::ReadIntArray(db, "SideModulesInserted");
  std::vector<int32_t> inventory = scrap::test::ReadIntArray(db, "InventoryItems");
  for (int32_t& id : sides) {
    if (id == 0) continue;
    ASSERT_LT(static_cast<size_t>(id), inventory.size());
    ++inventory[static_cast<size_t>(id)];
    id = 0;
  }
  WriteSetting(db, "SideModulesInserted", scrap::StoredPrefs::EncodeIntArray(sides));
  WriteSetting(db, "InventoryItems", scrap::StoredPrefs::EncodeIntArray(inventory));
  std::ofstream(data + "/s.txt") << "wait 2.5\ndump\nstart\nwait 1.5\ndump\nquit\n";
  auto r =
      RunScrapline("--headless --seed 1 --script '" + data + "/s.txt' --data-dir '" + data + "'");
  fs::remove_all(data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> dumps = scrap::test::JsonLines(r.out);
  ASSERT_EQ(dumps.size(), 2u) << r.out;
  EXPECT_FALSE(dumps[0]["car"]["sparks"]) << "held above the pit stop";
  EXPECT_TRUE(dumps[1]["car"]["sparks"]) << dumps[1]["car"].dump();
}

}  // namespace
