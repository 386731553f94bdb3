// A small game scene for the screens: the registry, three hand-made levels of three 100-unit
// stages along z, a car, the garage and play canvases, and the progress bar.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/ads/AdManager.h"
#include "game/core/EventManager.h"
#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/PitStop.h"
#include "game/core/StageController.h"
#include "game/core/StoredPrefs.h"
#include "game/tutorial/TutorialManager.h"
#include "game/ui/ButtonCustom.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/UIManager.h"
#include "platform/Engine.h"
#include "platform/Spline.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace scrap::test {

// Builds a small scene in code and gives screen tests handles to its parts. A test calls Build
// once with a saved place, moves time on with Seconds or SettleGarage, then reads the widgets, the
// recorded calls and Dump. Build writes the settings first, creates the staged objects, wires
// their fields and only then activates the root. The two recorders write back into the fixture's
// own lists and counters, and answer the screens from its tutorial flags.
class ScreenFixture : public ::testing::Test {
 protected:
  // The default place is the first stage of the middle level, so there is a level on either side
  // of it.
  struct Start {
    int level = 2;
    int stage = 1;
    bool upgradesUnlocked = false;
    int levelContinuous = 0;
    bool tutorialCompleted = false;
  };

  // Stand in for the tutorial and the ads: record what the screens ask of them.
  class RecordingTutorial : public TutorialManager {
   public:
    ScreenFixture* fixture = nullptr;
    // Steps are appended in call order and repeats are kept, so a test can check both the sequence
    // and the number of requests.
    void StartTutorial(TutorType step) override { fixture->tutorialSteps.push_back(step); }
    void StopTutorial(TutorType step) override { fixture->stoppedSteps.push_back(step); }
    bool TutorialActive() const override { return fixture->tutorialActive; }
    bool TutorialCompleted() const override { return fixture->tutorialCompleted; }
  };
  class RecordingAds : public AdManager {
   public:
    ScreenFixture* fixture = nullptr;
    // The false result sends the caller down its path for a refused offer, while the counter still
    // shows that it asked.
    bool TryShowUpgradeOffer(bool) override {
      ++fixture->upgradeOffers;
      return false;
    }
    void TryShowInterstitial() override { ++fixture->interstitials; }
  };

  // The settings store has to be in the scene before Build, which writes the saved place through
  // Settings.
  ScreenFixture() {
    Log::SetEchoToStderr(false);
    scene.AddSubsystem<SettingsStore>();
  }
  // The echo switch is static and outlives the fixture, so it is turned back on for whatever test
  // runs next.
  ~ScreenFixture() override { Log::SetEchoToStderr(true); }

  // Builds and activates the scene on a saved place; no frame has run yet.
  void Build(const Start& s) {
    // Copied before activation, so a component that asks during start-up already gets this test's
    // answer.
    tutorialCompleted = s.tutorialCompleted;
    Settings::SetFloat("Version", 0.25f);
    Settings::SetString("ModulesInserted", "AQ==");
    Settings::SetInt("Level", s.level);
    Settings::SetInt("Stage", s.stage);
    Settings::SetInt("CurrentLevelContinuous", s.levelContinuous);
    StoredPrefs::SetBool("UpgradesUnlocked", s.upgradesUnlocked);

    GameObject* root = scene.CreateStaged("Root");
    root->AddComponent<MainManager>();
    root->AddComponent<EventManager>();
    GameObject* levels = scene.CreateStaged("Levels", root->transform());
    for (int l = 1; l <= 3; ++l) MakeLevel(levels, l);
    levelManager = levels->AddComponent<LevelManager>();
    levelManager->checkPoint = scene.CreateStaged("CheckPoint", root->transform())->transform();
    car = scene.CreateStaged("Car", root->transform())->transform();
    levelManager->car = car;

    GameObject* ui = scene.CreateStaged("UI", root->transform());
    module = Group(ui, "Modules");
    inventory = Group(ui, "Inventory");
    slots = Group(ui, "Slots");
    statics = Group(ui, "Static");
    money = Group(ui, "Money");
    ability = Group(ui, "Ability");
    ability->alpha = 0.0f;
    ability->blocksRaycasts = false;
    menu = Group(ui, "Menu");
    start = Panel(ui, "Start", 256.0f);
    GameObject* control = scene.CreateStaged("Button", start);
    startControl = control->AddComponent<ButtonCustom>();
    // The button starts disabled, so a test that finds it enabled knows something changed it after
    // this point.
    startControl->SetEnabled(false);
    upgrade = Panel(ui, "Upgrade", -256.0f);
    // Unlike the other panels, this one hangs under the menu group instead of directly under UI.
    restartTop = Panel(menu->gameObject(), "RestartTop", 0.0f);
    restartBig = Panel(ui, "RestartBig", 0.0f);
    infoPad = Panel(ui, "InfoPad", -300.0f);
    enginePower = scene.CreateStaged("EnginePower", infoPad)->AddComponent<TextLabel>();
    weight = scene.CreateStaged("Weight", infoPad)->AddComponent<TextLabel>();

    GameObject* barObject = scene.CreateStaged("Bar", ui->transform());
    barGroup = barObject->AddComponent<CanvasGroup>();
    barGroup->alpha = 0.0f;
    fill = scene.CreateStaged("Fill", barObject->transform())->AddComponent<Image>();
    levelText = scene.CreateStaged("Level", barObject->transform())->AddComponent<TextLabel>();
    bar = barObject->AddComponent<ProgressBar>();
    bar->fillImg = fill;
    bar->levelText = levelText;
    // Empty entry 0 makes the list count from one: mark m is at marks[m], for m from 1 to 3.
    bar->marks.emplace_back();
    for (int m = 1; m <= 3; ++m) {
      GameObject* mark = scene.CreateStaged("Mark" + std::to_string(m), barObject->transform());
      GameObject* tick = scene.CreateStaged("Tick", mark->transform());
      tick->SetActive(false);
      bar->marks.emplace_back(mark->AddComponent<Image>());
    }
    bar->grayColor = kGray;
    bar->checkedColor = kChecked;

    manager = ui->AddComponent<UIManager>();
    manager->abilityCanvas = ability;
    manager->moduleCanvas = module;
    manager->inventoryCanvas = inventory;
    manager->slotsCanvas = slots;
    manager->staticCanvas = statics;
    manager->moneyCanvas = money;
    manager->menuCanvas = menu;
    manager->start = start;
    manager->upgrade = upgrade;
    manager->restartTop = restartTop;
    manager->restartBig = restartBig;
    manager->infoPad = infoPad;
    manager->enginePowerText = enginePower;
    manager->weightText = weight;
    // The recorder calls through this pointer without a null check, so it must be set before
    // activation.
    root->AddComponent<RecordingTutorial>()->fixture = this;
    root->AddComponent<RecordingAds>()->fixture = this;
    // Activation comes last because components may read the settings and the fields wired above as
    // they start.
    scene.Activate(root);
  }

