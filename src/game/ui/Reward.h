// What finishing a stage pays: money, items given or a choice, and which rewarded offers the
// finish window makes.
#pragma once

#include <string>
#include <vector>

#include "platform/Engine.h"

namespace scrap {

/// A plain record held by every stage (StageController::reward). Items are named by their
/// asset names in the item table ("Wheel_1"), as the procedural manager's reward lists are.
struct Reward {
  /// Money paid; -1 means the level's money curve decides.
  int money = 0;
  /// Items given outright when chooseRewards is false.
  std::vector<std::string> items;
  /// The player picks one card instead of receiving items.
  bool chooseRewards = false;
  /// With chooseRewards: the choice is the weapons not yet unlocked.
  bool remainingLockedItems = false;
  /// After the fixed items: the next bonus item, its upgrade offered for an advertisement.
  bool bonusItemAD = false;
  /// A module upgrade offered for an advertisement.
  bool bonusUpgradeAD = false;
  /// The money multiplier offered for an advertisement.
  bool bonusMoneyAD = false;
  /// The choice when chooseRewards is set and remainingLockedItems is not.
  std::vector<std::string> itemsForChoose;

  /// Money of the curve: the stored -1.
  static constexpr int kCurveMoney = -1;
};

/// Content form: {"money": 40, "items": ["Wheel_1"], "chooseRewards": false, ...}; every field
/// optional, unknown fields are errors.
template <>
struct ContentValue<Reward> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Reward& out);
};

}  // namespace scrap
