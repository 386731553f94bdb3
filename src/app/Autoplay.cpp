#include "app/Autoplay.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "game/car/CarController.h"
#include "game/core/EventManager.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/ui/MoneyManager.h"
#include "platform/Engine.h"

namespace scrap {

namespace {

int g_stageEnds = 0;

// Plays as a patient player would: waits a moment at each pit stop, presses start, and after
// a loss waits a moment and presses restart.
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
    if (!levels || Time::GameTimeExact() < waitUntil_) return;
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

  static LevelManager* Levels() {
    MainManager* main = MainManager::Instance();
    return main ? main->levelManager.Get() : nullptr;
  }
  void Started() {
    if (LevelManager* levels = Levels()) {
      level_ = levels->currentLevel;
      stage_ = levels->currentStage;
    }
    running_ = true;
  }
  void Won() { Report("win"); }
  void Lost() {
    Report("lose");
    lost_ = true;
  }
  void Report(const char* result) {
    if (!running_) return;
    running_ = false;
    waitUntil_ = Time::GameTimeExact() + kPause;
    MainManager* main = MainManager::Instance();
    MoneyManager* money = main ? main->moneyManager.Get() : nullptr;
    nlohmann::json line = {{"event", "stage_end"},
                           {"level", level_},
                           {"stage", stage_},
                           {"result", result},
                           {"sim_time", Time::GameTimeExact()},
                           {"money", money ? money->moneyCount : 0}};
    if (out) *out << line.dump() << std::endl;
    ++g_stageEnds;
  }

  double waitUntil_ = 0;
  int level_ = 0;
  int stage_ = 0;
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
