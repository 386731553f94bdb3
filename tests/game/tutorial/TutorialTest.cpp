// The tutorial on the shipped content: which step starts where, what ends it, the hand's path,
// the saved keys, and the start button it holds back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/GameServices.h"
#include "e2e/RunExe.h"
#include "game/combat/AbilityButton.h"
#include "game/combat/AbilityManager.h"
#include "game/core/LevelManager.h"
#include "game/garage/GridModel.h"
#include "game/core/MainManager.h"
#include "game/core/StoredPrefs.h"
#include "game/garage/InventoryItem.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/Module.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotManager.h"
#include "game/tutorial/TutorialManager.h"
#include "game/ui/UIManager.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "TestSteps.h"
#include "ShippedItems.h"

namespace fs = std::filesystem;
using namespace scrap;

namespace {

constexpr int kBumper = 32;
constexpr int kMissileLauncher = 26;

// The main scene on a fresh data folder; settings written by the test before the scene loads.
class TutorialTest : public ::testing::Test {
 protected:
  TutorialTest() : data(test::MakeTempDir("tutorial")), library(SCRAPLINE_SOURCE_CONTENT) {
    GameServices::Install(scene, library, data);
    Screen::SetSize(540, 960);
  }
  ~TutorialTest() override {
    Log::SetEchoToStderr(true);
    fs::remove_all(data);
  }
  void Load() {
    library.GetTemplate("scenes/main.json").Instantiate(scene);
    Seconds(2.2f);  // the garage fades in and the start button (or the first step) comes
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) scene.Tick(kFrame);
  }
  void RunDriver() {
    UiTestDriver& d = UiTestDriver::Get(scene);
    for (int i = 0; i < 300 && !d.Idle(); ++i) scene.Tick(kFrame);
  }
  TutorialManager& tutorial() { return *MainManager::Instance()->tutorialManager.Get(); }
  UIManager& ui() { return *MainManager::Instance()->uiManager.Get(); }
  bool StartShown() { return ui().start->gameObject()->ActiveSelf(); }
  // Plays the hand's gesture as a player copying it would: press where it starts, release where
  // it points.
  bool FollowHand() {
    Vector3 from, to;
    if (!tutorial().HandPath(from, to)) return false;
    if (!UiTestDriver::Get(scene).DragBetween(Vector2(from.x, from.y), Vector2(to.x, to.y))) {
      return false;
    }
    RunDriver();
    Seconds(0.6f);
    return true;
  }

  std::string data;
  ContentLibrary library;
  Scene scene;
};

// A new player's first garage teaches the engine: the hand goes from the engine's tile to a
// slot that takes it, the start button waits, and copying the hand installs the engine, ends the
// step and brings the start button.
TEST_F(TutorialTest, TheFirstGarageTeachesTheEngineAndHoldsTheStartUntilItIsIn) {
  Load();
  EXPECT_TRUE(tutorial().TutorialActive());
  EXPECT_EQ(tutorial().ActiveStep(), TutorType::InstallEngine);
  EXPECT_FALSE(StartShown());

  Vector3 from, to;
  ASSERT_TRUE(tutorial().HandPath(from, to));
  const InventoryItem* tile = MainManager::Instance()->inventoryManager->GetItemWithID(kEngine);
  ASSERT_NE(tile, nullptr);
  EXPECT_NEAR(from.x, tile->transform()->Position().x, 0.5f);
  EXPECT_NEAR(from.y, tile->transform()->Position().y, 0.5f);
  const SlotManager& slots = *MainManager::Instance()->slotManager;
  const Slot* target = nullptr;
  for (const auto& s : slots.slotList) {
    if (s && (s->transform()->Position() - to).x == 0 && (s->transform()->Position() - to).y == 0)
      target = s.Get();
  }
  ASSERT_NE(target, nullptr) << "the hand points at a slot";
  EXPECT_TRUE(target->typesPlaceable & Bits(MountType::Top)) << "one that takes an engine";

  ASSERT_TRUE(FollowHand());
  EXPECT_NE(target->moduleInserted.Get(), nullptr) << "the engine went where the hand pointed";
  EXPECT_FALSE(tutorial().TutorialActive());
  EXPECT_FALSE(tutorial().HandPath(from, to)) << "the hand is gone";
  EXPECT_TRUE(StartShown());
}

// With the tutorial stored as completed nothing is taught: no step at the first garage, and the
// start button is there at once.
TEST_F(TutorialTest, ACompletedTutorialTeachesNothingAndNeverHoldsTheStart) {
  Settings::SetFloat("Version", 0.25f);
  Settings::SetInt("TutorialCompleted", 1);
  Load();
  EXPECT_TRUE(tutorial().tutorialCompleted);
  EXPECT_FALSE(tutorial().TutorialActive());
  EXPECT_TRUE(StartShown());
  for (TutorType step : {TutorType::InstallEngine, TutorType::InstallBumper, TutorType::UpgradeItem,
                         TutorType::InstallMissile, TutorType::ChooseReward}) {
    tutorial().StartTutorial(step);
    EXPECT_FALSE(tutorial().TutorialActive()) << static_cast<int>(step);
  }
  EXPECT_FALSE(Settings::HasKey("MissileTutorCompleted"));
}

