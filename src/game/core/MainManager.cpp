#include "game/core/MainManager.h"

#include "game/core/SaveManager.h"
#include "game/garage/SlotManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(MainManager);

Ref<MainManager> MainManager::instance_;

namespace {
constexpr int kTargetFrameRate = 60;
}

void MainManager::Load(ContentReader& r) {
  r.Read("slotManager", slotManager);
  r.Read("ModulesInserted", ModulesInserted);
  r.Read("SideModulesInserted", SideModulesInserted);
  r.Read("InventoryItems", InventoryItems);
  r.Read("CabinSlot", CabinSlot);
}

void MainManager::Awake() {
  if (instance_) {
    gameObject()->GetScene()->Destroy(gameObject());
  } else {
    instance_ = this;
  }
  Time::SetTargetFrameRate(kTargetFrameRate);
}

void MainManager::Start() {
  SaveManager::LoadData();
}

void MainManager::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

}  // namespace scrap
