#include "app/Autoplay.h"

#include "app/AutoplayGarage.h"
#include "app/AutoplayRoad.h"
#include "app/AutoplayWitness.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

#include "game/car/CarController.h"
#include "game/core/EventManager.h"
#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/StageController.h"
#include "game/enemies/Destructibles.h"
#include "game/enemies/Zombie.h"
#include "game/garage/InventoryItem.h"
#include "game/garage/InventoryManager.h"
#include "game/tutorial/TutorialManager.h"
#include "game/ui/MoneyManager.h"
#include "game/ui/RewardManager.h"
#include "game/ui/UIManager.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "platform/Window.h"
#include "platform/engine/HeapTuning.h"
#include "platform/sdk/LocalPublisherSdk.h"

namespace scrap {

namespace {

int g_stageEnds = 0;

// Plays as a patient player would, with real touches only: in the garage it copies the
// tutorial's hand, installs what the inventory holds, buys the upgrade it can afford and taps
// start (AutoplayGarage decides); after a loss it waits a moment and taps restart. At a stage
// end it plays the finish window with real taps: the first card when a choice is shown, then
// the continue control.
class AutoplayDriver : public Component {
 public:
  std::ostream* out = nullptr;
  const GameWindow* window = nullptr;  // a drawn run's renderer, for what it holds

  void BuyUpgrades(bool buy) { garage_.buyUpgrades = buy; }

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
    if (running_) witness_.Watch(MainManager::Find(&MainManager::carController), Time::GameTimeExact());
    if (Time::GameTimeExact() < waitUntil_) return;
    UiTestDriver& finger = UiTestDriver::Get(*gameObject()->GetScene());
    if (!finger.Idle()) return;
    if (gesture_.kind != GarageGesture::Kind::None) {
      Judge();
      return;
    }
    if (running_) {
      PlayRoad(finger);
      return;
    }
    if (lost_) {
      if (TapRestart(finger)) lost_ = false;
      waitUntil_ = Time::GameTimeExact() + kPause;
      return;
    }
    if (!running_) PlayGarage(finger);
  }

 private:
  static constexpr double kPause = 1.0;  // seconds a player takes at each stop

  static constexpr double kSettle = 0.5;    // seconds to let a gesture's result show
  static constexpr double kPressGap = 0.6;  // seconds between a player's button presses

  static RewardManager* Window() { return MainManager::Find(&MainManager::rewardManager); }
  static UIManager* Ui() { return MainManager::Find(&MainManager::uiManager); }

  // What the screen shows about the garage: pieces held and the money.
  struct Seen {
    int held = 0;
    int money = 0;
    TutorType step = TutorType::All;
  };
  static Seen Look() {
    Seen seen;
    if (const InventoryManager* inventory = MainManager::Find(&MainManager::inventoryManager)) {
      for (const auto& entry : inventory->inventoryItems) {
        if (entry) seen.held += entry->count();
      }
    }
    if (const MoneyManager* money = MainManager::Find(&MainManager::moneyManager))
      seen.money = money->moneyCount;
    if (const TutorialManager* tutorial = MainManager::Find(&MainManager::tutorialManager))
      seen.step = tutorial->ActiveStep();
    return seen;
  }

