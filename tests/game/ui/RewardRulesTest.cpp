// The finish window's reward rules on plain values: no scene, no content.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/garage/ItemTable.h"
#include "game/ui/RewardRules.h"

using namespace scrap;

namespace {

TEST(RewardRulesTest, MoneyIsTheRecordsOwnOrTheCurvesWholeUnitsTimesTenPlusTheStageTimesTen) {
  struct Case {
    int recordMoney;
    float curve;
    int stage;
    int expected;
  } const cases[] = {
      {40, 7.9f, 3, 40},                    // the record's own money ignores the curve
      {0, 7.9f, 3, 0},                      // zero is a record's money too
      {Reward::kCurveMoney, 7.9f, 3, 100},  // 7 whole units × 10 + 3 × 10
      {Reward::kCurveMoney, 0.0f, 1, 10},
      {Reward::kCurveMoney, 2.0f, 0, 20},
  };
  for (const Case& c : cases) {
    Reward reward;
    reward.money = c.recordMoney;
    EXPECT_EQ(RewardRules::Money(reward, c.curve, c.stage), c.expected)
        << c.recordMoney << " " << c.curve << " " << c.stage;
  }
}

TEST(RewardRulesTest, LockedRewardsAreTheWeaponsNotUnlockedInTableOrderAndTheTablesOnly) {
  ItemTable table;
  std::vector<InventoryItemSO>& items = table.MutableItems();
  items.resize(1);  // entry 0: no item
  for (const char* name : {"Shield Generator", "Blaster", "Missile Launcher", "Cannon"}) {
    InventoryItemSO item;
    item.itemName = name;
    items.push_back(item);
  }  // no "Jet Booster" in this table
  const std::set<std::string> unlocked = {"BlasterUnlocked"};
  const auto locked =
      RewardRules::LockedRewards(table, [&](const char* key) { return unlocked.contains(key); });
  std::vector<std::string> names;
  for (const InventoryItemSO* item : locked) names.push_back(item->itemName);
  EXPECT_EQ(names, (std::vector<std::string>{"Missile Launcher", "Cannon", "Shield Generator"}));

  const auto none = RewardRules::LockedRewards(table, [](const char*) { return true; });
  EXPECT_TRUE(none.empty());
}

TEST(RewardRulesTest, ALockedChoiceAddsByHowManyWeaponsAreLeft) {
  const std::vector<std::string> random = {"A_1", "B_1", "C_1", "D_1", "E_1"};
  int draws = 0;
  auto first = [&](int n) {
    EXPECT_GT(n, 0);
    ++draws;
    return 0;
  };
  // One left: the third random item and the money card.
  EXPECT_EQ(RewardRules::LockedChoiceExtras(1, random, "Money_1", first),
            (std::vector<std::string>{"C_1", "Money_1"}));
  // One left with fewer than three random items: the money card alone.
  EXPECT_EQ(RewardRules::LockedChoiceExtras(1, {"A_1", "B_1"}, "Money_1", first),
            (std::vector<std::string>{"Money_1"}));
  // Several left: nothing added.
  EXPECT_TRUE(RewardRules::LockedChoiceExtras(2, random, "Money_1", first).empty());
  EXPECT_EQ(draws, 0) << "only a choice with no weapon left draws";
  // None left: two random items taken out by the draw, the rest in order, then the money card.
  auto last = [&](int n) {
    ++draws;
    return n - 1;
  };
  EXPECT_EQ(RewardRules::LockedChoiceExtras(0, random, "Money_1", last),
            (std::vector<std::string>{"A_1", "B_1", "C_1", "Money_1"}));
  EXPECT_EQ(draws, 2);
  EXPECT_EQ(RewardRules::LockedChoiceExtras(0, {"A_1"}, "Money_1", last),
            (std::vector<std::string>{"Money_1"}))
      << "the draws stop when the list is empty";
  EXPECT_EQ(draws, 3);
}

}  // namespace
