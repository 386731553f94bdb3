/*
 * Makes the ad manager reachable through MainManager from Awake until it is destroyed; the offer
 * calls here do nothing, and TryShowUpgradeOffer reports that no offer was shown.
 */
#include "game/ads/AdManager.h"

#include "game/core/MainManager.h"

namespace scrap {

void AdManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->adManager = this;
}

void AdManager::OnDestroy() {
  MainManager* main = MainManager::Instance();
  // Clears the pointer only if it still refers to this object, so a manager that registered later
  // stays.
  if (main && main->adManager == this) main->adManager = nullptr;
}

bool AdManager::TryShowUpgradeOffer(bool) {
  return false;
}
void AdManager::TryShowMoneyOffer(int) {}
void AdManager::TryShowItemOffer(const InventoryItemSO&) {}
void AdManager::TryShowInterstitial() {}
void AdManager::DisableADs() {}
void AdManager::HideFinishAD() {}
void AdManager::RewardedCancelItem() {}
void AdManager::ShowRewardedCrate(AdRewardType, int) {}

}  // namespace scrap
