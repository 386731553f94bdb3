/*
 * Stands in for a publisher SDK on the local machine: advertisements are a placeholder with a
 * countdown, and events are JSON lines appended to a file. Open builds the placeholder in the
 * current scene, and its component calls Tick until the time runs out. A rewarded one pays out at
 * that moment, while an interstitial notifies its listeners from Close. One placeholder is open at
 * a time, and remaining_, kind_, rewarded_ and finished_ describe it. PublisherSdk::Get returns
 * this implementation unless another is installed.
 */
#include "platform/sdk/LocalPublisherSdk.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

namespace {
constexpr int kPlaceholderSortingOrder = 1000;  // above every game canvas
// Used when no length is stored in the settings.
constexpr float kDefaultAdSeconds = 3.0f;
const Color kCurtain{0.05f, 0.05f, 0.08f, 0.94f};

// Not owned: whoever installs an SDK keeps it alive until it is replaced. Null means the local
// one.
PublisherSdk* g_installed = nullptr;

// These strings end up in the analytics file, so changing one affects whatever reads it. Results
// other than win and lose are written as manual_restart.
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

// Creates a child rectangle with a centred pivot. Equal anchors make size the real size; anchors
// from 0 to 1 with size 0 fill the parent.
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
}  // namespace

LocalPublisherSdk& LocalPublisherSdk::Instance() {
  // Built on first use and kept until the program ends, so the this captured by the close button
  // stays valid.
  static LocalPublisherSdk sdk;
  return sdk;
}

PublisherSdk& PublisherSdk::Get() {
  return g_installed ? *g_installed : LocalPublisherSdk::Instance();
}
void PublisherSdk::Install(PublisherSdk* sdk) {
  g_installed = sdk;
}

// Remembers the SDK that was installed and puts it back on destruction. Nested scopes must
// therefore end in reverse order, or an outer one's SDK comes back too late.
PublisherSdk::Scoped::Scoped(PublisherSdk* sdk) : previous_(g_installed) {
  g_installed = sdk;
}

PublisherSdk::Scoped::~Scoped() {
  g_installed = previous_;
}

void LocalPublisherSdk::Append(const std::string& line) {
  // An empty path turns the event log off.
  if (analyticsPath_.empty()) return;
  // Opened and closed for every line, so each event has left the stream's buffer when the call
  // returns. A failure costs the line and a warning, not the game.
  std::ofstream out(analyticsPath_, std::ios::app);
  if (!out) {
    Log::Warning("analytics: cannot append to " + analyticsPath_);
    return;
  }
  out << line << '\n';
}

void LocalPublisherSdk::ShowBanner() {
  Append(nlohmann::json{{"event", "banner_shown"}}.dump());
}

void LocalPublisherSdk::ShowInterstitial() {
  Open(false, "interstitial");
}

bool LocalPublisherSdk::IsRewardedReady() {
  // A missing setting counts as ready; a stored value other than 1 makes rewarded advertisements
  // unavailable.
  return Settings::GetInt(kReadyKey, 1) == 1;
}

void LocalPublisherSdk::ShowRewarded(std::string_view rewardKind) {
  if (!IsRewardedReady()) {
    Log::Info("rewarded advertisement not ready");
    return;
  }
  Open(true, rewardKind);
}

