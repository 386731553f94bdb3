/*
 * Keeps the list of entries and writes their counts to the stored prefs. An add or take changes an
 * existing entry or builds one, then saves; an entry that runs out calls back into RemoveItem
 * during its own ChangeCount. Modules in a drag or flying back have no place in an entry, so
 * Module reports them through KeepCounted and StopCounting, and SaveInventory adds them to the
 * totals.
 */
#include "game/garage/InventoryManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/ads/RewardedItemAD.h"
#include "game/core/MainManager.h"
#include "game/core/StoredPrefs.h"
#include "game/garage/InventoryItem.h"
#include "game/garage/ItemSpawner.h"
#include "game/tutorial/TutorialManager.h"
#include "game/ui/UIManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(InventoryManager);

void InventoryManager::Load(ContentReader& r) {
  r.Read("itemsSO", itemsSO);
  r.Read("itemTemplate", itemTemplate);
  r.Read("itemADTemplate", itemADTemplate);
  r.Read("inventoryHolder", inventoryHolder);
  r.Read("dummyItem", dummyItem);
}

void InventoryManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->inventoryManager = this;
  // The hook captures this directly, so OnDestroy has to remove it before the manager is gone.
  dumpHook_ = ScriptHooks::AddDump("inventory", [this] { return Dump(); });
  commandHook_ = ItemSpawner::AddScriptCommand(this);
  addItemHook_ = ItemSpawner::AddItemCommand(this);
}

void InventoryManager::OnDestroy() {
  if (dumpHook_ != 0) ScriptHooks::Remove(dumpHook_);
  if (commandHook_ != 0) ScriptHooks::Remove(commandHook_);
  if (addItemHook_ != 0) ScriptHooks::Remove(addItemHook_);
  dumpHook_ = commandHook_ = addItemHook_ = 0;
}

nlohmann::json InventoryManager::Dump() const {
  nlohmann::json items = nlohmann::json::array();
  for (const auto& ref : inventoryItems) {
    if (const InventoryItem* item = ref.Get()) {
      items.push_back({{"id", item->itemID()}, {"count", item->count()}});
    }
  }
  return items;
}

void InventoryManager::AddItem(int itemID, int count) {
  if (itemID == 0 || count == 0) return;
  const InventoryItemSO* item = itemsSO.Get(itemID);
  if (!item) {
    Log::Warning("Item id " + std::to_string(itemID) + " is not in the item table; not added");
    return;
  }
  Add(itemID, *item, count, false);
}

// The definition is resolved to its id first, and the table's own definition is used from there
// on, so a caller may pass a copy. One that resolves to 0 adds nothing.
void InventoryManager::AddItem(const InventoryItemSO* itemSO, int count, bool upgraded) {
  const int id = GetItemID(itemSO);
  if (count == 0 || id == 0) return;
  Add(id, *itemsSO.Get(id), count, upgraded);
}

// Callers have already ruled out a count of 0. Taking more than is held empties the entry without
// a debt: 2 held and -5 asked gives -3, and the entry is removed. upgraded matters only when a new
// entry is made.
void InventoryManager::Add(int itemID, const InventoryItemSO& item, int count, bool upgraded) {
  if (InventoryItem* entry = GetItemWithID(itemID)) {
    entry->ChangeCount(count);
  } else if (count < 0) {
    // Nothing to take from: an entry with a negative count would show and save a debt.
    Log::Warning("No inventory entry of item " + item.name + " to take " + std::to_string(-count) +
                 " from; nothing changed");
    return;
  } else {
    CreateFromTemplate(itemID, count, upgraded);
  }
  SaveInventory();
}

// Expects a count above 0. The entry joins inventoryItems only after ItemSetUp, so with a count of
// 0 or less its request for removal would not find it.
InventoryItem* InventoryManager::CreateFromTemplate(int itemID, int count, bool upgraded) {
  const InventoryItemSO* item = itemsSO.Get(itemID);
  const TemplateRef& which = item && item->isLocked ? itemADTemplate : itemTemplate;
  if (!which) {
    Log::Error("InventoryManager has no entry template; item " + std::to_string(itemID) +
               " is not shown");
    return nullptr;
  }
  GameObject* go = which.Get()->Instantiate(*gameObject()->GetScene(), inventoryHolder.Get());
  InventoryItem* entry = go ? go->GetComponent<InventoryItem>() : nullptr;
  if (!entry) {
    Log::Error("Template " + which.Get()->Path() + " has no InventoryItem");
    if (go) gameObject()->GetScene()->Destroy(go);
    return nullptr;
  }
  // A missile launcher won as a reward starts its lesson: the start button waits for it to be
  // installed. Without a tutorial to teach it (none, or all done) the button stays.
  TutorialManager* tutorial = MainManager::Find(&MainManager::tutorialManager);
  if (upgraded && tutorial && itemID == tutorial->LessonItem(TutorType::InstallMissile) &&
      !tutorial->TutorialCompleted() &&
      !StoredPrefs::GetBool("MissileTutorCompleted")) {
    if (UIManager* ui = MainManager::Find(&MainManager::uiManager)) ui->HideStartButton();
    tutorial->StartTutorial(TutorType::InstallMissile);
  }
  // A locked item's entry offers its item for an advertisement.
  if (item && item->isLocked) {
    if (RewardedItemAD* offer = go->GetComponentInChildren<RewardedItemAD>(true))
      offer->item = item;
  }
  if (upgraded) {
    if (gameObject()->ActiveInHierarchy()) entry->PlayShiny();
    entry->MarkNew();
  }
  entry->ItemSetUp(itemID, count, item ? item->sprite : std::string(), item);
  inventoryItems.emplace_back(entry);
  return entry;
}

