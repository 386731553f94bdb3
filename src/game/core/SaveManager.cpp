/*
 * Moves the saved game between the settings store and the registered managers. LoadData first
 * brings the store into a usable state, by version check and first-run defaults, and only then
 * lets managers read it. SaveData has them write back. Managers that are not registered are
 * skipped.
 */
#include "game/core/SaveManager.h"

#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/StoredPrefs.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/SlotManager.h"
#include "game/tutorial/TutorialManager.h"
#include "game/ui/MoneyManager.h"
#include "platform/Engine.h"

namespace scrap {

void SaveManager::LoadData() {
  MainManager* main = MainManager::Instance();
  if (!main) return;
  // Exact comparison works because the same constant is written and read back. The wipe covers the
  // whole store, sound choices included.
  if (Settings::GetFloat("Version") != Version) {
    Settings::DeleteAll();
    Settings::SetFloat("Version", Version);
  }
  // This one key stands for the whole group of defaults. It is also missing after a wipe, so the
  // defaults return before the slots and inventory load.
  if (!Settings::HasKey("ModulesInserted")) {
    Settings::SetString("ModulesInserted", main->ModulesInserted);
    Settings::SetString("SideModulesInserted", main->SideModulesInserted);
    Settings::SetString("InventoryItems", main->InventoryItems);
    Settings::SetInt("CabinModuleSlot", main->CabinSlot);
    StoredPrefs::SetBool("UpgradesUnlocked", false);
  }
  if (TutorialManager* tutorial = main->tutorialManager.Get())
    tutorial->tutorialCompleted = Settings::GetInt("TutorialCompleted") == 1;
  if (MoneyManager* money = main->moneyManager.Get()) money->moneyCount = Settings::GetInt("Money");
  if (SlotManager* slots = main->slotManager.Get()) slots->LoadSlots();
  if (InventoryManager* inventory = main->inventoryManager.Get()) inventory->LoadInventory();
  if (LevelManager* levels = main->levelManager.Get()) levels->LoadLevel();
}

void SaveManager::SaveData() {
  MainManager* main = MainManager::Instance();
  if (!main) return;
  if (MoneyManager* money = main->moneyManager.Get()) Settings::SetInt("Money", money->moneyCount);
  if (SlotManager* slots = main->slotManager.Get()) slots->SaveSlots();
  if (InventoryManager* inventory = main->inventoryManager.Get()) inventory->SaveInventory();
  if (LevelManager* levels = main->levelManager.Get()) levels->SaveLevel();
}

// Writes only the store; the tutorial manager's own tutorialCompleted field is left as it is.
void SaveManager::TutorialCompleted() {
  StoredPrefs::SetBool("TutorialCompleted", true);
}

}  // namespace scrap
