#include "game/ui/PressableReward.h"

#include "game/ui/RewardManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(PressableReward);

void PressableReward::OnPointerDown(const PointerEventData&) {
  RewardManager* manager = gameObject()->GetComponentInParent<RewardManager>();
  // A card still fading out after the pick is not a second pick.
  if (!manager || !manager->IsChoosing()) return;
  manager->RewardPicked(transform()->GetSiblingIndex());
}

}  // namespace scrap
