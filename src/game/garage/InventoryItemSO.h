// One item definition of the item table: the module it makes, its icon, its upgrade step and,
// for money rewards, the amount.
#pragma once

#include <string>

#include "platform/Engine.h"

namespace scrap {

/// An item and level. Its asset name ends in a separator and the level digit; the name without
/// those two characters is the item's family, shared by all its levels.
struct InventoryItemSO {
  std::string name;           // asset name, e.g. "Cannon_2"
  TemplateRef prefab;         // the module UI object made from this item
  std::string sprite;         // icon image path in the content folder
  std::string itemName;       // display name, also the key of lookups by name
  std::string nextLevelItem;  // asset name of the next level, "" at the top level
  int upgradeCost = 0;
  bool isMoney = false;
  bool isLocked = false;
  int moneyCount = 0;

  /// The family: the asset name without its last two characters.
  std::string Family() const { return name.size() >= 2 ? name.substr(0, name.size() - 2) : ""; }
  /// The level digit (last character), or 0 when there is none.
  int Level() const {
    return !name.empty() && name.back() >= '0' && name.back() <= '9' ? name.back() - '0' : 0;
  }
};

}  // namespace scrap
