/*
 * Offers and carries out the step from an item to its next level. StepOf looks up both definitions
 * in the inventory's table, and the offer, the yes-or-no test and the upgrade itself start from
 * it. An upgrade takes payment if bought, removes the old part from the car, builds the next level
 * on the last slot or adds it to the inventory, then discards the old module, reports and saves.
 */
#include "game/garage/UpgradeUtilities.h"

#include "game/core/MainManager.h"
#include "game/core/SaveManager.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/Module.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotManager.h"
#include "game/garage/UpgradeManager.h"
#include "game/tutorial/TutorialManager.h"
#include "game/ui/MoneyManager.h"
#include "platform/Engine.h"

namespace scrap {

namespace {
// The definition of an item id and of its next level; next is null at the top level.
struct Step {
  const InventoryItemSO* item = nullptr;
  const InventoryItemSO* next = nullptr;
  int nextId = 0;
};
// A non-null next implies a non-null item, so callers test next alone before reading either. A
// missing inventory, an unknown id or an empty nextLevelItem leaves next null.
Step StepOf(int itemID) {
  Step s;
  const InventoryManager* inventory = MainManager::Inventory();
  if (!inventory) return s;
  s.item = inventory->itemsSO.Get(itemID);
  if (!s.item || s.item->nextLevelItem.empty()) return s;
  s.nextId = inventory->itemsSO.IdOfName(s.item->nextLevelItem);
  s.next = inventory->itemsSO.Get(s.nextId);
  return s;
}
}  // namespace

UpgradeManager* UpgradeUtilities::Manager() {
  return UpgradeManager::Instance();
}

void UpgradeUtilities::UpgradabilityCheck(const Module& module) {
  const Step step = StepOf(module.itemID());
  if (!step.next) return;
  UpgradeManager* panel = Manager();
  if (!panel) return;
  panel->ShowUpgradeInfo(*step.item);
  const MoneyManager* money = MainManager::Find(&MainManager::moneyManager);
  const int balance = money ? money->moneyCount : 0;
  // The pad is already showing here, so a player short of money still sees the price: at a cost of
  // 100, a balance of 100 opens the iris and 99 does not.
  if (balance >= step.item->upgradeCost) panel->OpenIris();
}

void UpgradeUtilities::CloseIris() {
  if (UpgradeManager* panel = Manager()) panel->CloseIris();
}

bool UpgradeUtilities::CanUpgrade(const Module& module) {
  return StepOf(module.itemID()).next != nullptr;
}

bool UpgradeUtilities::Upgrade(Module& module, ChangeCondition upgradeCondition) {
  const Step step = StepOf(module.itemID());
  if (!step.next) {
    Log::Warning("Item " + std::to_string(module.itemID()) + " has no next level to upgrade to");
    return false;
  }
  MainManager* main = MainManager::Instance();
  if (upgradeCondition == ChangeCondition::buy) {
    // No check here: the zone only opened when the balance covered the cost.
    if (MoneyManager* money = main ? main->moneyManager.Get() : nullptr) {
      money->ChangeCurrentAmount(-step.item->upgradeCost, 0.0f, false);
    }
  }
  Slot* slot = module.GetLastSlot();
  module.RemoveFromCar();
  SlotManager* slots = main ? main->slotManager.Get() : nullptr;
  const Template* prefab = step.next->prefab ? step.next->prefab.Get() : nullptr;
  // The chain stops at the first missing piece, so a module that was never installed builds
  // nothing. A null from PostUpgradeInsert also leads to the inventory branch below.
  const bool built = module.isInstalled && slot && slots && prefab &&
                     slots->PostUpgradeInsert(*prefab, slot, step.nextId);
  if (!built) {
    // Not on the car (or nowhere to build it): the next level goes to the inventory.
    if (InventoryManager* inventory = MainManager::Inventory()) inventory->AddItem(step.next, 1, true);
  }
  module.Discard();
  if (UpgradeManager* panel = Manager()) panel->PlayFX();
  SendItemUpgraded(*step.next, upgradeCondition);
  if (TutorialManager* tutorial = MainManager::Find(&MainManager::tutorialManager))
    tutorial->StopTutorial(TutorType::UpgradeItem);
  SaveManager::SaveData();
  return true;
}

void UpgradeUtilities::SendItemUpgraded(const InventoryItemSO& itemSO,
                                        ChangeCondition upgradeCondition) {
  const std::string contentId = itemSO.Family();
  // The empty test keeps size() - 1 from wrapping round to a position that substr would reject
  // with an exception.
  const std::string levelChar =
      itemSO.name.empty() ? "" : itemSO.name.substr(itemSO.name.size() - 1);
  PublisherSdk::Get().ReportItemUpgraded(contentId, itemSO.Level(), upgradeCondition);
  Log::Info("Upgraded Item " + contentId + " to Level: " + levelChar);
}

}  // namespace scrap
