// The item table: every item definition of the game, indexed by item id (0 is never an item).
#pragma once

#include <string_view>
#include <vector>

#include "game/garage/InventoryItemSO.h"
#include "platform/Engine.h"

namespace scrap {

/// Loaded from a content data file: {"items": [{"name": ..., "prefab": ..., ...}, ...]}. Entry 0
/// stands for "no item" and is kept empty.
class ItemTable {
 public:
  const std::vector<InventoryItemSO>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  /// The definition of id, or null for 0 and ids outside the table.
  const InventoryItemSO* Get(int id) const;
  /// The id of the first definition with this asset name, or 0.
  int IdOfName(std::string_view assetName) const;
  /// The first definition whose display name is itemName, or null.
  const InventoryItemSO* GetByItemName(std::string_view itemName) const;

  void Parse(ContentReader& reader, const nlohmann::json& json);
  std::vector<InventoryItemSO>& MutableItems() { return items_; }

 private:
  std::vector<InventoryItemSO> items_;
};

/// A field holding the content path of an item table file.
template <>
struct ContentValue<ItemTable> {
  static void Parse(ContentReader& r, const nlohmann::json& v, ItemTable& out);
};

}  // namespace scrap