void LocalPublisherSdk::Open(bool rewarded, std::string_view kind) {
  Scene* scene = Scene::Current();
  // A request without a scene, or while a placeholder is still open, is dropped without an event.
  if (!scene || placeholder_) return;
  rewarded_ = rewarded;
  finished_ = false;
  kind_ = std::string(kind);
  // Negative lengths become 0. The Tick at the end of Open then finishes at once, and a rewarded
  // advertisement calls its handlers before ShowRewarded returns.
  remaining_ = std::max(0.0f, Settings::GetFloat(kLengthKey, kDefaultAdSeconds));
  Append(
      nlohmann::json{{"event", rewarded ? "rewarded_shown" : "interstitial_shown"}, {"kind", kind_}}
          .dump());

  GameObject* root = scene->CreateObject("AdPlaceholder");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>()->sortingOrder = kPlaceholderSortingOrder;
  root->AddComponent<AdPlaceholder>()->sdk = this;
  GameObject* curtain = MakeRect(*scene, "Curtain", root->transform(), Vector2(0), Vector2(1),
                                 Vector2(0), Vector2(0));
  curtain->AddComponent<Image>()->color = kCurtain;  // takes every touch under it
  GameObject* title = MakeRect(*scene, "Title", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                               {900, 160}, {0, 120});
  auto* titleText = title->AddComponent<TextLabel>();
  titleText->SetText(rewarded ? "Rewarded advertisement" : "Advertisement");
  titleText->fontSize = 64;
  titleText->alignment = TextAlignment::MiddleCenter;
  GameObject* count = MakeRect(*scene, "Countdown", root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                               {600, 160}, {0, -60});
  countdown_ = count->AddComponent<TextLabel>();
  countdown_->fontSize = 96;
  countdown_->alignment = TextAlignment::MiddleCenter;
  GameObject* close =
      MakeRect(*scene, "Close", root->transform(), {1, 1}, {1, 1}, {140, 140}, {-100, -100});
  close->AddComponent<Image>()->color = {0.9f, 0.9f, 0.9f, 1};
  // The button works from the start. Closing a rewarded advertisement early clears placeholder_,
  // so Tick no longer counts and no reward is given.
  close->AddComponent<Button>()->AddListener([this] { Close(); });
  GameObject* cross =
      MakeRect(*scene, "X", close->transform(), Vector2(0), Vector2(1), Vector2(0), Vector2(0));
  auto* crossText = cross->AddComponent<TextLabel>();
  crossText->SetText("X");
  crossText->fontSize = 80;
  crossText->color = {0.1f, 0.1f, 0.1f, 1};
  crossText->alignment = TextAlignment::MiddleCenter;
  // Set before the first Tick, which does nothing without a placeholder. That Tick of zero seconds
  // writes the starting number into the label.
  placeholder_ = root;
  Tick(0.0f);
}

void LocalPublisherSdk::Tick(float realDelta) {
  if (!placeholder_ || finished_) return;
  remaining_ -= realDelta;
  if (TextLabel* label = countdown_.Get()) {
    // Rounded up, so 2.4 seconds left shows 3 and 0 appears only when the time is over.
    label->SetText(std::to_string(static_cast<int>(std::ceil(std::max(0.0f, remaining_)))));
  }
  if (remaining_ > 0.0f) return;
  // Set before the handlers run, so neither they nor later frames can trigger the reward again.
  // The placeholder stays on screen until it is closed.
  finished_ = true;
  if (rewarded_) {
    Append(nlohmann::json{{"event", "rewarded_completed"}, {"kind", kind_}}.dump());
    RewardInfo info{"local", kind_, 1, kind_};
    auto handlers = rewardHandlers_;  // a handler unsubscribes itself while we go
    for (auto& [id, h] : handlers) h(info);
  }
}

void LocalPublisherSdk::Close() {
  GameObject* root = placeholder_.Get();
  if (!root) return;
  root->GetScene()->Destroy(root);
  // Cleared before the handlers are called, so one of them can open the next advertisement
  // straight away.
  placeholder_.Reset();
  if (!rewarded_) {
    // Iterates a copy, because a handler may unsubscribe during the call. One removed midway
    // through is still called this time.
    auto handlers = hiddenHandlers_;
    for (auto& [id, h] : handlers) h();
  }
}

int LocalPublisherSdk::SubscribeRewardReceived(RewardHandler handler) {
  // Both kinds of subscription draw from the same counter, so an id is not reused between the two
  // lists.
  rewardHandlers_.emplace_back(nextId_, std::move(handler));
  return nextId_++;
}
void LocalPublisherSdk::UnsubscribeRewardReceived(int id) {
  // An unknown id removes nothing, so unsubscribing twice is harmless.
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

// Records only whether an id was passed: "withUserId" is false for an empty one and true
// otherwise.
void LocalPublisherSdk::StartSdk(std::string_view userId) {
  // The identifier is the player's: it is not written to the file in the clear.
  Append(nlohmann::json{{"event", "sdk_start"}, {"withUserId", !userId.empty()}}.dump());
}

}  // namespace scrap
