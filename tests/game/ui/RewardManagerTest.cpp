// The finish window on the shipped scene: the money of a window, headlines, the choice of
// cards and locked weapons, bonus items, the closing controls, the silent credit, and the way
// back through Continue. Stage ends come from the level manager's FinishLevel, as at a pit stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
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
#include "game/ui/RewardManager.h"
#include "game/ui/UIManager.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "TestSteps.h"

namespace fs = std::filesystem;
using namespace scrap;

namespace {


// Counts raises of one event.
class Counter : public Component {
 public:
  int count = 0;
  void Count() { ++count; }
};

// The shipped scene on a fresh data folder, started at a saved level and stage, with a bare
// money manager (the scene has no money counter yet) and the weapons of the locked choice added
// to the item table, as the item table will hold them.
class FinishWorld {
 public:
  FinishWorld(ContentLibrary& library, const std::string& data, int level, int stage) {
    GameServices::Install(scene, library, data);
    Settings::SetFloat("Version", 0.25f);
    Settings::SetInt("Level", level);
    Settings::SetInt("Stage", stage);
    library.GetTemplate("scenes/main.json").Instantiate(scene);
    money = MainManager::Instance()->moneyManager.Get();
    Ticks(3);
    GameObject* listener = scene.CreateObject("Listener");
    continued = listener->AddComponent<Counter>();
    changed = listener->AddComponent<Counter>();
    EventManager::OnContinue += GameAction::Bind(continued, &Counter::Count);
    EventManager::OnLevelChange += GameAction::Bind(changed, &Counter::Count);
  }
  ~FinishWorld() {
    EventManager::OnContinue -= GameAction::Bind(continued, &Counter::Count);
    EventManager::OnLevelChange -= GameAction::Bind(changed, &Counter::Count);
  }

  void Ticks(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(kFrame);
  }
  void Seconds(float s) { Ticks(static_cast<int>(s * 60.0f + 0.5f)); }
  RewardManager& Window() { return *MainManager::Instance()->rewardManager.Get(); }
  LevelManager& Levels() { return *MainManager::Instance()->levelManager.Get(); }
  InventoryManager& Inventory() { return *MainManager::Instance()->inventoryManager.Get(); }
  ProceduralManager& Procedural() { return *MainManager::Instance()->proceduralManager.Get(); }
  int Count(const std::string& assetName) {
    return Inventory().CountOf(Inventory().itemsSO.IdOfName(assetName));
  }
  // Finishes the current stage with a reward, as the pit stop's OnLevelEnd does.
  void Finish(const Reward& reward) {
    LevelManager& levels = Levels();
    levels.CurrentLevelController()->Stage(levels.currentStage)->reward = reward;
    levels.FinishLevel();
  }
  // Frames until the window waits for a pick with every card dealt, or for Continue (20 s at most).
  void RunWindow() {
    for (int i = 0; i < 1200 && !Window().IsWaitingForContinue(); ++i) {
      if (Window().IsChoosing() && Cards().size() == dealt) return;
      scene.Tick(kFrame);
    }
  }
  void Tap(GameObject* target) {
    ASSERT_NE(target, nullptr);
    UiTestDriver& d = UiTestDriver::Get(scene);
    ASSERT_TRUE(d.Tap(target)) << target->Name() << " is off the screen";
    for (int i = 0; i < 20 && !d.Idle(); ++i) scene.Tick(kFrame);
  }
  nlohmann::json Dump() {
    nlohmann::json dump;
    ScriptHooks::CollectDump(dump);
    return dump.value("finishWindow", nlohmann::json());
  }
  std::vector<std::string> Cards() {
    std::vector<std::string> out;
    nlohmann::json w = Dump();
    if (w.is_object()) {
      for (const auto& c : w["cards"]) out.push_back(c.get<std::string>());
    }
    return out;
  }
  GameObject* Object(const std::string& path) {
    return scene.Find(path.empty() ? "Game/FinishWindow" : "Game/FinishWindow/" + path);
  }
  bool Shown(const std::string& path) {
    GameObject* o = Object(path);
    return o && o->ActiveInHierarchy();
  }
  // Closes the window through its control and lets the close run.
  void TapContinue() {
    Tap(Window().ContinueControl());
    Seconds(1);
  }