  void PlayGarage(UiTestDriver& finger) {
    if (newVisit_) {
      garage_.NewVisit();
      newVisit_ = false;
    }
    GarageGesture g = garage_.Next();
    if (g.kind == GarageGesture::Kind::None) return;
    const bool queued = g.kind == GarageGesture::Kind::Start ? finger.TapAt(g.from)
                                                             : finger.DragBetween(g.from, g.to, 12);
    if (!queued) {
      garage_.Done(g, false);
      return;
    }
    before_ = Look();
    gesture_ = g;
    waitUntil_ = Time::GameTimeExact() + kSettle;
  }
  // The gesture has played out: note what it did, so the report can tell and failures are not
  // retried.
  void Judge() {
    const Seen after = Look();
    bool changed = false;
    switch (gesture_.kind) {
      case GarageGesture::Kind::Install:
        changed = after.held < before_.held;
        if (changed) installed_.push_back(gesture_.item);
        break;
      case GarageGesture::Kind::Upgrade:
        changed = after.money < before_.money;
        if (changed) upgraded_.push_back(gesture_.item);
        break;
      case GarageGesture::Kind::FollowHand:
        changed = after.step != before_.step;
        if (after.held < before_.held) installed_.push_back(gesture_.item);
        if (after.money < before_.money) upgraded_.push_back(gesture_.item);
        break;
      default:
        changed = true;
        break;
    }
    garage_.Done(gesture_, changed);
    gesture_ = GarageGesture();
    waitUntil_ = Time::GameTimeExact() + (changed ? kSettle : kPause);
  }
  // On the road: tap what the tutorial's hand holds over, else use the ability buttons as the
  // screen calls for (AutoplayRoad decides).
  void PlayRoad(UiTestDriver& finger) {
    const double now = Time::GameTimeExact();
    if (const TutorialManager* tutorial = MainManager::Find(&MainManager::tutorialManager)) {
      Vector3 from, to;
      if (tutorial->HandPath(from, to) && from == to) {
        if (now < nextPressAt_) return;
        nextPressAt_ = now + kPressGap;
        if (finger.TapAt(Vector2(from.x, from.y))) ++abilities_;
        return;
      }
    }
    abilities_ += road_.Play(finger, now);
  }
  bool TapRestart(UiTestDriver& finger) {
    UIManager* ui = Ui();
    Transform* big = ui ? ui->restartBig.Get() : nullptr;
    if (!big || !big->gameObject()->ActiveInHierarchy()) return false;
    return finger.Tap(big->gameObject());
  }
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
    witness_.Begin(MainManager::Find(&MainManager::carController), stageController_.Get(),
                   Time::GameTimeExact());
  }
  // The line waits for the finish window, which says what the stage paid.
  void Won() {
    if (!running_) return;
    running_ = false;
    road_.End(UiTestDriver::Get(*gameObject()->GetScene()));
    finishPending_ = true;
    endTime_ = Time::GameTimeExact();
    NoteSpawnPoints();
  }
  void Lost() {
    if (!running_) return;
    witness_.Watch(MainManager::Find(&MainManager::carController), Time::GameTimeExact());
    running_ = false;
    road_.End(UiTestDriver::Get(*gameObject()->GetScene()));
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
    line["installed"] = installed_;
    line["upgraded"] = upgraded_;
    line["abilities"] = abilities_;
    // What the road cost the car, won or lost: hit points off its parts and parts broken.
    line["damageTaken"] = std::round(witness_.DamageTaken() * 10.0f) / 10.0f;
    line["partsBroken"] = witness_.PartsBroken();
    if (std::string(result) == "lose") line["loss"] = witness_.Report();
    installed_.clear();
    upgraded_.clear();
    abilities_ = 0;
    newVisit_ = true;
    if (spawnPoints_ >= 0) {
      line["spawnPoints"] = spawnPoints_;
      line["spawnPointsFired"] = spawnPointsFired_;
    }
    // What broken walls paid on the road so far, besides the finish windows' rewards.
    const Scene* scene = Scene::Current();
    const Destructibles* hazards = scene ? scene->FindState<Destructibles>() : nullptr;
    line["wallMoney"] = hazards ? hazards->wallMoney : 0;
    // And what the zombies paid at their deaths.
    line["zombieMoney"] = scene ? Zombie::MoneyPaid(*scene) : 0;
    // What the renderer holds in the driver, so a long drawn session shows whether it stays flat.
    if (window) {
      const RenderStats s = window->LastFrameStats();
      line["gpu"] = {{"meshes", s.gpuMeshes},
                     {"textures", s.gpuTextures},
                     {"meshBytes", s.gpuMeshBytes},
                     {"textureBytes", s.gpuTextureBytes}};
    }
    // And what the allocator holds: live blocks, free space it keeps, blocks mapped apart.
    const HeapFigures heap = ReadHeapFigures();
    line["heap"] = {{"inUse", heap.inUse}, {"free", heap.free}, {"mapped", heap.mapped}};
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
  AutoplayGarage garage_;
  AutoplayWitness witness_;  // what the car met in the attempt being played
  GarageGesture gesture_;  // playing or waiting to be judged
  Seen before_;
  bool newVisit_ = true;
  std::vector<std::string> installed_, upgraded_;  // since the last stage end
  int abilities_ = 0;                              // ability presses since the last stage end
  double nextPressAt_ = 0;
  AutoplayRoad road_;  // the thumbs on the ability buttons
};

}  // namespace

void InstallAutoplay(Scene& scene, std::ostream& out, bool buyUpgrades, const GameWindow* window) {
  AutoplayDriver* driver = scene.CreateObject("Autoplay")->AddComponent<AutoplayDriver>();
  driver->out = &out;
  driver->window = window;
  driver->BuyUpgrades(buyUpgrades);
}

int AutoplayStageEnds() {
  return g_stageEnds;
}

}  // namespace scrap
