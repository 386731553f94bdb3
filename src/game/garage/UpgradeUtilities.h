// Module upgrades: the offer at drag start, the purchase on the drop zone or by advertisement,
// and its analytics report.
#pragma once

#include "platform/PublisherSdk.h"

namespace scrap {

class Module;
class UpgradeManager;
struct InventoryItemSO;

/// The upgrade rules; the panel itself is UpgradeManager.
class UpgradeUtilities {
 public:
  /// At a module's drag start: shows the next level and its cost when there is one, and opens
  /// the drop zone when the balance covers the cost.
  static void UpgradabilityCheck(const Module& module);
  /// At a module's drag end: slides the pad out and closes the drop zone.
  static void CloseIris();
  /// Replaces module by its next level: on its slot when it is installed, else in the
  /// inventory. buy pays the cost first; every condition reports to analytics and saves.
  /// False (nothing done) for an item without a next level in the table.
  static bool Upgrade(Module& module, ChangeCondition upgradeCondition);
  /// Whether the module's item has a next level in the table, so Upgrade would act.
  static bool CanUpgrade(const Module& module);
  /// Reports the upgrade to the item's level to the publisher SDK.
  static void SendItemUpgraded(const InventoryItemSO& itemSO, ChangeCondition upgradeCondition);

  /// The scene's upgrade panel: the UI manager's once it holds one, until then
  /// UpgradeManager::Instance().
  static UpgradeManager* Manager();
};

}  // namespace scrap
