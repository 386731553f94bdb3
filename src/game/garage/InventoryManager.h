// The garage's owned items: the item table and, per item id, the entries the player holds.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "game/garage/ItemTable.h"
#include "platform/Engine.h"

namespace scrap {

class InventoryItem;

/// One per scene; registers itself as MainManager's inventoryManager at creation. Entries are
/// made on first need under inventoryHolder and destroyed when their count falls to 0; the
/// counts are saved as one int array indexed by item id under "InventoryItems".
class InventoryManager : public Component {
 public:
  /// The saved key of the counts.
  static constexpr const char* kSaveKey = "InventoryItems";

  /// The entries, in the order they were created.
  std::vector<Ref<InventoryItem>> inventoryItems;
  /// The item table (index = item id).
  ItemTable itemsSO;
  /// An ordinary entry; the entry of a locked item; the placeholder tagged "Dummy".
  TemplateRef itemTemplate;
  TemplateRef itemADTemplate;
  TemplateRef dummyItem;
  /// The layout parent of the entries.
  Ref<Transform> inventoryHolder;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDestroy() override;

  /// The definition of an id, or null for 0 and ids outside the table.
  const InventoryItemSO* GetItemSO(int id) const { return itemsSO.Get(id); }

  /// Adds count (may be negative) of an item, then saves. Nothing for id 0 or count 0.
  void AddItem(int itemID, int count);
  /// The same by definition; upgraded marks a newly made entry new and shines it.
  void AddItem(const InventoryItemSO* itemSO, int count, bool upgraded);
  /// Removes the entry of itemID when its count is 0 or less ("Wut?" when there is none).
  void RemoveItem(int itemID);
  /// Where a module of item id flies back to: its entry, or a new placeholder at the end.
  Transform* GetReturnTransform(int id);
  void SaveInventory();
  /// Adds every saved count above 0, reading only as far as the table and the array both go.
  void LoadInventory();
  /// Removes every entry.
  void ClearInventory();

  /// The first entry with this id, or null.
  InventoryItem* GetItemWithID(int id) const;
  /// The first definition whose display name is name, or null.
  const InventoryItemSO* GetItemByName(std::string_view name) const;
  /// The id of a definition of the table; 0 when it is not in it.
  int GetItemID(const InventoryItemSO* itemSO) const;
  /// Count held of an id (0 without an entry).
  int CountOf(int id) const;

  /// A module of item id is off the grid and not in an entry: held in a drag, or flying back
  /// after a drop off the grid. Until StopCounting its item is counted in the saved counts, so
  /// a save then (any money change saves) and the end of the game lose nothing.
  void KeepCounted(const Object* module, int id);
  void StopCounting(const Object* module);

 private:
  void Add(int itemID, const InventoryItemSO& item, int count, bool upgraded);
  InventoryItem* CreateFromTemplate(int itemID, int count, bool upgraded);
  nlohmann::json Dump() const;

  struct Away {
    const Object* module;  // identity only, never dereferenced
    int id;
  };
  std::vector<Away> away_;
  int dumpHook_ = 0;
  int commandHook_ = 0;
  int addItemHook_ = 0;
};

}  // namespace scrap