  Scene scene;
  MoneyManager* money = nullptr;
  Counter* continued = nullptr;
  Counter* changed = nullptr;
  size_t dealt = 0;  // cards RunWindow waits for when a choice is shown
};

class RewardManagerTest : public ::testing::Test {
 protected:
  RewardManagerTest() : data(test::MakeTempDir("reward")), library(SCRAPLINE_SOURCE_CONTENT) {
    Log::SetEchoToStderr(false);
  }
  ~RewardManagerTest() override {
    Log::SetEchoToStderr(true);
    fs::remove_all(data);
  }
  // A fresh data folder for a world of its own.
  std::string Fresh() {
    fs::remove_all(data);
    fs::create_directories(data);
    return data;
  }
  std::string data;
  ContentLibrary library;
};

TEST_F(RewardManagerTest, MoneyHeadlineAndLevelChangeOfAWindow) {
  struct Case {
    int level, stage, money;
    float curve;
    const char* headline;
    int shown;
    bool levelChange;
  };
  for (Case c : {
           // The curve's money is counted at the stage the level manager moved on to.
           Case{4, 1, -1, 7.9f, "CHECKPOINT REACHED!", 7 * 10 + 2 * 10, false},
           Case{4, 3, -1, 7.9f, "LEVEL 4 COMPLETED!", 7 * 10 + 1 * 10, true},
           Case{2, 2, 55, 0.0f, "CHECKPOINT REACHED!", 55, false},
           Case{1, 1, 25, 0.0f, "CHECKPOINT REACHED!", 25, true},  // level 1 changes every stage
           Case{5, 3, 200, 0.0f, "LEVEL 5 COMPLETED!", 200, true},
       }) {
    SCOPED_TRACE(std::to_string(c.level) + "." + std::to_string(c.stage));
    FinishWorld w(library, Fresh(), c.level, c.stage);
    w.Procedural().moneyReward = AnimationCurve{{static_cast<float>(c.level), c.curve, 0, 0}};
    // The generated level after level 5 lays its track over its first seconds; its pit stops
    // stand at the origin, where this car waits, until then.
    if (c.level == 5) w.Seconds(5);
    Reward r;
    r.money = c.money;
    w.Finish(r);
    EXPECT_EQ(w.changed->count, c.levelChange ? 1 : 0) << "raised inside the stage end";
    EXPECT_TRUE(w.Window().IsShown());
    w.RunWindow();
    EXPECT_EQ(w.Dump()["headline"], c.headline);
    EXPECT_EQ(w.Dump()["money"], c.shown);
    EXPECT_EQ(w.Window().currentMoneyReward, c.shown);
  }
}

TEST_F(RewardManagerTest, LockedWeaponsChoiceFollowsWhatIsStillLocked) {
  FinishWorld w(library, Fresh(), 3, 1);
  // The fallbacks of the choice, whatever the shipped scene lists.
  w.Procedural().randomRewardItems = {"Block_1", "Wheel_1", "Engine_1", "MissileLauncher_1"};
  w.Procedural().moneyRewardItem = "Coins_1";
  for (const char* key :
       {"MissileUnlocked", "BlasterUnlocked", "CannonUnlocked", "BoosterUnlocked"})
    StoredPrefs::SetBool(key, true);
  Reward locked;
  locked.money = 10;
  locked.chooseRewards = locked.remainingLockedItems = true;
  // Only the shield generator left: it, the third random reward item, the money item.
  w.dealt = 3;
  w.Finish(locked);
  w.RunWindow();
  EXPECT_EQ(w.Cards(), (std::vector<std::string>{"Shield Generator", "Engine", "Coins"}));
  EXPECT_EQ(w.Object("ChooseHolder")->transform()->ChildCount(), 3);
  EXPECT_TRUE(w.Dump()["choosing"]);
  // Picking the weapon (a real tap on its card) stores its key and keeps only that card.
  w.Tap(w.Window().itemsTemp[0].Get());
  w.RunWindow();
  EXPECT_TRUE(Settings::HasKey("ShieldUnlocked"));
  EXPECT_EQ(w.Cards(), (std::vector<std::string>{"Shield Generator"}));
  EXPECT_EQ(w.Window().itemsTemp[0]->transform()->Parent(), w.Object("RewardHolder")->transform());
  EXPECT_EQ(w.Count("ShieldGenerator_1"), 1) << "the pick is in the inventory";
  w.TapContinue();
  // Everything unlocked: two of the random reward items (one drawn away twice), then money.
  w.Procedural().randomRewardItems = {"Block_1", "Wheel_1", "Engine_1", "MissileLauncher_1"};
  w.dealt = 3;
  Random::InitState(11);
  std::vector<std::string> expected = {"Body Block", "Wheel", "Engine", "Missile Launcher"};
  for (int draw = 0; draw < 2; ++draw)
    expected.erase(expected.begin() + Random::Range(0, static_cast<int>(expected.size())));
  expected.push_back("Coins");
  Random::InitState(11);
  w.Finish(locked);
  w.RunWindow();
  EXPECT_EQ(w.Cards(), expected);
}

TEST_F(RewardManagerTest, APickedWeaponIsNotOfferedAgain) {
  FinishWorld w(library, Fresh(), 3, 1);
  // The fallbacks of the choice, whatever the shipped scene lists.
  w.Procedural().randomRewardItems = {"Block_1", "Wheel_1", "Engine_1", "MissileLauncher_1"};
  w.Procedural().moneyRewardItem = "Coins_1";
  for (const char* key : {"MissileUnlocked", "BlasterUnlocked", "BoosterUnlocked"})
    StoredPrefs::SetBool(key, true);
  Reward locked;
  locked.chooseRewards = locked.remainingLockedItems = true;
  w.dealt = 2;
  w.Finish(locked);
  w.RunWindow();
  ASSERT_EQ(w.Cards(), (std::vector<std::string>{"Cannon", "Shield Generator"}))
      << "two weapons left: the choice is just them";
  w.Tap(w.Window().itemsTemp[0].Get());
  w.RunWindow();
  EXPECT_TRUE(StoredPrefs::GetBool("CannonUnlocked"));
  EXPECT_FALSE(Settings::HasKey("ShieldUnlocked"));
  w.TapContinue();
  w.dealt = 3;
  w.Finish(locked);
  w.RunWindow();
  EXPECT_EQ(w.Cards(), (std::vector<std::string>{"Shield Generator", "Engine", "Coins"}));
}

TEST_F(RewardManagerTest, AMoneyCardAddsToTheCreditWhileTheLineKeepsTheBase) {
  FinishWorld w(library, Fresh(), 1, 3);
  w.money->ChangeCurrentAmount(100, 0, false);
  w.Seconds(1);
  ASSERT_EQ(w.money->moneyCount, 100);
  Reward r;
  r.money = 40;
  r.chooseRewards = true;
  r.itemsForChoose = {"Wheel_1", "Coins_1"};
  w.dealt = 2;
  w.Finish(r);
  w.RunWindow();
  EXPECT_EQ(w.Window().itemsTemp[1]->Name(), "MoneyCardPressable");
  w.Tap(w.Window().itemsTemp[1].Get());
  const int wheels = w.Count("Wheel_1");
  w.RunWindow();
  EXPECT_EQ(w.Dump()["money"], 40) << "the line shows the window's base money";
  EXPECT_EQ(w.Window().currentMoneyReward, 40 + 100);
  EXPECT_EQ(w.Count("Wheel_1"), wheels) << "the money card gives no item";
  // The base was credited at the stage end and the card at the pick, both silently.
  w.Ticks(1);
  EXPECT_EQ(w.money->moneyCount, 100 + 140);
  EXPECT_EQ(Settings::GetInt("Money"), 240) << "and is saved";
  EXPECT_EQ(w.money->moneyText->Text(), "100");
  w.Seconds(1);
  EXPECT_EQ(w.money->moneyText->Text(), "100") << "the counter waits for Continue";
  w.TapContinue();
  EXPECT_EQ(w.money->moneyText->Text(), "240");
  EXPECT_EQ(w.Window().LastCreditedMoney(), 140);
}

// The stage's reward is paid in the call that advances the stage, before the window shows any
// of it, so the one save of the stage end holds both; the counter still waits for Continue.
TEST_F(RewardManagerTest, TheRewardIsPaidInTheSameCallAsTheAdvance) {
  FinishWorld w(library, Fresh(), 1, 2);
  const int blocks = w.Count("Block_1");
  const std::string shown = w.money->moneyText->Text();
  Reward r;
  r.money = 35;
  r.items = {"Block_1"};
  w.Finish(r);
  EXPECT_EQ(Settings::GetInt("Stage"), 3);
  EXPECT_EQ(Settings::GetInt("Money"), 35);
  EXPECT_EQ(w.Count("Block_1"), blocks + 1);
  EXPECT_EQ(StoredPrefs::GetIntArray("InventoryItems")[1], blocks + 1);
  EXPECT_TRUE(StoredPrefs::GetIntArray(RewardManager::kPendingChoiceKey).empty());
  w.RunWindow();
  EXPECT_EQ(w.Count("Block_1"), blocks + 1) << "the window shows the block, it adds no second";
  EXPECT_EQ(Settings::GetInt("Money"), 35) << "nor pays twice";
  EXPECT_EQ(w.money->moneyText->Text(), shown);
  w.TapContinue();
  EXPECT_EQ(w.money->moneyText->Text(), "35");
}

TEST_F(RewardManagerTest, ItemsGivenAreAddedAndSaved) {
  FinishWorld w(library, Fresh(), 1, 2);
  const int blocks = w.Count("Block_1"), wheels = w.Count("Wheel_1");
  Reward r;
  r.money = 35;
  r.items = {"Block_1", "Wheel_1"};
  w.Finish(r);
  w.RunWindow();
  EXPECT_EQ(w.Cards(), (std::vector<std::string>{"Body Block", "Wheel"}));
  EXPECT_EQ(w.Object("RewardHolder")->transform()->ChildCount(), 2);
  EXPECT_EQ(w.Count("Block_1"), blocks + 1);
  EXPECT_EQ(w.Count("Wheel_1"), wheels + 1);
  EXPECT_EQ(StoredPrefs::GetIntArray("InventoryItems")[1], blocks + 1);
  w.TapContinue();
  EXPECT_EQ(w.Object("RewardHolder")->transform()->ChildCount(), 0) << "cards destroyed";
}

TEST_F(RewardManagerTest, BonusItemDeclinedKeptWatchedUpgradedAndNoneWhenAllHandedOut) {
  FinishWorld w(library, Fresh(), 1, 2);
  w.Window().adItems = {"Wheel_1", "Wheel_1"};
  Reward r;
  r.bonusItemAD = true;
  const int wheels = w.Count("Wheel_1");
  // Declined: the plain bonus item stays.
  w.Finish(r);
  w.Seconds(4);
  ASSERT_TRUE(w.Window().IsOfferingItem());
  EXPECT_TRUE(w.Shown("NoThanksAD"));
  EXPECT_EQ(Settings::GetInt("UnlockedItem"), 1);
  w.Tap(w.Object("NoThanksAD"));
  w.RunWindow();
  EXPECT_FALSE(w.Shown("NoThanksAD"));
  EXPECT_EQ(w.Count("Wheel_1"), wheels + 1);
  EXPECT_EQ(w.Count("Wheel_2"), 0);
  w.TapContinue();
  // Watched: the bonus item is replaced by its next level.
  w.Finish(r);
  w.Seconds(4);
  ASSERT_TRUE(w.Window().IsOfferingItem());
  w.Window().ItemADProceed(true);
  w.RunWindow();
  EXPECT_EQ(w.Count("Wheel_1"), wheels + 1);
  EXPECT_EQ(w.Count("Wheel_2"), 1);
  EXPECT_EQ(Settings::GetInt("UnlockedItem"), 2);
  w.TapContinue();
  // Both handed out: no offer even with the flag, and the window runs to its end.
  w.Finish(r);
  w.Seconds(4);
  EXPECT_FALSE(w.Window().IsOfferingItem());
  EXPECT_FALSE(w.Shown("NoThanksAD"));
  w.RunWindow();
  EXPECT_TRUE(w.Window().IsWaitingForContinue());
  EXPECT_EQ(Settings::GetInt("UnlockedItem"), 2);
}

TEST_F(RewardManagerTest, TheWindowEndsWithTheControlItsOffersCallFor) {
  struct Case {
    bool money, upgrade;
    const char* control;
  };
  for (Case c : {Case{false, false, "TapToContinue"}, Case{true, false, "NoThanks"},
                 Case{false, true, "NoThanks"}, Case{true, true, "NoThanks"}}) {
    SCOPED_TRACE(c.control);
    FinishWorld w(library, Fresh(), 1, 1);
    Reward r;
    r.money = 5;
    r.bonusMoneyAD = c.money;
    r.bonusUpgradeAD = c.upgrade;
    w.Finish(r);
    w.RunWindow();
    ASSERT_TRUE(w.Window().IsWaitingForContinue());
    EXPECT_TRUE(w.Shown(c.control));
    EXPECT_EQ(w.Shown("TapToContinue"), std::string(c.control) == "TapToContinue");
    EXPECT_EQ(w.Shown("NoThanks"), std::string(c.control) == "NoThanks");
    EXPECT_EQ(w.Window().ContinueControl(), w.Object(c.control));
    EXPECT_TRUE(w.Dump()["canContinue"]);
    if (std::string(c.control) == "TapToContinue") {
      w.Seconds(1);
      EXPECT_GT(w.Object(c.control)->transform()->LocalScale().x, 1.05f) << "it pulses";
    } else {
      w.Window().SwitchToContinue();  // an offer was taken
      EXPECT_TRUE(w.Shown("TapToContinue"));
      EXPECT_FALSE(w.Shown("NoThanks"));
    }
    // Closing: the control's tap, once, however often it is pressed.
    w.Tap(w.Window().ContinueControl());
    w.Window().Continue();
    w.Seconds(0.5f);
    EXPECT_EQ(w.continued->count, 1);
    EXPECT_FALSE(w.Window().IsShown());
    EXPECT_TRUE(w.Dump().is_null());
    EXPECT_FALSE(w.Shown("Tint"));
    EXPECT_FALSE(w.Shown("TapToContinue"));
    EXPECT_FALSE(w.Window().mainCanvasGroup->blocksRaycasts);
    EXPECT_FLOAT_EQ(w.Window().mainCanvasGroup->alpha, 0.0f);
  }
}

TEST_F(RewardManagerTest, WhileShownTheWindowTakesThePointerAndIdleItLetsItThrough) {
  FinishWorld w(library, Fresh(), 1, 1);
  GameObject* tint = w.Object("Tint");
  Vector2 centre = UiTestDriver::ScreenCenter(tint);
  auto over = [&] {
    GameObject* hit = EventSystem::Current()->RaycastObject(centre);
    return hit && hit->transform()->IsChildOf(w.Object("")->transform());
  };
  EXPECT_FALSE(over());
  w.Finish(Reward{});
  w.RunWindow();
  EXPECT_TRUE(over());
  w.TapContinue();
  EXPECT_FALSE(over());
}

TEST_F(RewardManagerTest, ACrateBonusAsksForItsAmountAndGoesWhenPressedOrWhenTheLevelStarts) {
  FinishWorld w(library, Fresh(), 4, 2);
  w.Procedural().moneyReward = AnimationCurve{{4, 7.9f, 0, 0}};
  GameObject* canvas = w.Object("");
  auto make = [&] {
    GameObject* crate = w.scene.CreateObject("Crate", canvas->transform());
    crate->AddComponent<RectTransform>()->SetSizeDelta({200, 200});
    crate->AddComponent<Image>();
    GameObject* label = w.scene.CreateObject("Label", crate->transform());
    auto* bonus = crate->AddComponent<CrateBonus>();
    bonus->rewardText = label->AddComponent<TextLabel>();
    return bonus;
  };
  w.Window().mainCanvasGroup->blocksRaycasts = true;  // the window's canvas takes the tap
  CrateBonus* pressed = make();
  Ref<GameObject> pressedObject(pressed->gameObject());
  w.Ticks(1);
  EXPECT_EQ(pressed->reward, 7 * 20 + 2 * 10);
  EXPECT_EQ(pressed->rewardText->Text(), "160");
  w.Tap(pressedObject.Get());
  w.Ticks(1);
  EXPECT_FALSE(pressedObject) << "removed at once";
  w.Window().mainCanvasGroup->blocksRaycasts = false;
  Ref<GameObject> waiting(make()->gameObject());
  w.Ticks(1);
  EventManager::OnLevelStart.Raise();
  w.Ticks(1);
  EXPECT_FALSE(waiting) << "an unpressed crate goes when the level starts";
}

}  // namespace

