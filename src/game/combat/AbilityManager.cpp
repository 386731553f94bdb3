#include "game/combat/AbilityManager.h"

#include "game/core/MainManager.h"

namespace scrap {

void AbilityManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->abilityManager = this;
}

void AbilityManager::OnDestroy() {
  MainManager* main = MainManager::Instance();
  if (main && main->abilityManager == this) main->abilityManager = nullptr;
}

void AbilityManager::WeaponDestroyed(CarPart&) {}
void AbilityManager::UtilityDestroyed(CarPart&) {}
void AbilityManager::LinkUtility(UtilitySystem&) {}
void AbilityManager::UnlinkUtility(UtilitySystem&) {}

}  // namespace scrap
