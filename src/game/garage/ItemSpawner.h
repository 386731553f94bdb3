// Debug tool: adds, takes or clears inventory items, from a component's fields or the script
// command "item ID COUNT" / "item clear".
#pragma once

#include <string>

#include "platform/Engine.h"

namespace scrap {

class InventoryManager;

/// Acts on the scene's inventory manager.
class ItemSpawner : public Component {
 public:
  int itemID = 1;
  int count = 1;
  /// Editor preview of the item's icon (a sprite path); not used at run time.
  std::string sprite;
  /// Money the add-money action credits.
  int money = 0;

  void Load(ContentReader& reader) override;

  /// Adds count of itemID (only for ids of the table other than 0).
  void AddItems();
  /// Takes count of itemID from its existing entry.
  void RemoveItems();
  void ClearInventory();
  /// Credits money through the money manager (no delay, visible).
  void AddMoney();

  /// Adds (count > 0) or takes (count < 0) items on inventory; false with error set for an id
  /// outside the table.
  static bool Spawn(InventoryManager& inventory, int id, int count, std::string& error);
  /// Registers the script command "item" acting on inventory; the id for ScriptHooks::Remove.
  static int AddScriptCommand(InventoryManager* inventory);
  /// Registers "add-item ID COUNT" (COUNT 1 or more: the spawner's add action).
  static int AddItemCommand(InventoryManager* inventory);
};

}  // namespace scrap