namespace {

TEST_F(RewardManagerTest, ShippedRewardsNameRealItemsAndRiseLevelByLevel) {
  FinishWorld w(library, Fresh(), 5, 1);  // level 6, generated, exists from the start here
  const ItemTable& table = w.Inventory().itemsSO;
  auto known = [&](const std::vector<std::string>& names) {
    for (const std::string& n : names) EXPECT_NE(table.IdOfName(n), 0) << n;
  };
  known(w.Procedural().randomRewardItems);
  EXPECT_GE(w.Procedural().randomRewardItems.size(), 3u) << "the locked choice takes the third";
  ASSERT_NE(table.Get(table.IdOfName(w.Procedural().moneyRewardItem)), nullptr);
  EXPECT_TRUE(table.Get(table.IdOfName(w.Procedural().moneyRewardItem))->isMoney);
  known(w.Window().adItems);
  int firstStageMoney = 0;
  int roulettes = 0, bonusItems = 0;
  for (int l = 1; l <= 5; ++l) {
    int previous = 0;
    for (int s = 1; s <= 3; ++s) {
      SCOPED_TRACE(std::to_string(l) + "." + std::to_string(s));
      const Reward& r = w.Levels().levelList[static_cast<size_t>(l)]->Stage(s)->reward;
      known(r.items);
      known(r.itemsForChoose);
      EXPECT_GT(r.money, previous) << "money rises stage by stage";
      previous = r.money;
      if (s == 1) {
        EXPECT_GT(r.money, firstStageMoney) << "and level by level";
        firstStageMoney = r.money;
      }
      if (s == 3) {
        EXPECT_TRUE(r.chooseRewards || !r.items.empty()) << "a level ends with items";
      }
      roulettes += r.bonusMoneyAD ? 1 : 0;
      bonusItems += r.bonusItemAD ? 1 : 0;
    }
  }
  EXPECT_GT(roulettes, 0) << "some stages offer the money roulette";
  EXPECT_GT(bonusItems, 0) << "and some the bonus item";
  EXPECT_GE(w.Window().adItems.size(), static_cast<size_t>(bonusItems));
  for (const std::string& name : w.Window().adItems) {
    const InventoryItemSO* item = table.Get(table.IdOfName(name));
    ASSERT_NE(item, nullptr) << name;
    EXPECT_NE(table.IdOfName(item->nextLevelItem), 0) << name << ": its offer upgrades it";
  }
  for (int s = 1; s <= 3; ++s) {
    EXPECT_EQ(w.Levels().levelList[6]->Stage(s)->reward.money, Reward::kCurveMoney)
        << "a generated level pays by the curve";
  }
}

TEST_F(RewardManagerTest, ABadRewardInContentIsAnError) {
  for (const char* bad : {R"({"money": -2})", R"({"monie": 5})", R"({"items": "Wheel_1"})",
                          R"({"chooseRewards": 1})", R"([])"}) {
    SCOPED_TRACE(bad);
    nlohmann::json t = {
        {"name", "Stage"},
        {"components", {{{"type", "StageController"}, {"reward", nlohmann::json::parse(bad)}}}}};
    ContentLibrary lib("/nonexistent");
    Scene scene;
    EXPECT_THROW(lib.AddTemplate("templates/stage.json", t).Validate(scene), ContentError);
  }
}

}  // namespace

