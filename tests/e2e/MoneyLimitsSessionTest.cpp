// Money and item counts near the ends of the int range, through the executable's own credit
// commands: they stop at the limit, and the limit is what settings.db keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RunExe.h"
#include "SavedSettings.h"
#include "game/core/StoredPrefs.h"

namespace fs = std::filesystem;
using scrap::test::ReadSetting;
using scrap::test::RunScrapline;

namespace {

// Pushes money and one item count past the int range in a single run, dumping at the upper limit
// and again at the lower one, then compares the dumps with the saved rows.
TEST(MoneyLimitsSessionTest, CreditsAndCountsStopAtTheIntLimitsAndAreSavedThere) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kBlock = 1;
  const std::string data = scrap::test::MakeTempDir("money-limits");
  const std::string db = data + "/settings.db";
  // The first two credits sum to 2147484000, which is 353 above the int maximum. From that
  // maximum, the first large debit leaves -1 and the second would reach -2147483649, one below the
  // minimum, so two debits are needed to hit the lower limit.
  std::ofstream(data + "/s.txt") << "frames 2\n"
                                 << "add-money 2147483000\nadd-money 1000\nitem 1 2147483647\n"
                                 << "item 1 10\nwait 0.5\ndump\n"
                                 << "add-money -2147483648\nadd-money -2147483648\nwait 0.5\ndump\n"
                                 << "quit\n";
  auto r =
      RunScrapline("--headless --seed 1 --script '" + data + "/s.txt' --data-dir '" + data + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> dumps = scrap::test::JsonLines(r.out);
  ASSERT_EQ(dumps.size(), 2u) << r.out;
  EXPECT_EQ(dumps[0]["money"], kMax);
  EXPECT_EQ(dumps[0]["moneyShown"], kMax) << "the counter shows the limit, not a wrapped number";
  EXPECT_EQ(dumps[1]["money"], kMin);
  EXPECT_EQ(dumps[1]["moneyShown"], kMin);
  // The file is read after the game has quit, so it holds the lower limit from the second half of
  // the script.
  EXPECT_EQ(ReadSetting(db, "Money"), std::to_string(kMin));
  // Counts are stored as one encoded array indexed by item id; the size check has to come before
  // indexing it.
  const std::vector<int32_t> items =
      scrap::StoredPrefs::DecodeIntArray("InventoryItems", ReadSetting(db, "InventoryItems"));
  ASSERT_GT(items.size(), static_cast<size_t>(kBlock));
  // The debits touch money only, so the item count is still at its upper limit.
  EXPECT_EQ(items[kBlock], kMax);
  fs::remove_all(data);
}

}  // namespace
