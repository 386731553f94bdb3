/*
 * Changes the inventory from a component's fields or from script commands. Adds and takes pass
 * through Spawn, which checks the id and fills an error text that the component logs and the
 * commands hand back. The commands return 1 on success and -1 on failure.
 */
#include "game/garage/ItemSpawner.h"

#include <charconv>

#include "game/core/MainManager.h"
#include "game/garage/InventoryManager.h"
#include "game/ui/MoneyManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(ItemSpawner);

void ItemSpawner::Load(ContentReader& r) {
  r.Read("itemID", itemID);
  r.Read("count", count);
  r.Read("sprite", sprite);
  r.Read("money", money);
}

// With 5 table rows the valid ids are 1 to 4. True means only that the id was valid: taking an
// item that has no entry also returns true, and the manager just logs a warning.
bool ItemSpawner::Spawn(InventoryManager& inventory, int id, int n, std::string& error) {
  if (id <= 0 || id >= inventory.itemsSO.Count()) {
    error = "item id " + std::to_string(id) + " is not in the item table (1.." +
            std::to_string(inventory.itemsSO.Count() - 1) + ")";
    return false;
  }
  inventory.AddItem(id, n);
  return true;
}

void ItemSpawner::AddItems() {
  std::string error;
  if (InventoryManager* inv = MainManager::Inventory(); inv && count > 0 && !Spawn(*inv, itemID, count, error)) {
    Log::Warning(error);
  }
}

void ItemSpawner::RemoveItems() {
  std::string error;
  // The field stays positive and is negated for the call, so a count of 2 takes two; 0 or less
  // does nothing.
  if (InventoryManager* inv = MainManager::Inventory();
      inv && count > 0 && !Spawn(*inv, itemID, -count, error)) {
    Log::Warning(error);
  }
}

void ItemSpawner::ClearInventory() {
  if (InventoryManager* inv = MainManager::Inventory()) inv->ClearInventory();
}

void ItemSpawner::AddMoney() {
  if (MoneyManager* wallet = MainManager::Find(&MainManager::moneyManager))
    wallet->ChangeCurrentAmount(money, 0.0f, false);
}

int ItemSpawner::AddScriptCommand(InventoryManager* inventory) {
  // The handler holds a Ref and resolves it on each call, so a command run without a live manager
  // gets an error instead of a stale pointer.
  Ref<InventoryManager> ref = inventory;
  return ScriptHooks::AddCommand(
      "item", [ref](const std::vector<std::string>& args, std::string& error) -> int {
        InventoryManager* inv = ref.Get();
        if (!inv) {
          error = "no inventory in the scene";
          return -1;
        }
        // Tested first because it has one argument, which the two-argument check below would
        // reject.
        if (args.size() == 1 && args[0] == "clear") {
          inv->ClearInventory();
          return 1;
        }
        int id = 0, n = 0;
        if (args.size() != 2 || !ScriptHooks::ParseInt(args[0], id) || !ScriptHooks::ParseInt(args[1], n)) {
          error = "usage: item ID COUNT, or item clear";
          return -1;
        }
        // A negative count is allowed here: "item 3 -2" takes two of item 3.
        return Spawn(*inv, id, n, error) ? 1 : -1;
      });
}

int ItemSpawner::AddItemCommand(InventoryManager* inventory) {
  Ref<InventoryManager> ref = inventory;
  return ScriptHooks::AddCommand(
      "add-item", [ref](const std::vector<std::string>& args, std::string& error) -> int {
        int id = 0, n = 0;
        // Refusing counts below 1 keeps this command to adding. The arguments are checked before
        // the inventory, so bad usage is reported even when there is none.
        if (args.size() != 2 || !ScriptHooks::ParseInt(args[0], id) || !ScriptHooks::ParseInt(args[1], n) || n < 1) {
          error = "usage: add-item ID COUNT (COUNT 1 or more; item ID -N takes)";
          return -1;
        }
        InventoryManager* inv = ref.Get();
        if (!inv) {
          error = "no inventory in the scene";
          return -1;
        }
        return Spawn(*inv, id, n, error) ? 1 : -1;
      });
}

}  // namespace scrap