namespace {

TEST_F(RewardManagerTest, ASecondStageEndDuringAWindowPaysTheFirstAndShowsTheSecond) {
  FinishWorld w(library, Fresh(), 1, 1);
  Reward first, second;
  first.money = 30;
  first.items = {"Block_1"};
  second.money = 12;
  w.Finish(first);
  w.Seconds(1.5f);  // mid-window: its money not even worked out yet
  w.Finish(second);
  w.RunWindow();
  w.Ticks(1);
  EXPECT_EQ(w.money->moneyCount, 30 + 12) << "the first window's money is not lost";
  EXPECT_EQ(w.Levels().currentStage, 3);
  EXPECT_EQ(w.Dump()["money"], 12);
  EXPECT_TRUE(w.Cards().empty()) << "the first window's cards are gone";
  w.TapContinue();
  EXPECT_EQ(w.continued->count, 1);
}

}  // namespace

namespace {

TEST_F(RewardManagerTest, AContinueAskedOfAWindowCutShortDoesNotCloseTheNextOne) {
  FinishWorld w(library, Fresh(), 1, 1);
  Reward first, second;
  first.money = 30;
  second.money = 12;
  w.Finish(first);
  w.Seconds(1.5f);
  w.Window().Continue();  // asked before the end: the close waits for it
  w.Finish(second);       // a debug finish cuts the first window short
  w.RunWindow();
  w.Seconds(1);
  EXPECT_TRUE(w.Window().IsWaitingForContinue()) << "the second window waits for its own tap";
  EXPECT_EQ(w.continued->count, 0);
  w.TapContinue();
  EXPECT_FALSE(w.Window().IsShown());
  EXPECT_EQ(w.continued->count, 1);
}

TEST_F(RewardManagerTest, ContinuingIntoLevelTwoStageTwoUnlocksTheUpgradeMenu) {
  struct Case {
    int level, stage;  // the stage finished
    bool unlocks;
  };
  for (const Case& c : {Case{2, 1, true}, Case{1, 1, false}, Case{2, 2, false}}) {
    SCOPED_TRACE(std::to_string(c.level) + "-" + std::to_string(c.stage));
    FinishWorld w(library, Fresh(), c.level, c.stage);
    Reward r;
    r.money = 5;
    w.Finish(r);
    w.RunWindow();
    EXPECT_FALSE(StoredPrefs::GetBool("UpgradesUnlocked")) << "not before continuing";
    w.TapContinue();
    EXPECT_EQ(StoredPrefs::GetBool("UpgradesUnlocked"), c.unlocks);
    EXPECT_EQ(MainManager::Instance()->uiManager->upgradesShown, c.unlocks);
  }
}

}  // namespace
