// The publisher SDK of development builds: a full-screen advertisement placeholder with a
// real-time countdown and a close control, a banner strip, and analytics as JSON lines.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/PublisherSdk.h"
#include "platform/engine/Object.h"

namespace scrap {

class GameObject;
class TextLabel;

/// Nothing leaves the machine: advertisements are placeholders drawn in the current scene, and
/// every report is one line of analytics.jsonl (the file set with SetAnalyticsFile).
class LocalPublisherSdk : public PublisherSdk {
 public:
  /// How the placeholder's advertisements behave (the runner's --ads flag).
  enum class Availability {
    ready,    // rewarded advertisements are ready, every advertisement shows
    unready,  // none is ready: rewarded ones report not ready and nothing shows
    fail,     // rewarded ones report ready, but every show fails at once (nothing shows)
  };
  /// Length of a placeholder advertisement in real seconds (float setting, default 3).
  static constexpr const char* kLengthKey = "sdk.adSeconds";
  /// Above every game canvas.
  static constexpr int kPlaceholderSortingOrder = 1000;
  static constexpr int kBannerSortingOrder = 900;

  /// The process's local SDK (what PublisherSdk::Get() answers until another is installed).
  static LocalPublisherSdk& Instance();
  /// "ready", "unready" or "fail"; false for any other text.
  static bool ParseAvailability(std::string_view text, Availability& out);

  void SetAnalyticsFile(std::string path) { analyticsPath_ = std::move(path); }
  const std::string& AnalyticsFile() const { return analyticsPath_; }
  void SetAvailability(Availability availability) { availability_ = availability; }
  Availability GetAvailability() const { return availability_; }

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
  AdShowing Showing() const override;

  /// The full-screen placeholder on screen now, or null.
  GameObject* Placeholder() const { return placeholder_.Get(); }
  /// The placeholder's close control, or null.
  GameObject* CloseControl() const;
  /// Seconds left on the countdown of the placeholder (0 when none shows or it ran out).
  float Remaining() const;
  /// Closes the placeholder as its close control does: a rewarded one closed before its end
  /// pays nothing.
  void Close();
  /// Runs the countdown of the placeholder out now: a rewarded one pays.
  void Finish();
  /// Advances the countdown (called every frame by the placeholder, in real time).
  void Tick(float realDelta);

 private:
  void Open(bool rewarded, std::string_view kind);
  void Append(const std::string& jsonLine);
  void Event(const char* name, std::string_view kind);
  void Ended();

  std::string analyticsPath_;
  Availability availability_ = Availability::ready;
  std::vector<std::pair<int, RewardHandler>> rewardHandlers_;
  std::vector<std::pair<int, std::function<void()>>> hiddenHandlers_;
  int nextId_ = 1;
  Ref<GameObject> placeholder_;
  Ref<GameObject> banner_;
  Ref<GameObject> close_;
  Ref<TextLabel> countdown_;
  Ref<TextLabel> status_;
  float remaining_ = 0;
  float pausedTimeScale_ = 1;  // the game's time scale, given back when the placeholder closes
  bool rewarded_ = false;
  bool finished_ = false;
  std::string kind_;
};

}  // namespace scrap