void InventoryManager::RemoveItem(int itemID) {
  InventoryItem* entry = GetItemWithID(itemID);
  if (!entry) {
    Log::Warning("Wut?");
    return;
  }
  if (entry->count() > 0) return;
  // The entry leaves the list at once, before its object is destroyed, so a later add of the same
  // item makes a new entry instead of filling a dying one.
  std::erase_if(inventoryItems, [entry](const Ref<InventoryItem>& r) { return r.Get() == entry; });
  gameObject()->GetScene()->Destroy(entry->gameObject());
}

// An entry emptied by the drag is already gone, which is when the placeholder is needed.
// Module::ReturnSequence destroys the target on landing if it is tagged "Dummy"; a real entry is
// left alone.
Transform* InventoryManager::GetReturnTransform(int id) {
  if (InventoryItem* entry = GetItemWithID(id)) return entry->transform();
  if (!dummyItem) return inventoryHolder.Get();
  GameObject* dummy = dummyItem.Get()->Instantiate(*gameObject()->GetScene());
  if (!dummy) return inventoryHolder.Get();
  dummy->transform()->SetParent(inventoryHolder.Get(), true);
  return dummy->transform();
}

// Entries set their slot and modules away then add one each, so the second loop must follow the
// first. With 5 table rows, 3 of item 2 in its entry and one more in a drag, the array is 0, 0, 4,
// 0, 0.
void InventoryManager::SaveInventory() {
  std::vector<int32_t> counts(static_cast<size_t>(std::max(itemsSO.Count(), 0)), 0);
  for (const auto& ref : inventoryItems) {
    const InventoryItem* entry = ref.Get();
    if (entry && entry->itemID() > 0 && entry->itemID() < itemsSO.Count()) {
      counts[static_cast<size_t>(entry->itemID())] = entry->count();
    }
  }
  for (const Away& r : away_) {
    if (r.id > 0 && r.id < itemsSO.Count()) ++counts[static_cast<size_t>(r.id)];
  }
  StoredPrefs::SetIntArray(kSaveKey, counts);
}

// Counts are added to what is already held, so this belongs on an empty inventory. With 6 saved
// counts and 4 table rows, the first 4 are read and a warning is logged; an empty array loads
// nothing and logs nothing.
void InventoryManager::LoadInventory() {
  const std::vector<int32_t> counts = StoredPrefs::GetIntArray(kSaveKey);
  const size_t n = std::min(counts.size(), static_cast<size_t>(std::max(itemsSO.Count(), 0)));
  if (!counts.empty() && counts.size() != static_cast<size_t>(itemsSO.Count())) {
    Log::Warning(std::string("Saved ") + kSaveKey + " has " + std::to_string(counts.size()) +
                 " counts for " + std::to_string(itemsSO.Count()) + " item ids; only the first " +
                 std::to_string(n) + " are read");
  }
  for (size_t i = 0; i < n; ++i) {
    // Each AddItem saves, overwriting the key with only the entries made so far. The loop is
    // unaffected because counts is a local copy.
    if (counts[i] > 0) AddItem(static_cast<int>(i), counts[i]);
  }
}

void InventoryManager::ClearInventory() {
  // ChangeCount leads to RemoveItem, which erases from inventoryItems, so the loop walks a copy. A
  // count of 7 becomes -99992, which is below 0, and the entry goes.
  std::vector<Ref<InventoryItem>> copy = inventoryItems;
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
    if (InventoryItem* entry = it->Get()) entry->ChangeCount(-99999);
  }
  // ChangeCount itself does not save, so one save here covers all the removals. Modules still away
  // stay counted.
  SaveInventory();
}

InventoryItem* InventoryManager::GetItemWithID(int id) const {
  for (const auto& ref : inventoryItems) {
    if (InventoryItem* entry = ref.Get(); entry && entry->itemID() == id) return entry;
  }
  return nullptr;
}

const InventoryItemSO* InventoryManager::GetItemByName(std::string_view name) const {
  return itemsSO.GetByItemName(name);
}

int InventoryManager::GetItemID(const InventoryItemSO* itemSO) const {
  if (!itemSO) return 0;
  const auto& items = itemsSO.Items();
  // Index 0 stands for no item and is skipped. Comparing addresses first gives a table definition
  // its own id even if another row shares its asset name.
  for (size_t i = 1; i < items.size(); ++i) {
    if (&items[i] == itemSO) return static_cast<int>(i);
  }
  // A copy of a definition (a reward list holding its own) is found by its asset name.
  return itemsSO.IdOfName(itemSO->name);
}

void InventoryManager::KeepCounted(const Object* module, int id) {
  if (!module || id <= 0) return;
  StopCounting(module);  // counted once, under its latest id
  away_.push_back({module, id});
}

// Does nothing for a module that is not listed, so Module can call it on landing and again in
// OnDestroy.
void InventoryManager::StopCounting(const Object* module) {
  std::erase_if(away_, [module](const Away& r) { return r.module == module; });
}

// Leaves out modules in a drag or flying back, which SaveInventory does count.
int InventoryManager::CountOf(int id) const {
  const InventoryItem* entry = GetItemWithID(id);
  return entry ? entry->count() : 0;
}

}  // namespace scrap
