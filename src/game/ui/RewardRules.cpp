/*
 * Works out what a finish window pays and deals from values handed in. The curve value, the unlock
 * test and the random draw come from the caller, so the same inputs and draws give the same
 * result.
 */
#include "game/ui/RewardRules.h"

#include <cmath>

#include "game/garage/ItemTable.h"

namespace scrap {

int RewardRules::Money(const Reward& reward, float curveAtLevel, int stage) {
  if (reward.money != Reward::kCurveMoney) return reward.money;
  constexpr int kPerCurveUnit = 10, kPerStage = 10;
  // Only the curve value loses its fraction, before it is scaled: 7.9 at stage 3 gives 7 × 10 + 3
  // × 10 = 100.
  return static_cast<int>(std::trunc(curveAtLevel)) * kPerCurveUnit + stage * kPerStage;
}

std::vector<const InventoryItemSO*> RewardRules::LockedRewards(
    const ItemTable& table, const std::function<bool(const char* key)>& isUnlocked) {
  std::vector<const InventoryItemSO*> out;
  for (const LockedWeapon& w : kLockedWeapons) {
    if (isUnlocked(w.key)) continue;
    if (const InventoryItemSO* item = table.GetByItemName(w.itemName)) out.push_back(item);
  }
  return out;
}

std::vector<std::string> RewardRules::LockedChoiceExtras(size_t lockedLeft,
                                                         std::vector<std::string> randomItems,
                                                         const std::string& moneyItem,
                                                         const std::function<int(int n)>& draw) {
  std::vector<std::string> extras;
  if (lockedLeft == 1) {
    if (randomItems.size() > kLockedExtraRandomIndex)
      extras.push_back(randomItems[kLockedExtraRandomIndex]);
    extras.push_back(moneyItem);
  } else if (lockedLeft == 0) {
    for (int taken = 0; taken < 2 && !randomItems.empty(); ++taken) {
      // The list is this call's own copy, and draw gets its shrinking size: five items mean
      // draw(5), draw(4) and three left; two or fewer leave just the money card.
      randomItems.erase(randomItems.begin() + draw(static_cast<int>(randomItems.size())));
    }
    extras = std::move(randomItems);
    extras.push_back(moneyItem);
  }
  return extras;
}

}  // namespace scrap
