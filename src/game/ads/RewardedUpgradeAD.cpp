/*
 * Offers the next level of a module in exchange for a rewarded advertisement. Show stores the
 * module list and displays the next level of its first entry; a tap passes the whole list to the
 * ad manager and hides the widget. With lobby set, it also listens for module updates while
 * enabled and asks the ad manager again which modules it would offer. Until Show has stored a
 * module, a tap or a re-check only hides the widget.
 */
#include "game/ads/RewardedUpgradeAD.h"

#include <string>

#include "game/ads/AdManager.h"
#include "game/ads/OfferLook.h"
#include "game/ads/UpgradeOfferRules.h"
#include "game/core/EventManager.h"
#include "game/core/MainManager.h"
#include "game/garage/InventoryItemSO.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/Module.h"
#include "game/garage/Slot.h"
#include "platform/PublisherSdk.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(RewardedUpgradeAD);

namespace {
// The definition of a module's next level, or null.
const InventoryItemSO* NextLevelOf(const Module* module) {
  const InventoryManager* inventory = MainManager::Find(&MainManager::inventoryManager);
  if (!module || !inventory) return nullptr;
  const InventoryItemSO* item = inventory->GetItemSO(module->itemID());
  // The item refers to its next level by name, so that name is turned into an id and the id into
  // the definition.
  if (!item || item->nextLevelItem.empty()) return nullptr;
  return inventory->GetItemSO(inventory->itemsSO.IdOfName(item->nextLevelItem));
}
}  // namespace

void RewardedUpgradeAD::Load(ContentReader& r) {
  r.Read("lobby", lobby);
  r.Require("itemIcon", itemIcon);
  r.Require("itemLevelText", itemLevelText);
  r.Require("canvasGroup", canvasGroup);
  r.Read("baseScale", baseScale);
}

void RewardedUpgradeAD::OnEnable() {
  if (lobby && !subscribed_) {
    EventManager::OnModulesUpdate += GameAction::Bind(this, &RewardedUpgradeAD::OnItemsUpdate);
    subscribed_ = true;
  }
}

void RewardedUpgradeAD::OnDisable() {
  Tweens::Kill(transform(), true);
  if (subscribed_) {
    EventManager::OnModulesUpdate -= GameAction::Bind(this, &RewardedUpgradeAD::OnItemsUpdate);
    subscribed_ = false;
  }
}

void RewardedUpgradeAD::Show(const std::vector<Ref<Module>>& modules) {
  // Runs before the checks below, so the look follows the advertisement's readiness even when
  // there is no next level to display.
  OfferLook::Apply(PublisherSdk::Get().IsRewardedReady(), canvasGroup.Get(), transform(),
                   baseScale);
  upgradeModules = modules;
  const InventoryItemSO* next = NextLevelOf(modules.empty() ? nullptr : modules.front().Get());
  if (!next) return;
  if (Image* icon = itemIcon.Get(); icon && !next->sprite.empty()) {
    if (Texture2D* sprite = Sprites::Get(next->sprite)) icon->sprite = sprite;
  }
  if (TextLabel* level = itemLevelText.Get(); level && !next->name.empty()) {
    // The level is the last character of the asset name: "Cannon_2" shows "2".
    level->SetText(std::string(1, next->name.back()));
  }
}

void RewardedUpgradeAD::OnPointerDown(const PointerEventData&) {
  ADClicked();
}

void RewardedUpgradeAD::ADClicked() {
  AdManager* ads = AdManager::Instance();
  Module* first = upgradeModules.empty() ? nullptr : upgradeModules.front().Get();
  if (ads && first)
    ads->ShowRewarded(AdManager::GetModuleRewardType(*first), upgradeModules, lobby);
  // Hides on each tap, also when no advertisement could be requested.
  gameObject()->SetActive(false);
}

void RewardedUpgradeAD::OnItemsUpdate() {
  AdManager* ads = AdManager::Instance();
  Module* offered = upgradeModules.empty() ? nullptr : upgradeModules.front().Get();
  const InventoryItemSO* next = NextLevelOf(offered);
  std::vector<Ref<Module>> candidates;
  if (ads && next) candidates = ads->GetUpgradableModule(UpgradeOfferRules::Family(next->name));
  Log::Info("Upgrade offer re-checked: " + std::to_string(candidates.size()) + " candidates");
  // Only the first candidate counts: an offered module further down the list hides the widget too,
  // and so does one without a next level, as candidates then stays empty.
  if (candidates.empty() || candidates.front().Get() != offered) gameObject()->SetActive(false);
}

void RewardedUpgradeAD::DisableInput() {
  if (CanvasGroup* group = canvasGroup.Get()) group->blocksRaycasts = false;
}

}  // namespace scrap
