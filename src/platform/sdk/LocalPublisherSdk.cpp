/*
 * Draws placeholder advertisements in the current scene and appends analytics to a file as JSON
 * lines. ShowInterstitial and ShowRewarded check availability and hand over to Open, which stops
 * game time, builds the full-screen placeholder and starts a countdown. A component on that
 * placeholder feeds unscaled time to Tick until Ended marks the end and pays a rewarded one. Close
 * removes the objects, restores sound and time, and tells interstitial subscribers. placeholder_
 * doubles as the flag that a full-screen advertisement is up, and finished_ tells whether its
 * countdown ran out.
 */
#include "platform/sdk/LocalPublisherSdk.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

namespace {
constexpr float kDefaultAdSeconds = 3.0f;
const Color kCurtain{0.03f, 0.03f, 0.05f, 0.96f};
const Color kPanel{0.11f, 0.13f, 0.19f, 1.0f};
const Color kAccent{1.0f, 0.84f, 0.29f, 1.0f};
const Color kMuted{0.72f, 0.76f, 0.84f, 1.0f};
const Color kBannerColor{0.16f, 0.18f, 0.24f, 0.92f};

// Not owned: whoever installs an SDK keeps it alive until it is replaced. Null makes Get fall back
// to the local one.
PublisherSdk* g_installed = nullptr;

const char* ResultName(LevelFinishedResult r) {
  switch (r) {
    case LevelFinishedResult::win:
      return "win";
    case LevelFinishedResult::lose:
      return "lose";
    default:
      return "manual_restart";
  }
}
const char* ConditionName(ChangeCondition c) {
  switch (c) {
    case ChangeCondition::milestone:
      return "milestone";
    case ChangeCondition::buy:
      return "buy";
    default:
      return "ad_watch";
  }
}

// Drives the placeholder's countdown in real time, so a paused or slowed game still ends it.
class AdPlaceholder : public Component {
 public:
  LocalPublisherSdk* sdk = nullptr;
  void Update() override {
    if (sdk) sdk->Tick(Time::UnscaledDeltaTime());
  }
};

// The pivot is centred, so position places the rectangle's middle. With equal anchors size is the
// rectangle's own size; with spread anchors it is added to the span between them.
GameObject* MakeRect(Scene& scene, const std::string& name, Transform* parent, Vector2 anchorMin,
                     Vector2 anchorMax, Vector2 size, Vector2 position) {
  GameObject* go = scene.CreateObject(name, parent);
  auto* rt = go->AddComponent<RectTransform>();
  rt->SetAnchors(anchorMin, anchorMax);
  rt->SetPivot(Vector2(0.5f));
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(position);
  return go;
}

TextLabel* MakeLabel(Scene& scene, const std::string& name, Transform* parent, Vector2 size,
                     Vector2 position, const std::string& text, float fontSize, const Color& color,
                     bool bold) {
  GameObject* go = MakeRect(scene, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, size, position);
  auto* label = go->AddComponent<TextLabel>();
  label->SetText(text);
  label->fontSize = fontSize;
  label->color = color;
  label->fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
  label->alignment = TextAlignment::MiddleCenter;
  label->raycastTarget = false;
  return label;
}
}  // namespace

LocalPublisherSdk& LocalPublisherSdk::Instance() {
  static LocalPublisherSdk sdk;
  return sdk;
}

PublisherSdk& PublisherSdk::Get() {
  return g_installed ? *g_installed : LocalPublisherSdk::Instance();
}
void PublisherSdk::Install(PublisherSdk* sdk) {
  g_installed = sdk;
}

// Remembers the SDK in force and puts it back on destruction. Nested scopes must end in reverse
// order: with A installed, scope B and then scope C inside it give back B first and then A.
PublisherSdk::Scoped::Scoped(PublisherSdk* sdk) : previous_(g_installed) {
  g_installed = sdk;
}

PublisherSdk::Scoped::~Scoped() {
  g_installed = previous_;
}

