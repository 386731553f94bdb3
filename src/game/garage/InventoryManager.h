// The garage's owned items: the item table and, per item id, what the player holds.
#pragma once

#include "game/garage/ItemTable.h"
#include "platform/Engine.h"

namespace scrap {

/// One per scene; registers itself as MainManager's inventoryManager at creation.
class InventoryManager : public Component {
 public:
  /// The item table (index = item id).
  ItemTable itemsSO;

  void Load(ContentReader& reader) override;
  void Awake() override;

  /// The definition of an id, or null for 0 and ids outside the table.
  const InventoryItemSO* GetItemSO(int id) const { return itemsSO.Get(id); }
};

}  // namespace scrap
