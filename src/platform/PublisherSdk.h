// The publisher SDK as the game sees it: advertisements (banner, interstitial, rewarded),
// their notifications, offer and level reports, the item-upgraded event and the SDK start.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace scrap {

/// How a level attempt ended, as the SDK reports it.
enum class LevelFinishedResult { win = 0, lose = 1, manual_restart = 2 };
/// Why an item changed level, as the SDK reports it.
enum class ChangeCondition { milestone = 0, buy = 1, ad_watch = 2 };

/// What the SDK has on screen: nothing, only the banner, or a full-screen advertisement.
enum class AdShowing { none = 0, banner = 1, interstitial = 2, rewarded = 3 };

/// What the reward-received notification carries; the game ignores all of it.
struct RewardInfo {
  std::string adUnitId;
  std::string rewardLabel;
  int rewardAmount = 0;
  std::string rewardKind;
};

/// The SDK seam. The build's implementation is installed once; the local one shows a
/// full-screen placeholder and writes analytics to analytics.jsonl in the data folder.
class PublisherSdk {
 public:
  virtual ~PublisherSdk() = default;

  /// The installed implementation (the local one until another is installed).
  static PublisherSdk& Get();
  /// Installs an implementation; null goes back to the local one.
  static void Install(PublisherSdk* sdk);

  /// Installs sdk while the scope lives, then puts back what was installed before (a test's
  /// recording SDK, so no test has to undo it by hand).
  class Scoped {
   public:
    explicit Scoped(PublisherSdk* sdk);
    ~Scoped();
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

   private:
    PublisherSdk* previous_;
  };

  virtual void ShowBanner() = 0;
  virtual void ShowInterstitial() = 0;
  virtual bool IsRewardedReady() = 0;
  /// Shows a rewarded advertisement; success arrives later through the reward notification.
  virtual void ShowRewarded(std::string_view rewardKind) = 0;

  using RewardHandler = std::function<void(const RewardInfo&)>;
  /// Returns an id for the matching Unsubscribe; handlers may unsubscribe themselves.
  virtual int SubscribeRewardReceived(RewardHandler handler) = 0;
  virtual void UnsubscribeRewardReceived(int id) = 0;
  virtual int SubscribeInterstitialHidden(std::function<void()> handler) = 0;
  virtual void UnsubscribeInterstitialHidden(int id) = 0;

  virtual void ReportOffer(std::string_view rewardKind) = 0;
  virtual void ReportLevelStart(std::string_view levelId, bool measureFrameRate,
                                std::string_view skin, std::string_view gameType) = 0;
  virtual void ReportLevelFinished(std::string_view levelId, LevelFinishedResult result,
                                   std::string_view reason, std::string_view enemy,
                                   std::string_view gameType) = 0;
  virtual void ReportItemUpgraded(std::string_view contentId, int level,
                                  ChangeCondition condition) = 0;
  virtual void StartSdk() = 0;
  virtual void StartSdk(std::string_view userId) = 0;

  /// What is on screen now, for the state dump; an SDK that cannot tell answers none.
  virtual AdShowing Showing() const { return AdShowing::none; }
};

}  // namespace scrap