// Opens the file for this one line and closes it on return, so a line does not wait in a buffer
// while the game goes on. An empty path switches analytics off; a failed open costs this line, and
// the next call tries again.
void LocalPublisherSdk::Append(const std::string& line) {
  if (analyticsPath_.empty()) return;
  std::ofstream out(analyticsPath_, std::ios::app);
  if (!out) {
    Log::Warning("analytics: cannot append to " + analyticsPath_);
    return;
  }
  out << line << '\n';
}

// The match is exact and case-sensitive, so "Ready" gives false. On false, out keeps its old
// value.
bool LocalPublisherSdk::ParseAvailability(std::string_view text, Availability& out) {
  if (text == "ready") {
    out = Availability::ready;
  } else if (text == "unready") {
    out = Availability::unready;
  } else if (text == "fail") {
    out = Availability::fail;
  } else {
    return false;
  }
  return true;
}

void LocalPublisherSdk::Event(const char* name, std::string_view kind) {
  nlohmann::json line{{"event", name}};
  if (!kind.empty()) line["kind"] = std::string(kind);
  Append(line.dump());
}

void LocalPublisherSdk::ShowBanner() {
  Event("banner_shown", "");
  Scene* scene = Scene::Current();
  if (!scene || banner_) return;
  // A thin strip along the top edge, over the sky, that never takes a touch, so the game under
  // it still gets every one.
  GameObject* root = scene->CreateObject("AdBanner");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>()->sortingOrder = kBannerSortingOrder;
  // The anchors span the top edge, so the size adds nothing to the width and makes the strip 36
  // high. Its centre sits 18 below the edge, half of 36, so its top meets the edge.
  GameObject* strip =
      MakeRect(*scene, "Strip", root->transform(), {0, 1}, {1, 1}, {0, 36}, {0, -18});
  auto* image = strip->AddComponent<Image>();
  image->color = kBannerColor;
  image->raycastTarget = false;
  MakeLabel(*scene, "Label", strip->transform(), {1000, 36}, {0, 0}, "Banner advertisement", 24,
            kMuted, false);
  banner_ = root;
}

// Hidden handlers run from Close alone, so they hear nothing when no placeholder opens.
void LocalPublisherSdk::ShowInterstitial() {
  if (availability_ == Availability::unready) {
    Log::Info("interstitial advertisement not ready");
    Event("interstitial_not_ready", "");
    return;
  }
  Open(false, "interstitial");
}

bool LocalPublisherSdk::IsRewardedReady() {
  return availability_ != Availability::unready;
}

void LocalPublisherSdk::ShowRewarded(std::string_view rewardKind) {
  if (availability_ == Availability::unready) {
    Log::Info("rewarded advertisement not ready");
    Event("rewarded_not_ready", rewardKind);
    return;
  }
  Open(true, rewardKind);
}

