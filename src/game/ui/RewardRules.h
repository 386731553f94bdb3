// The finish window's reward rules: a window's money, the weapons still locked, and what a
// locked-rewards choice adds. Values in, values out; no scene.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/ui/Reward.h"

namespace scrap {

class ItemTable;
struct InventoryItemSO;

struct RewardRules {
  /// One weapon of the locked-rewards choice and the key its pick stores.
  struct LockedWeapon {
    const char* itemName;
    const char* key;
  };
  /// The weapons of the locked-rewards choice, in their order.
  static constexpr LockedWeapon kLockedWeapons[] = {
      {"Missile Launcher", "MissileUnlocked"},
      {"Blaster", "BlasterUnlocked"},
      {"Cannon", "CannonUnlocked"},
      {"Jet Booster", "BoosterUnlocked"},
      {"Shield Generator", "ShieldUnlocked"},
  };
  /// Which random reward item joins a choice with one locked weapon left.
  static constexpr size_t kLockedExtraRandomIndex = 2;

  /// A window's money: the record's own, or, for curve money, the whole units of the level's
  /// curve value × 10 + stage × 10.
  static int Money(const Reward& reward, float curveAtLevel, int stage);
  /// The definitions of the locked weapons whose key isUnlocked does not report, in table order;
  /// weapons the item table lacks are left out.
  static std::vector<const InventoryItemSO*> LockedRewards(
      const ItemTable& table, const std::function<bool(const char* key)>& isUnlocked);
  /// The asset names a locked-rewards choice deals after the weapons still locked: with one
  /// left, the third random reward item (when there is one) and the money card; with none left,
  /// the random reward items less two taken out at random (draw(n) answers an index below n),
  /// and the money card; otherwise none.
  static std::vector<std::string> LockedChoiceExtras(size_t lockedLeft,
                                                     std::vector<std::string> randomItems,
                                                     const std::string& moneyItem,
                                                     const std::function<int(int n)>& draw);
};

}  // namespace scrap
