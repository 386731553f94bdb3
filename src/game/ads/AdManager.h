// Advertisement scheduling and the rewarded offers. Only the calls other subsystems make exist
// so far.
#pragma once

#include "game/core/GameTypes.h"
#include "platform/Engine.h"

namespace scrap {

struct InventoryItemSO;

/// One per scene; registers itself as MainManager's adManager at creation. While no scene has
/// one, callers find none and skip their calls. The calls are virtual so a test can stand in a
/// recording ad manager.
class AdManager : public Component {
 public:
  void Awake() override;
  void OnDestroy() override;

  /// The upgrade offer (garage: asked from the garage); true when it was shown.
  virtual bool TryShowUpgradeOffer(bool garage);
  virtual void TryShowMoneyOffer(int money);
  virtual void TryShowItemOffer(const InventoryItemSO& item);
  virtual void TryShowInterstitial();
  /// The level-end offer widgets stop taking input.
  virtual void DisableADs();
  /// Hides the level-end upgrade and money widgets.
  virtual void HideFinishAD();
  /// The player declined the bonus-item offer.
  virtual void RewardedCancelItem();
  /// A tapped bonus crate offers its reward for an advertisement.
  virtual void ShowRewardedCrate(AdRewardType type, int reward);
};

}  // namespace scrap