  void Seconds(float s) {
    // Adding a half rounds to the nearest frame instead of cutting down: 2.6 seconds gives 156
    // ticks, and 0.01 seconds gives 1 (0.6 + 0.5 = 1.1).
    const int n = static_cast<int>(s * 60.0f + 0.5f);
    for (int i = 0; i < n; ++i) scene.Tick(1.0f / 60.0f);
  }
  // Garage shown and settled: start-up sequence and its slides over.
  void SettleGarage() { Seconds(2.6f); }

  // Both numbers count from one, up to 3. Call it after Build, since levelManager is null until
  // then.
  SplineComputer* StageSpline(int level, int stage) {
    return levelManager->levelList[static_cast<size_t>(level)]->Stage(stage)->spline.Get();
  }
  float X(Transform* t) const { return t->LocalPosition().x; }
  // Returns the entry as JSON text, so a string value keeps its quotes. A missing key gives an
  // empty string.
  std::string Dump(const char* key) {
    nlohmann::json out;
    ScriptHooks::CollectDump(out);
    return out.contains(key) ? out[key].dump() : "";
  }

  static constexpr Color kGray{0.3f, 0.3f, 0.3f, 1.0f};
  static constexpr Color kChecked{0.2f, 0.9f, 0.3f, 1.0f};

  Scene scene;
  LevelManager* levelManager = nullptr;
  UIManager* manager = nullptr;
  ProgressBar* bar = nullptr;
  Transform* car = nullptr;
  // These pointers have no initial value and are set by Build, so read them only after it.
  CanvasGroup *module, *inventory, *slots, *statics, *money, *ability, *menu, *barGroup;
  Transform *start, *upgrade, *restartTop, *restartBig, *infoPad;
  ButtonCustom* startControl;
  TextLabel *enginePower, *weight, *levelText;
  Image* fill;
  // These members exist before Build runs, so calls made during activation are recorded too.
  std::vector<TutorType> tutorialSteps, stoppedSteps;
  bool tutorialActive = false;
  bool tutorialCompleted = false;
  int upgradeOffers = 0;
  int interstitials = 0;

 private:
  CanvasGroup* Group(GameObject* parent, const std::string& name) {
    return scene.CreateStaged(name, parent->transform())->AddComponent<CanvasGroup>();
  }
  // An inactive panel at its hidden place x.
  Transform* Panel(GameObject* parent, const std::string& name, float x) {
    GameObject* go = scene.CreateStaged(name, parent->transform());
    go->transform()->SetLocalPosition({x, 0, 0});
    go->SetActive(false);
    return go->transform();
  }
  void MakeLevel(GameObject* parent, int l) {
    GameObject* go = scene.CreateStaged("Level_" + std::to_string(l), parent->transform());
    go->SetActive(false);
    auto* level = go->AddComponent<LevelController>();
    // Stage 0 is an empty placeholder, so a stage's number is also its index.
    level->stages.emplace_back();
    for (int s = 1; s <= 3; ++s) {
      GameObject* st = scene.CreateStaged("Stage_" + std::to_string(s), go->transform());
      auto* spline = st->AddComponent<SplineComputer>();
      // Stages lie end to end across levels. Level 2, stage 3 starts at (1 × 3 + 2) × 100 = 500,
      // and level 3, stage 1 starts at 600, where it ends.
      const float z0 = static_cast<float>((l - 1) * 3 + (s - 1)) * 100.0f;
      std::vector<SplinePoint> pts(6);
      for (int i = 0; i < 6; ++i) {
        // Six points leave five gaps of 20 units, which makes the stage's 100.
        pts[static_cast<size_t>(i)].position = {0, 1, z0 + static_cast<float>(i) * 20.0f};
      }
      spline->SetPoints(pts);
      auto* stage = st->AddComponent<StageController>();
      GameObject* pit = scene.CreateStaged("PitStop", st->transform());
      // The pit stop shares the z of the stage's first spline point and sits half a unit higher,
      // at 1.5 against 1.
      pit->transform()->SetLocalPosition({0, 1.5f, z0});
      stage->pitStop = pit->AddComponent<PitStop>();
      level->stages.emplace_back(stage);
    }
  }
};

}  // namespace scrap::test
