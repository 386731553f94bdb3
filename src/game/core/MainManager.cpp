#include "game/core/MainManager.h"

#include "game/core/SaveManager.h"
#include "game/garage/SlotManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(MainManager);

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
  Scene* scene = gameObject()->GetScene();
  if (scene->SingletonOf<MainManager>()) {
    scene->Destroy(gameObject());
  } else {
    scene->SetSingleton(this);
  }
  Time::SetTargetFrameRate(kTargetFrameRate);
}

void MainManager::Start() {
  SaveManager::LoadData();
}

void MainManager::OnDestroy() {
  Scene* scene = gameObject()->GetScene();
  if (scene->SingletonOf<MainManager>() == this) scene->SetSingleton<MainManager>(nullptr);
}

}  // namespace scrap
