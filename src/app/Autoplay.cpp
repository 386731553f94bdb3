#include "app/Autoplay.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "game/car/CarController.h"
#include "game/core/EventManager.h"
#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/StageController.h"
#include "game/ui/MoneyManager.h"
#include "game/ui/RewardManager.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "platform/sdk/LocalPublisherSdk.h"

namespace scrap {

namespace {

int g_stageEnds = 0;

// Plays as a patient player would: waits a moment at each pit stop, presses start, and after
// a loss waits a moment and presses restart. At a stage end it plays the finish window with
// real taps: the first card when a choice is shown, then the continue control.
class AutoplayDriver : public Component {
 public:
  std::ostream* out = nullptr;

  void Start() override {
    EventManager::OnLevelStart += GameAction::Bind(this, &AutoplayDriver::Started);
    EventManager::OnLevelEnd += GameAction::Bind(this, &AutoplayDriver::Won);
    EventManager::OnPlayerDead += GameAction::Bind(this, &AutoplayDriver::Lost);
    waitUntil_ = Time::GameTimeExact() + kPause;
  }
  void OnDestroy() override {
    EventManager::OnLevelStart -= GameAction::Bind(this, &AutoplayDriver::Started);
    EventManager::OnLevelEnd -= GameAction::Bind(this, &AutoplayDriver::Won);
    EventManager::OnPlayerDead -= GameAction::Bind(this, &AutoplayDriver::Lost);
  }
  void Update() override {
    LevelManager* levels = Levels();
    if (!levels) return;
    if (WatchAdvertisement()) return;
    if (RewardManager* window = Window(); window && window->IsShown()) {
      PlayFinishWindow(*window);
      return;
    }
    if (finishPending_) {  // no window came up: report the win as it is
      finishPending_ = false;
      Report("win", 0);
    }
    if (Time::GameTimeExact() < waitUntil_) return;
    if (lost_) {
      lost_ = false;
      levels->RestartLevel();
      waitUntil_ = Time::GameTimeExact() + kPause;
      return;
    }
    if (!running_) {
      levels->StartLevel();  // refused while modules hang loose: they went back, try again
      waitUntil_ = Time::GameTimeExact() + kPause;
    }
  }

 private:
  static constexpr double kPause = 1.0;  // seconds a player takes at each stop

  static RewardManager* Window() { return MainManager::Find(&MainManager::rewardManager); }
  // Taps go through the event system as a finger's would; each waits a moment first.
  void PlayFinishWindow(RewardManager& window) {
    UiTestDriver& finger = UiTestDriver::Get(*gameObject()->GetScene());
    if (!finger.Idle()) return;
    const double now = Time::GameTimeExact();
    if (window.IsChoosing() && !window.itemsTemp.empty()) {
      GameObject* first = window.itemsTemp.front().Get();
      if (first && pickAt_ < 0) pickAt_ = now + kPause;
      if (first && now >= pickAt_) {
        finger.Tap(first);
        pickAt_ = -1;
      }
      return;
    }
    if (window.IsOfferingItem()) {  // the bonus item's offer: the player declines it
      TextLabel* decline = window.noThanksADText.Get();
      if (!decline || !decline->gameObject()->ActiveInHierarchy()) return;
      if (declineAt_ < 0) declineAt_ = now + kPause;
      if (now < declineAt_) return;
      declineAt_ = -1;
      finger.Tap(decline->gameObject());
      return;
    }
    GameObject* control = window.ContinueControl();
    if (!window.IsWaitingForContinue() || !control) return;
    if (continueAt_ < 0) continueAt_ = now + kPause;
    if (now < continueAt_) return;
    continueAt_ = -1;
    if (finishPending_) {
      finishPending_ = false;
      Report("win", window.LastCreditedMoney());
    }
    finger.Tap(control);
    waitUntil_ = now + kPause;
  }
  // An advertisement on screen is watched to its end, then closed with its close control.
  bool WatchAdvertisement() {
    LocalPublisherSdk& sdk = LocalPublisherSdk::Instance();
    GameObject* close = sdk.CloseControl();
    if (!close) return false;
    UiTestDriver& finger = UiTestDriver::Get(*gameObject()->GetScene());
    if (sdk.Remaining() <= 0.0f && finger.Idle()) finger.Tap(close);
    return true;
  }
  static LevelManager* Levels() { return MainManager::Find(&MainManager::levelManager); }
  void Started() {
    if (LevelManager* levels = Levels()) {
      level_ = levels->currentLevel;
      stage_ = levels->currentStage;
      LevelController* current = levels->CurrentLevelController();
      stageController_ = current ? current->Stage(stage_) : nullptr;
    }
    running_ = true;
  }
  // The line waits for the finish window, which says what the stage paid.
  void Won() {
    if (!running_) return;
    running_ = false;
    finishPending_ = true;
    endTime_ = Time::GameTimeExact();
    NoteSpawnPoints();
  }
  void Lost() {
    if (!running_) return;
    running_ = false;
    endTime_ = Time::GameTimeExact();
    NoteSpawnPoints();
    Report("lose", 0);
    lost_ = true;
  }
  // Counted when the stage ends: a level left behind releases its stages before the window closes.
  void NoteSpawnPoints() {
    const StageController* stage = stageController_.Get();
    spawnPoints_ = stage ? static_cast<int>(stage->spawnPoints.size()) : -1;
    spawnPointsFired_ = stage ? stage->FiredSpawnPoints() : 0;
  }
  void Report(const char* result, int reward) {
    waitUntil_ = Time::GameTimeExact() + kPause;
    MoneyManager* money = MainManager::Find(&MainManager::moneyManager);
    nlohmann::json line = {{"event", "stage_end"}, {"level", level_},
                           {"stage", stage_},      {"result", result},
                           {"sim_time", endTime_}, {"money", money ? money->moneyCount : 0},
                           {"reward", reward}};
    if (spawnPoints_ >= 0) {
      line["spawnPoints"] = spawnPoints_;
      line["spawnPointsFired"] = spawnPointsFired_;
    }
    if (out) *out << line.dump() << std::endl;
    ++g_stageEnds;
  }

  double waitUntil_ = 0;
  double endTime_ = 0;
  double pickAt_ = -1;
  double continueAt_ = -1;
  double declineAt_ = -1;
  bool finishPending_ = false;
  int level_ = 0;
  int stage_ = 0;
  Ref<StageController> stageController_;  // the stage being played
  int spawnPoints_ = -1;                  // of the stage that ended; -1 when it had none
  int spawnPointsFired_ = 0;
  bool running_ = false;
  bool lost_ = false;
};

}  // namespace

void InstallAutoplay(Scene& scene, std::ostream& out) {
  scene.CreateObject("Autoplay")->AddComponent<AutoplayDriver>()->out = &out;
}

int AutoplayStageEnds() {
  return g_stageEnds;
}

}  // namespace scrap
