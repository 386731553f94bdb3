#include "game/garage/InventoryManager.h"

#include "game/core/MainManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(InventoryManager);

void InventoryManager::Load(ContentReader& r) {
  r.Read("itemsSO", itemsSO);
}

void InventoryManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->inventoryManager = this;
}

}  // namespace scrap
