// When the game shows advertisements and what rewarded ones pay: the interstitial cool-down
// and its skip after a pay-out, the upgrade, money, item and crate offers and their pay-outs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/core/GameTypes.h"
#include "platform/Engine.h"

namespace scrap {

struct InventoryItemSO;
class Module;
class RewardedUpgradeAD;
class RewardedMoneyAD;
class RewardedItemAD;

/// One per scene: the first one created is Instance() and MainManager's adManager; a second
/// does not replace it. The calls other subsystems make are virtual so a test can stand in a
/// recording ad manager.
class AdManager : public Component {
 public:
  /// Real seconds between two interstitials (and after start-up, an item or a crate request).
  static constexpr float kInterstitialCooldown = 30.0f;
  /// "CurrentLevelContinuous" above this: an interstitial may show at a restart, and crates drop.
  static constexpr int kRestartAndCrateAfter = 3;
  /// Game seconds from a restart or continue to the crate's drop.
  static constexpr float kCrateDelay = 1.0f;
  /// The crate stands this far from the checkpoint, in world units.
  static const Vector3 kCrateOffset;

  Ref<RewardedUpgradeAD> _levelEndUpgradeAD;
  Ref<RewardedUpgradeAD> _lobbyUpgradeAD;
  Ref<RewardedMoneyAD> _moneyAD;
  Ref<RewardedItemAD> _itemAD;
  /// The money crate dropped into the garage (carries CrateBonus).
  TemplateRef _chestBonus;
  /// Item families the upgrade offer may propose.
  std::vector<std::string> upgradableItemsNames;

  /// A rewarded advertisement paid out: no interstitial through TryShowInterstitial until the
  /// next level start has passed.
  bool _interstitialSkip = false;
  /// The interstitial cool-down has elapsed.
  bool _interstitialOnRestartReady = false;
  /// The pending request came from a garage widget.
  bool isInLobby = false;
  /// Modules to upgrade when the upgrade advertisement pays (empty: none pending).
  std::vector<Ref<Module>> moduleUpgradePending;
  const InventoryItemSO* itemPending = nullptr;
  /// Extra money of the pending money or crate advertisement.
  int moneyRewardPending = 0;
  /// The running cool-down.
  SequenceHandle restartTimerRoutine;

  /// The scene's ad manager, or null.
  static AdManager* Instance() { return Scene::CurrentSingleton<AdManager>(); }

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDestroy() override;

  // Rewarded requests (from the widgets and the crate). Each drops the handlers of earlier
  // requests still waiting: their advertisements closed without paying.
  /// Upgrade request.
  void ShowRewarded(AdRewardType rewardType, const std::vector<Ref<Module>>& modules, bool lobby);
  /// Money request; the finish window shows its continue control at once, whatever comes.
  void ShowRewarded(AdRewardType rewardType, int money);
  /// Item request; restarts the interstitial cool-down.
  void ShowRewarded(AdRewardType rewardType, const InventoryItemSO* itemSO, bool lobby);
  /// A tapped bonus crate offers its reward for an advertisement; restarts the cool-down.
  virtual void ShowRewardedCrate(AdRewardType type, int reward);

  // Reward-received handlers.
  void RewardedSuccessUpgrade();
  void RewardedSuccessItem();
  void RewardedSuccessMoney();
  void RewardedCrateSuccessMoney();
  /// The player declined the bonus-item offer.
  virtual void RewardedCancelItem();

  /// Pay-out of a finish-window upgrade when the player continues.
  void DoUpgrade();

  /// An interstitial, unless a pay-out asked to skip or the cool-down runs.
  virtual void TryShowInterstitial();
  /// OnRestart: an interstitial once the cool-down has elapsed, from level 4 on.
  void TryShowInterstitialOnRestart();
  /// Restarts the cool-down.
  void InterstitialCooldown();
  /// OnLevelStart: interstitials may show again once this level start has passed.
  void ResumeInterstitial();

  /// The upgrade offer (garage: the garage's widget, else the finish window's); true when shown.
  virtual bool TryShowUpgradeOffer(bool isLobbyAD);
  virtual void TryShowMoneyOffer(int count);
  virtual void TryShowItemOffer(const InventoryItemSO& item);
  /// OnRestart and OnContinue: from level 4 on, a crate a second later when an advertisement
  /// is ready.
  void TryDropChestOffer();

  /// OnLevelStart: the garage's upgrade offer goes.
  void HideRewardedLobby();
  /// The level-end offer widgets stop taking input.
  virtual void DisableADs();
  /// Hides the level-end upgrade and money widgets.
  virtual void HideFinishAD();

  /// The garage's modules the upgrade offer proposes (one per family; see UpgradeOfferRules),
  /// for a family, or without one for the family it picks.
  std::vector<Ref<Module>> GetUpgradableModule(std::optional<std::string> chosenItemName);
  static AdRewardType GetModuleRewardType(const Module& module);
  /// The name analytics reports for a reward kind.
  static const char* RewardName(AdRewardType type);

  /// The crate dropped last, while it is in the garage.
  GameObject* Crate() const { return crate_.Get(); }

 private:
  enum Handler { kUpgrade, kMoney, kItem, kCrate, kHandlerCount };
  // Subscribes one reward handler; its call lets go of it first.
  void Await(Handler which, void (AdManager::*handler)());
  void Release(Handler which);
  void ReleaseAll();
  void Request(AdRewardType type);
  Sequence RestartADTimer();
  Sequence DoUpgradeSequence();
  Sequence DropChest();
  Sequence ClearSkipAtEndOfFrame();
  nlohmann::json Dump() const;

  int handlers_[kHandlerCount] = {};
  int hiddenHandler_ = 0;
  int dumpHook_ = 0;
  bool upgradeOnContinue_ = false;
  bool registered_ = false;
  Ref<GameObject> crate_;
  SequenceHandle chestDrop_;
  SequenceHandle skipClear_;
};

}  // namespace scrap
