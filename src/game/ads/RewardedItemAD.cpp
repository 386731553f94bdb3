#include "game/ads/RewardedItemAD.h"

#include "game/ads/AdManager.h"
#include "game/ads/OfferLook.h"
#include "game/garage/InventoryItemSO.h"
#include "platform/PublisherSdk.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(RewardedItemAD);

void RewardedItemAD::Load(ContentReader& r) {
  r.Read("lobby", lobby);
  r.Read("itemName", itemName);
  r.Read("icon", icon);
  r.Read("canvasGroup", canvasGroup);
  r.Read("baseScale", baseScale);
}

void RewardedItemAD::OnDisable() {
  Tweens::Kill(transform(), true);
}

void RewardedItemAD::Show(const InventoryItemSO& itemSO) {
  item = &itemSO;
  OfferLook::Apply(PublisherSdk::Get().IsRewardedReady(), canvasGroup.Get(), transform(),
                   baseScale);
  if (TextLabel* label = itemName.Get()) label->SetText(itemSO.itemName);
  if (Image* image = icon.Get(); image && !itemSO.sprite.empty()) {
    if (Texture2D* sprite = Sprites::Get(itemSO.sprite)) image->sprite = sprite;
  }
}

void RewardedItemAD::OnPointerDown(const PointerEventData&) {
  ADClicked();
}

void RewardedItemAD::ADClicked() {
  if (!item) return;
  if (AdManager* ads = AdManager::Instance()) ads->ShowRewarded(AdRewardType::item, item, lobby);
  // A locked entry stays where it is: the pay-out replaces it, and an advertisement closed early
  // must not take the item out of sight.
  if (!lobby) gameObject()->SetActive(false);
}

}  // namespace scrap