// One step at a time: a second start while one is shown is dropped, not queued.
TEST_F(TutorialTest, AStepStartedWhileAnotherIsShownIsDropped) {
  Load();
  ASSERT_EQ(tutorial().ActiveStep(), TutorType::InstallEngine);
  tutorial().StartTutorial(TutorType::ChooseReward);
  EXPECT_EQ(tutorial().ActiveStep(), TutorType::InstallEngine);
  tutorial().StopTutorial(TutorType::InstallEngine);
  EXPECT_FALSE(tutorial().TutorialActive()) << "nothing was queued behind it";
}

// The missile lesson is taught once: its key is written false when it starts, true when it
// ends, and a later start is refused.
TEST_F(TutorialTest, TheMissileLessonIsTaughtOnceAndRemembered) {
  Load();
  tutorial().StopTutorial(TutorType::All);
  EXPECT_FALSE(Settings::HasKey("MissileTutorCompleted"));
  tutorial().StartTutorial(TutorType::InstallMissile);
  EXPECT_TRUE(tutorial().TutorialActive());
  ASSERT_TRUE(Settings::HasKey("MissileTutorCompleted"));
  EXPECT_FALSE(StoredPrefs::GetBool("MissileTutorCompleted"));
  tutorial().StopTutorial(TutorType::InstallMissile);
  EXPECT_TRUE(StoredPrefs::GetBool("MissileTutorCompleted"));
  tutorial().StartTutorial(TutorType::InstallMissile);
  EXPECT_FALSE(tutorial().TutorialActive());
}

// The missile lesson's hand goes from the launcher's tile to a side mount; copying it installs
// the launcher there, ends the lesson and brings the start button back.
TEST_F(TutorialTest, TheMissileLessonPointsAtASideMountAndEndsWhenTheLauncherIsOn) {
  Settings::SetFloat("Version", 0.25f);
  Settings::SetInt("Level", 3);  // where the launcher is won
  Settings::SetInt("Stage", 3);
  Load();
  ASSERT_FALSE(tutorial().TutorialActive());
  MainManager::Instance()->inventoryManager->AddItem(kMissileLauncher, 1);
  ui().HideStartButton();
  tutorial().StartTutorial(TutorType::InstallMissile);
  Seconds(0.1f);
  Vector3 from, to;
  ASSERT_TRUE(tutorial().HandPath(from, to));
  // The tiles are laid out again (another piece came in ahead of it): the hand moves along.
  InventoryItem* tile = MainManager::Instance()->inventoryManager->GetItemWithID(kMissileLauncher);
  ASSERT_NE(tile, nullptr);
  tile->transform()->SetAsFirstSibling();
  Seconds(0.3f);
  Vector3 movedFrom;
  ASSERT_TRUE(tutorial().HandPath(movedFrom, to));
  EXPECT_NE(movedFrom, from);
  ASSERT_TRUE(FollowHand());
  bool onSide = false;
  for (const auto& s : MainManager::Instance()->slotManager->slotList) {
    if (s && s->sideModuleInserted && s->sideModuleInserted->itemID() == kMissileLauncher)
      onSide = true;
  }
  EXPECT_TRUE(onSide);
  EXPECT_FALSE(tutorial().TutorialActive());
  EXPECT_TRUE(StoredPrefs::GetBool("MissileTutorCompleted"));
  Seconds(0.6f);
  EXPECT_TRUE(StartShown());
}

// The tap lesson: at the start of level 2, stage 2 with a weapon on the car the hand holds over
// its button; pressing the button ends the lesson.
TEST_F(TutorialTest, TheTapLessonHoldsTheHandOverTheWeaponsButtonUntilItIsPressed) {
  Settings::SetFloat("Version", 0.25f);
  Settings::SetInt("Level", 2);
  Settings::SetInt("Stage", 2);
  Load();
  InventoryManager& inventory = *MainManager::Instance()->inventoryManager;
  const int turret = inventory.itemsSO.IdOfName("Turret_1");
  ASSERT_GT(turret, 0);
  inventory.AddItem(turret, 1);
  Seconds(0.1f);
  SlotManager& slots = *MainManager::Instance()->slotManager;
  const std::vector<int> open = slots.Model().Compatible(GridPiece{MountType::Top, {1, 1}, false});
  ASSERT_FALSE(open.empty());
  ASSERT_TRUE(UiTestDriver::Get(scene).Drag(inventory.GetItemWithID(turret)->gameObject(),
                                            slots.slotList[static_cast<size_t>(open[0])]->gameObject()));
  RunDriver();
  Seconds(1.0f);
  ASSERT_TRUE(StartShown());
  ASSERT_TRUE(UiTestDriver::Get(scene).Tap(ui().start->GetChild(0)->gameObject()));
  RunDriver();
  Seconds(0.2f);
  ASSERT_EQ(tutorial().ActiveStep(), TutorType::TapToUse);
  const AbilityManager& abilities = *MainManager::Instance()->abilityManager;
  const AbilityButton* button = nullptr;
  for (const auto& b : abilities.buttons) {
    if (b && b->gameObject()->ActiveSelf() && !button) button = b.Get();
  }
  ASSERT_NE(button, nullptr);
  Vector3 from, to;
  ASSERT_TRUE(tutorial().HandPath(from, to));
  const Vector2 centre = UiTestDriver::ScreenCenter(button->gameObject());
  EXPECT_NEAR(from.x, centre.x, 1.0f);
  EXPECT_NEAR(from.y, centre.y, 1.0f);
  EXPECT_EQ(from, to) << "a tap, not a drag";
  Seconds(2.0f);  // the play screen's buttons have faded in
  ASSERT_TRUE(UiTestDriver::Get(scene).Tap(button->gameObject()));
  RunDriver();
  EXPECT_FALSE(tutorial().TutorialActive());
  EXPECT_FALSE(tutorial().HandPath(from, to));
}

