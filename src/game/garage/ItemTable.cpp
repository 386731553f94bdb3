/*
 * Reads the item definitions from content and answers lookups by id, asset name or display name.
 * An item's id is its position in the file plus one, because slot 0 is reserved for no item. The
 * inventory saves its counts by that id, so moving or inserting items in the file changes which
 * item a saved count belongs to.
 */
#include "game/garage/ItemTable.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/UI.h"

namespace scrap {

const InventoryItemSO* ItemTable::Get(int id) const {
  if (id <= 0 || id >= Count()) return nullptr;
  return &items_[static_cast<size_t>(id)];
}

int ItemTable::IdOfName(std::string_view assetName) const {
  for (int i = 1; i < Count(); ++i) {
    if (items_[static_cast<size_t>(i)].name == assetName) return i;
  }
  return 0;
}

// Parse rejects repeated asset names but not repeated display names; when several items share one,
// the lowest id wins.
const InventoryItemSO* ItemTable::GetByItemName(std::string_view itemName) const {
  for (int i = 1; i < Count(); ++i) {
    if (items_[static_cast<size_t>(i)].itemName == itemName) return &items_[static_cast<size_t>(i)];
  }
  return nullptr;
}

void ItemTable::Parse(ContentReader& r, const nlohmann::json& json) {
  if (!json.is_object() || !json.contains("items") || !json["items"].is_array()) {
    r.Fail("an item table is {\"items\": [...]}");
  }
  // Parsing again invalidates pointers handed out by Get, such as the itemSO kept by inventory
  // entries.
  items_.clear();
  items_.emplace_back();  // id 0: no item
  std::set<std::string> names;
  for (const nlohmann::json& e : json["items"]) {
    // Error paths use the position in the file, one less than the id: the first item gets id 1 and
    // is reported as /items/0.
    ContentReader fields(r.Context(), e, r.Where() + "/items/" + std::to_string(items_.size() - 1));
    InventoryItemSO item;
    fields.Require("name", item.name);
    fields.Read("prefab", item.prefab);
    // The icon is drawn only once the item is shown; a missing one is a content fault now.
    if (fields.Read("sprite", item.sprite) && !item.sprite.empty() && !Sprites::Get(item.sprite)) {
      throw ContentError(r.Context().file, fields.Where() + "/sprite",
                         "no sprite \"" + item.sprite + "\"");
    }
    fields.Read("itemName", item.itemName);
    fields.Read("nextLevelItem", item.nextLevelItem);
    fields.Read("upgradeCost", item.upgradeCost);
    fields.Read("isMoney", item.isMoney);
    fields.Read("isLocked", item.isLocked);
    fields.Read("moneyCount", item.moneyCount);
    fields.CheckAllRead();
    if (!names.insert(item.name).second) fields.Fail("two items named \"" + item.name + "\"");
    items_.push_back(std::move(item));
  }
  // Checked after all names are known, so an item may upgrade to one listed further down, as
  // "Cannon_1" to a later "Cannon_2".
  for (const InventoryItemSO& item : items_) {
    if (!item.nextLevelItem.empty() && names.count(item.nextLevelItem) == 0) {
      r.Fail("item \"" + item.name + "\" upgrades to unknown item \"" + item.nextLevelItem + "\"");
    }
  }
}

void ContentValue<ItemTable>::Parse(ContentReader& r, const nlohmann::json& v, ItemTable& out) {
  if (!v.is_string()) r.Fail("expected the content path of an item table");
  ContentLibrary* lib = r.Context().library ? r.Context().library : ContentLibrary::Current();
  if (!lib) r.Fail("no content library");
  const nlohmann::json* data = nullptr;
  try {
    data = &lib->GetData(v.get<std::string>());
  } catch (const ContentError& e) {
    // Reported again through r, so a table that cannot be fetched is tied to the field that refers
    // to it.
    r.Fail(e.what());
  }
  // The table gets its own context, so that errors inside it name the table's file and not the one
  // holding the path.
  BuildContext ctx;
  ctx.library = lib;
  ctx.file = v.get<std::string>();
  ContentReader table(ctx, *data, "");
  out.Parse(table, *data);
}

}  // namespace scrap
