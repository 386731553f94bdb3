// The publisher SDK of development builds: a full-screen advertisement placeholder with a
// countdown and a close control, readiness and length from settings, analytics as JSON lines.
#pragma once

#include <string>
#include <vector>

#include "platform/PublisherSdk.h"
#include "platform/engine/Object.h"

namespace scrap {

class GameObject;
class TextLabel;

/// Settings "sdk.rewardedReady" (int, 1 = ready, default 1) and "sdk.adSeconds" (float,
/// default 3) steer it. Analytics go to the file set with SetAnalyticsFile.
class LocalPublisherSdk : public PublisherSdk {
 public:
  static constexpr const char* kReadyKey = "sdk.rewardedReady";
  static constexpr const char* kLengthKey = "sdk.adSeconds";

  /// The process's local SDK (what PublisherSdk::Get() answers until another is installed).
  static LocalPublisherSdk& Instance();
  void SetAnalyticsFile(std::string path) { analyticsPath_ = std::move(path); }
  const std::string& AnalyticsFile() const { return analyticsPath_; }

  void ShowBanner() override;
  void ShowInterstitial() override;
  bool IsRewardedReady() override;
  void ShowRewarded(std::string_view rewardKind) override;
  int SubscribeRewardReceived(RewardHandler handler) override;
  void UnsubscribeRewardReceived(int id) override;
  int SubscribeInterstitialHidden(std::function<void()> handler) override;
  void UnsubscribeInterstitialHidden(int id) override;
  void ReportOffer(std::string_view rewardKind) override;
  void ReportLevelStart(std::string_view levelId, bool measureFrameRate, std::string_view skin,
                        std::string_view gameType) override;
  void ReportLevelFinished(std::string_view levelId, LevelFinishedResult result,
                           std::string_view reason, std::string_view enemy,
                           std::string_view gameType) override;
  void ReportItemUpgraded(std::string_view contentId, int level,
                          ChangeCondition condition) override;
  void StartSdk() override;
  void StartSdk(std::string_view userId) override;

  /// The placeholder on screen now, or null.
  GameObject* Placeholder() const { return placeholder_.Get(); }
  /// Closes the placeholder as its close control does.
  void Close();
  /// Advances the countdown (called every frame by the placeholder).
  void Tick(float realDelta);

 private:
  void Open(bool rewarded, std::string_view kind);
  void Append(const std::string& jsonLine);

  std::string analyticsPath_;
  std::vector<std::pair<int, RewardHandler>> rewardHandlers_;
  std::vector<std::pair<int, std::function<void()>>> hiddenHandlers_;
  int nextId_ = 1;
  Ref<GameObject> placeholder_;
  Ref<TextLabel> countdown_;
  float remaining_ = 0;
  bool rewarded_ = false;
  bool finished_ = false;
  std::string kind_;
};

}  // namespace scrap
