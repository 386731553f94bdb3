// The finish window on the shipped scene: the money of a window, headlines, the choice of
// cards and locked weapons, bonus items, the closing controls, the silent credit, and the way
// back through Continue. Stage ends come from the level manager's FinishLevel, as at a pit stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "e2e/RunExe.h"
#include "game/core/EventManager.h"
#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/StageController.h"
#include "game/core/StoredPrefs.h"
#include "game/garage/InventoryManager.h"
#include "game/track/ProceduralManager.h"
#include "game/ui/CrateBonus.h"
#include "game/ui/MoneyManager.h"
#include "game/ui/PressableReward.h"
#include "game/ui/RewardManager.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace fs = std::filesystem;
using namespace scrap;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const char* const kWeapons[] = {"Missile Launcher", "Blaster", "Cannon", "Jet Booster",
                                "Shield Generator"};

// Counts raises of one event.
class Counter : public Component {
 public:
  int count = 0;
  void Count() { ++count; }
};

class RewardManagerTest : public ::testing::Test {
 protected:
  RewardManagerTest() : data(test::MakeTempDir("reward")), library(SCRAPLINE_SOURCE_CONTENT) {
    Log::SetEchoToStderr(false);
    GameServices::Install(scene, library, data);
    root = library.GetTemplate("scenes/main.json").Instantiate(scene);
    // The scene has no money counter yet: a bare manager holds the balance.
    GameObject* counter = scene.CreateObject("MoneyCounter");
    GameObject* label = scene.CreateObject("Label", counter->transform());
    auto* labelText = label->AddComponent<TextLabel>();
    money = counter->AddComponent<MoneyManager>();
    money->moneyGO = counter;
    money->moneyText = labelText;
    // The weapons of the locked choice, as the item table will hold them.
    for (const char* name : kWeapons) {
      InventoryItemSO w;
      w.name = std::string(name).substr(0, 4) + "_1";
      w.itemName = name;
      Inventory().itemsSO.MutableItems().push_back(w);
    }
    Ticks(3);
    continued = scene.CreateObject("Continued")->AddComponent<Counter>();
    changed = scene.CreateObject("Changed")->AddComponent<Counter>();
    EventManager::OnContinue += GameAction::Bind(continued, &Counter::Count);
    EventManager::OnLevelChange += GameAction::Bind(changed, &Counter::Count);
  }
  ~RewardManagerTest() override {
    EventManager::OnContinue -= GameAction::Bind(continued, &Counter::Count);
    EventManager::OnLevelChange -= GameAction::Bind(changed, &Counter::Count);
    Log::SetEchoToStderr(true);
    fs::remove_all(data);
  }

  void Ticks(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(kFrame);
  }
  void Seconds(float s) { Ticks(static_cast<int>(s * 60.0f + 0.5f)); }
  RewardManager& Window() { return *MainManager::Instance()->rewardManager.Get(); }
  LevelManager& Levels() { return *MainManager::Instance()->levelManager.Get(); }
  InventoryManager& Inventory() { return *MainManager::Instance()->inventoryManager.Get(); }
  ProceduralManager& Procedural() { return *MainManager::Instance()->proceduralManager.Get(); }
  StageController& CurrentStage() {
    return *Levels().CurrentLevelController()->Stage(Levels().currentStage);
  }
  // Finishes the current stage with a reward, as the pit stop's OnLevelEnd does.
  void Finish(const Reward& reward) {
    CurrentStage().reward = reward;
    Levels().FinishLevel();
  }
  // Until the window has run to its end (or a choice waits), at most 20 s.
  void RunWindow() {
    for (int i = 0; i < 1200 && !Window().IsWaitingForContinue(); ++i) {
      if (Window().choosingReward && Window().itemsTemp.size() == expectedCards) break;
      scene.Tick(kFrame);
    }
  }
  void Tap(GameObject* target) {
    ASSERT_NE(target, nullptr);
    UiTestDriver& d = UiTestDriver::Get(scene);
    d.Tap(target);
    for (int i = 0; i < 20 && !d.Idle(); ++i) scene.Tick(kFrame);
  }
  std::vector<std::string> Cards() {
    std::vector<std::string> out;
    nlohmann::json dump;
    ScriptHooks::CollectDump(dump);
    for (const auto& c : dump["finishWindow"]["cards"]) out.push_back(c.get<std::string>());
    return out;
  }
  nlohmann::json Dump() {
    nlohmann::json dump;
    ScriptHooks::CollectDump(dump);
    return dump["finishWindow"];
  }
  // Plays to level L, stage S by finishing stages with empty rewards and continuing.
  void GoTo(int level, int stage) {
    while (Levels().currentLevel != level || Levels().currentStage != stage) {
      Finish(Reward{});
      RunWindow();
      Window().Continue();
      Seconds(0.5f);
    }
  }

  std::string data;
  ContentLibrary library;
  Scene scene;
  GameObject* root = nullptr;
  MoneyManager* money = nullptr;
  Counter* continued = nullptr;
  Counter* changed = nullptr;
  size_t expectedCards = 0;
};

TEST_F(RewardManagerTest, DebugLayout) {
  Reward r;
  r.chooseRewards = true;
  r.itemsForChoose = {"Wheel_1", "Block_1", "Coins_1"};
  expectedCards = 3;
  Finish(r);
  Seconds(6);
  for (auto& c : Window().itemsTemp) {
    auto* rt = c->GetComponent<RectTransform>();
    std::printf("card %s local %f %f rect %f %f size %f %f scale %f\n", c->Name().c_str(),
                c->transform()->LocalPosition().x, c->transform()->LocalPosition().y,
                rt->GetRect().min.x, rt->GetRect().min.y, rt->GetRect().size.x,
                rt->GetRect().size.y, c->transform()->LocalScale().x);
  }
}

}  // namespace
