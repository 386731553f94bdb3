#include "game/ads/UpgradeOfferRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace scrap;

namespace {

using Candidate = UpgradeOfferRules::Candidate;

// Shuffles as the rule's random source would, but predictably: each entry swaps with the last.
int SwapWithLast(int, int max) {
  return max - 1;
}
int KeepOrder(int min, int) {
  return min;
}

TEST(UpgradeOfferRulesTest, OnePerFamilyTheFamilyChosenAmongTheUpgradableOnes) {
  const std::vector<Candidate> garage = {
      {3, "Cannon", "Cannon"}, {1, "Block", "Block"}, {1, "Block", "Block"}, {0, "", ""},
      {9, "Wheel", ""},        {5, "Ram", "Ram"},
  };
  struct Case {
    const char* what;
    std::vector<std::string> upgradable;
    std::optional<std::string> chosen;
    int (*random)(int, int);
    std::optional<std::string> chosenAfter;
    std::vector<size_t> picked;
  };
  const Case cases[] = {
      {"the last match in walking order wins",
       {"Cannon", "Ram"},
       std::nullopt,
       KeepOrder,
       "Ram",
       {5}},
      {"shuffled, another one comes last",
       {"Cannon", "Ram"},
       std::nullopt,
       SwapWithLast,
       "Cannon",
       {0}},
      {"a family of two offers the first only", {"Block"}, std::nullopt, KeepOrder, "Block", {1}},
      {"a top level is never offered", {"Wheel"}, std::nullopt, KeepOrder, std::nullopt, {}},
      {"nothing upgradable", {}, std::nullopt, KeepOrder, std::nullopt, {}},
      {"a family asked for", {}, "Cannon", KeepOrder, "Cannon", {0}},
      {"a family the garage lacks", {"Block"}, "Turret", KeepOrder, "Turret", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<std::string> chosen = c.chosen;
    EXPECT_EQ(UpgradeOfferRules::Pick(garage, c.upgradable, chosen, c.random), c.picked);
    EXPECT_EQ(chosen, c.chosenAfter);
  }
}

TEST(UpgradeOfferRulesTest, ShuffleDrawsFromTheRestOfTheListOnly) {
  std::vector<Candidate> garage;
  for (int i = 1; i <= 5; ++i)
    garage.push_back({i, "F" + std::to_string(i), "F" + std::to_string(i)});
  std::vector<std::pair<int, int>> draws;
  std::optional<std::string> chosen;
  UpgradeOfferRules::Pick(garage, {"F1"}, chosen, [&](int min, int max) {
    draws.emplace_back(min, max);
    return min;
  });
  const std::vector<std::pair<int, int>> expected = {{0, 5}, {1, 5}, {2, 5}, {3, 5}};
  EXPECT_EQ(draws, expected);
  EXPECT_EQ(UpgradeOfferRules::Family("Cannon_2"), "Cannon");
  EXPECT_EQ(UpgradeOfferRules::Family("X"), "");
}

}  // namespace