// The tap lesson teaches its own button and no other: with that button hidden nothing starts and
// no step is left active, whatever else the row shows; with it shown the hand holds over it,
// also when buttons before or after it show.
TEST_F(TutorialTest, TheTapLessonStartsOnlyOverItsOwnButton) {
  Load();
  tutorial().StopTutorial(TutorType::All);
  AbilityManager& abilities = *MainManager::Instance()->abilityManager;
  const AbilityType taught = tutorial().tapAbility;
  ASSERT_EQ(taught, AbilityType::Turret) << "the content teaches the turret, the weapon a "
                                            "player can have by level 2, stage 2";
  struct Case {
    const char* what;
    std::vector<AbilityType> shown;
    bool starts;
  };
  const Case cases[] = {
      {"an empty row", {}, false},
      {"other buttons only", {AbilityType::Gun, AbilityType::Blaster}, false},
      {"the lesson's button alone", {AbilityType::Turret}, true},
      {"the lesson's button among others",
       {AbilityType::ForceField, AbilityType::Turret, AbilityType::Gun},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& b : abilities.buttons) b->gameObject()->SetActive(false);
    for (AbilityType t : c.shown) abilities.ButtonFor(t)->gameObject()->SetActive(true);
    Seconds(0.1f);
    tutorial().StartTutorial(TutorType::TapToUse);
    EXPECT_EQ(tutorial().TutorialActive(), c.starts);
    Vector3 from, to;
    EXPECT_EQ(tutorial().HandPath(from, to), c.starts);
    if (c.starts) {
      EXPECT_EQ(tutorial().ActiveStep(), TutorType::TapToUse);
      const Vector2 centre = UiTestDriver::ScreenCenter(abilities.ButtonFor(taught)->gameObject());
      EXPECT_NEAR(from.x, centre.x, 1.0f);
      EXPECT_NEAR(from.y, centre.y, 1.0f);
      EXPECT_EQ(from, to);
    }
    tutorial().StopTutorial(TutorType::All);
  }
}

// The upgrade lesson unlocks the upgrade menu, hides the grid and captions the hand; stopping
// every step takes caption and hand away and gives the grid back.
TEST_F(TutorialTest, StoppingEveryStepUndoesTheUpgradeLesson) {
  Load();
  tutorial().StopTutorial(TutorType::All);
  MainManager::Instance()->inventoryManager->AddItem(kBumper, 1);  // the hand starts from it
  tutorial().StartTutorial(TutorType::UpgradeItem);
  Seconds(0.6f);
  EXPECT_TRUE(ui().upgradesUnlocked);
  EXPECT_TRUE(StoredPrefs::GetBool("UpgradesUnlocked"));
  ASSERT_NE(tutorial().upgradeEquipText.Get(), nullptr);
  EXPECT_TRUE(tutorial().upgradeEquipText->ActiveSelf());
  EXPECT_TRUE(tutorial().handImage->gameObject()->ActiveInHierarchy());
  tutorial().StopTutorial(TutorType::All);
  EXPECT_FALSE(tutorial().upgradeEquipText->ActiveSelf());
  EXPECT_FALSE(tutorial().handImage->gameObject()->ActiveInHierarchy());
  Seconds(0.6f);
  EXPECT_FALSE(tutorial().TutorialActive());

  // Stopped before the lesson has shown anything (an upgrade at once): nothing shows later.
  tutorial().StartTutorial(TutorType::UpgradeItem);
  Seconds(0.2f);
  tutorial().StopTutorial(TutorType::UpgradeItem);
  Seconds(0.6f);
  EXPECT_FALSE(tutorial().upgradeEquipText->ActiveSelf());
  EXPECT_FALSE(tutorial().handImage->gameObject()->ActiveInHierarchy());
}

}  // namespace