void LocalPublisherSdk::Open(bool rewarded, std::string_view kind) {
  Scene* scene = Scene::Current();
  // A request made while a placeholder is up is dropped. Going on would overwrite the kind and
  // countdown of the running one, and would save the stopped time scale of 0 as the one to give
  // back.
  if (!scene || placeholder_) return;
  if (availability_ == Availability::fail) {
    // Reported ready, but the show itself fails: nothing on screen, no reward.
    Log::Info(std::string(rewarded ? "rewarded" : "interstitial") +
              " advertisement failed to show");
    Event(rewarded ? "rewarded_failed" : "interstitial_failed", kind);
    return;
  }
  rewarded_ = rewarded;
  finished_ = false;
  // Copied, because the caller's view may be gone by the time Ended and Close use it.
  kind_ = std::string(kind);
  // A negative setting counts as 0. With a length of 0 the Tick at the end of Open finishes the
  // advertisement at once, so a reward is paid before ShowRewarded returns.
  remaining_ = std::max(0.0f, Settings::GetFloat(kLengthKey, kDefaultAdSeconds));
  Event(rewarded ? "rewarded_shown" : "interstitial_shown", kind_);

  // The game stands still under a full-screen advertisement, as it does on a phone.
  pausedTimeScale_ = Time::TimeScale();
  Time::SetTimeScale(0.0f);

  GameObject* root = scene->CreateObject("AdPlaceholder");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>()->sortingOrder = kPlaceholderSortingOrder;
  root->AddComponent<AdPlaceholder>()->sdk = this;
  GameObject* curtain = MakeRect(*scene, "Curtain", root->transform(), Vector2(0), Vector2(1),
                                 Vector2(0), Vector2(0));
  curtain->AddComponent<Image>()->color = kCurtain;  // takes every touch under it
  GameObject* panel =
      MakeRect(*scene, "Panel", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 1000}, {0, 0});
  auto* panelImage = panel->AddComponent<Image>();
  panelImage->sprite = Sprites::Get("builtin:rounded");
  panelImage->type = ImageType::Sliced;
  panelImage->sliceBorder = Vector4(28.0f);
  panelImage->color = kPanel;
  panelImage->raycastTarget = false;
  Transform* p = panel->transform();
  MakeLabel(*scene, "Title", p, {820, 120}, {0, 340},
            rewarded ? "REWARDED ADVERTISEMENT" : "ADVERTISEMENT", 48, kAccent, true);
  MakeLabel(*scene, "Kind", p, {820, 80}, {0, 240},
            rewarded ? "reward: " + kind_ : std::string("between levels"), 40, kMuted, false);
  countdown_ =
      MakeLabel(*scene, "Countdown", p, {600, 240}, {0, 20}, "", 200, Color::White(), true);
  status_ = MakeLabel(*scene, "Status", p, {820, 160}, {0, -260}, "", 40, kMuted, false);
  status_->autoWrap = true;
  GameObject* close = MakeRect(*scene, "Close", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                               {130, 130}, {390, 440});
  auto* closeImage = close->AddComponent<Image>();
  closeImage->sprite = Sprites::Get("builtin:circle");
  closeImage->color = {0.92f, 0.92f, 0.94f, 1};
  close->AddComponent<Button>()->AddListener([this] { Close(); });
  MakeLabel(*scene, "X", close->transform(), {130, 130}, {0, 0}, "X", 72, {0.1f, 0.1f, 0.12f, 1},
            true);
  placeholder_ = root;
  Audio::Duck(true);  // the game's sound steps back under the advertisement
  close_ = close;
  // Fills in the texts without waiting for the component's first Update. It comes last because
  // Tick returns unless placeholder_ is set, and it writes through countdown_ and status_.
  Tick(0.0f);
}

GameObject* LocalPublisherSdk::CloseControl() const {
  return placeholder_ ? close_.Get() : nullptr;
}

float LocalPublisherSdk::Remaining() const {
  return placeholder_ && !finished_ ? std::max(0.0f, remaining_) : 0.0f;
}

void LocalPublisherSdk::Tick(float realDelta) {
  // Once finished_ is set the countdown is over, so frames between the end and Close cannot pay
  // the reward again.
  if (!placeholder_ || finished_) return;
  remaining_ -= realDelta;
  // Rounded up, so 2.3 seconds left reads 3 and 0 appears when the time is really up. The clamp
  // keeps a long last frame from showing a negative number.
  const int seconds = static_cast<int>(std::ceil(std::max(0.0f, remaining_)));
  if (TextLabel* label = countdown_.Get()) label->SetText(std::to_string(seconds));
  if (TextLabel* label = status_.Get()) {
    label->SetText(rewarded_ ? "Watch to the end for the reward; closing now gives nothing"
                             : "The game goes on when this closes");
  }
  if (remaining_ > 0.0f) return;
  Ended();
}

void LocalPublisherSdk::Finish() {
  if (!placeholder_ || finished_) return;
  remaining_ = 0.0f;
  Tick(0.0f);
}

void LocalPublisherSdk::Ended() {
  // Set before the handlers run: one that calls Finish or Tick is turned back by their guards
  // instead of causing a second payment.
  finished_ = true;
  if (TextLabel* label = countdown_.Get()) label->SetText("0");
  if (TextLabel* label = status_.Get()) {
    label->SetText(rewarded_ ? "Reward earned. Close to go on" : "Close to go on");
  }
  if (!rewarded_) return;
  Event("rewarded_completed", kind_);
  RewardInfo info{"local", kind_, 1, kind_};
  auto handlers = rewardHandlers_;  // a handler unsubscribes itself while we go
  // The loop walks the copy, so a handler removed by an earlier one in this round is still called,
  // and one added now waits for the next reward.
  for (auto& [id, h] : handlers) h(info);
}

void LocalPublisherSdk::Close() {
  GameObject* root = placeholder_.Get();
  if (!root) return;
  root->GetScene()->Destroy(root);
  // Dropped before the handlers run, so that one of them may open the next advertisement: Open
  // refuses while placeholder_ is set.
  placeholder_.Reset();
  close_.Reset();
  Audio::Duck(false);
  // Give the game its time back, unless something else changed it meanwhile.
  if (Time::TimeScale() == 0.0f) Time::SetTimeScale(pausedTimeScale_);
  // rewarded_ and finished_ still describe the advertisement just closed. A rewarded one stops
  // here, without calling the hidden handlers.
  if (rewarded_) {
    Event(finished_ ? "rewarded_closed" : "rewarded_closed_early", kind_);
    return;
  }
  // Written before the handlers, since one that opens another advertisement replaces kind_.
  Event("interstitial_hidden", kind_);
  auto handlers = hiddenHandlers_;
  for (auto& [id, h] : handlers) h();
}

AdShowing LocalPublisherSdk::Showing() const {
  if (placeholder_) return rewarded_ ? AdShowing::rewarded : AdShowing::interstitial;
  return banner_ ? AdShowing::banner : AdShowing::none;
}

// Both lists draw from one counter that starts at 1, so a reward handler may get 1 and the next
// hidden handler 2. An id given to the wrong list's unsubscribe therefore removes nothing.
int LocalPublisherSdk::SubscribeRewardReceived(RewardHandler handler) {
  rewardHandlers_.emplace_back(nextId_, std::move(handler));
  return nextId_++;
}
void LocalPublisherSdk::UnsubscribeRewardReceived(int id) {
  std::erase_if(rewardHandlers_, [id](auto& p) { return p.first == id; });
}
int LocalPublisherSdk::SubscribeInterstitialHidden(std::function<void()> handler) {
  hiddenHandlers_.emplace_back(nextId_, std::move(handler));
  return nextId_++;
}
void LocalPublisherSdk::UnsubscribeInterstitialHidden(int id) {
  std::erase_if(hiddenHandlers_, [id](auto& p) { return p.first == id; });
}

void LocalPublisherSdk::ReportOffer(std::string_view kind) {
  Append(nlohmann::json{{"event", "offer"}, {"kind", std::string(kind)}}.dump());
}

void LocalPublisherSdk::ReportLevelStart(std::string_view levelId, bool measureFrameRate,
                                         std::string_view skin, std::string_view gameType) {
  Append(nlohmann::json{{"event", "level_start"},
                        {"level", std::string(levelId)},
                        {"fps", measureFrameRate},
                        {"skin", std::string(skin)},
                        {"gameType", std::string(gameType)}}
             .dump());
}

// An empty reason or enemy is written as an empty string, so these lines have the same fields
// whatever the outcome.
void LocalPublisherSdk::ReportLevelFinished(std::string_view levelId, LevelFinishedResult result,
                                            std::string_view reason, std::string_view enemy,
                                            std::string_view gameType) {
  Append(nlohmann::json{{"event", "level_finished"},
                        {"level", std::string(levelId)},
                        {"result", ResultName(result)},
                        {"reason", std::string(reason)},
                        {"enemy", std::string(enemy)},
                        {"gameType", std::string(gameType)}}
             .dump());
}

void LocalPublisherSdk::ReportItemUpgraded(std::string_view contentId, int level,
                                           ChangeCondition condition) {
  Append(nlohmann::json{{"event", "item_upgraded"},
                        {"contentId", std::string(contentId)},
                        {"level", level},
                        {"condition", ConditionName(condition)}}
             .dump());
}

void LocalPublisherSdk::StartSdk() {
  Append(nlohmann::json{{"event", "sdk_start"}}.dump());
}

void LocalPublisherSdk::StartSdk(std::string_view userId) {
  // The identifier is the player's: it is not written to the file in the clear.
  Append(nlohmann::json{{"event", "sdk_start"}, {"withUserId", !userId.empty()}}.dump());
}

}  // namespace scrap
