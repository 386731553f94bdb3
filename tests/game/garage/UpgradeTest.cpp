// Module upgrades on the shipped garage: the offer at drag start, the iris, the purchase on
// the drop zone, upgrades by advertisement, the analytics report; the garage script commands
// that drag like a finger; the money counter in the scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "e2e/RunExe.h"
#include "game/core/MainManager.h"
#include "game/core/StoredPrefs.h"
#include "game/garage/InventoryItem.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/ItemSpawner.h"
#include "game/garage/Module.h"
#include "game/garage/ModuleSorter.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotManager.h"
#include "game/garage/UpgradeManager.h"
#include "game/garage/UpgradeUtilities.h"
#include "game/ui/MoneyManager.h"
#include "game/ui/UiBurst.h"
#include "platform/Engine.h"
#include "platform/PublisherSdk.h"
#include "platform/Render.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "TestSteps.h"
#include "ShippedItems.h"

namespace fs = std::filesystem;
using namespace scrap;

namespace {

// The price of going from the first engine to the second. The pad test also compares against the
// literal text "150", so a new price in the shipped item table has to be changed in both places.
constexpr int kEngineCost = 150;

/// Records the upgrade reports; every other call is ignored.
class RecordingSdk : public PublisherSdk {
 public:
  // The id is kept as an owned string because the report hands over a string_view, which need not
  // outlive the call.
  struct Upgrade {
    std::string contentId;
    int level;
    ChangeCondition condition;
  };
  // In the order the reports came in. Nothing empties it between worlds, so a test that builds
  // several worlds clears it itself.
  std::vector<Upgrade> upgrades;

  void ShowBanner() override {}
  void ShowInterstitial() override {}
  // No rewarded advertisement is ever ready here, so the advertisement test calls the upgrade
  // directly with its condition.
  bool IsRewardedReady() override { return false; }
  void ShowRewarded(std::string_view) override {}
  // The handler is dropped and a fixed id handed back, so no reward can arrive through this SDK.
  int SubscribeRewardReceived(RewardHandler) override { return 1; }
  void UnsubscribeRewardReceived(int) override {}
  int SubscribeInterstitialHidden(std::function<void()>) override { return 1; }
  void UnsubscribeInterstitialHidden(int) override {}
  void ReportOffer(std::string_view) override {}
  void ReportLevelStart(std::string_view, bool, std::string_view, std::string_view) override {}
  void ReportLevelFinished(std::string_view, LevelFinishedResult, std::string_view,
                           std::string_view, std::string_view) override {}
  void ReportItemUpgraded(std::string_view contentId, int level,
                          ChangeCondition condition) override {
    upgrades.push_back({std::string(contentId), level, condition});
  }
  void StartSdk() override {}
  void StartSdk(std::string_view) override {}
};

/// The main scene on a fresh data folder (first-run inventory: blocks 2, wheels 2, engine 1).
class World {
 public:
  /// unlock: slide the upgrade menu in (it waits for its unlock), which takes 40 frames.
  World(ContentLibrary& library, const std::string& data, bool unlock = true) {
    // Saved values live in the data folder: a second World on the same folder starts from what the
    // first one stored, and a test that wants a first run must empty the folder.
    GameServices::Install(scene, library, data);
    Screen::SetSize(540, 960);
    library.GetTemplate("scenes/main.json").Instantiate(scene);
    Ticks(3);
    if (unlock) {
      // The message is dropped on purpose of brevity only in this step; a refused unlock shows up
      // later as a pad or iris that is not where the test expects it.
      std::string error;
      ScriptHooks::RunCommand("unlock-upgrades", {}, error);
      Ticks(40);
    }
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(kFrame);
  }
  void RunDriver() {
    UiTestDriver& d = UiTestDriver::Get(scene);
    // Stops as soon as the queued gesture has been played. The limit of 300 frames turns a gesture
    // that never finishes into a failed expectation instead of a hang.
    for (int i = 0; i < 300 && !d.Idle(); ++i) scene.Tick(kFrame);
  }
  /// Runs a script command and the frames it asks for; its result.
  int Command(const std::string& name, const std::vector<std::string>& args,
              std::string* error = nullptr) {
    std::string e;
    // The result is the number of frames the command wants to run, or -1 when it refuses its
    // arguments. Callers therefore test for a result above 0 before they look at the scene.
    int frames = ScriptHooks::RunCommand(name, args, e);
    if (error) *error = e;
    if (frames > 0) Ticks(frames);
    return frames;
  }
  // These accessors go through the global instances and dereference them unchecked. They are meant
  // for a loaded scene, with one World alive at a time.
  SlotManager& slots() { return *MainManager::Instance()->slotManager.Get(); }
  InventoryManager& inventory() { return *MainManager::Instance()->inventoryManager.Get(); }
  MoneyManager& money() { return *MainManager::Instance()->moneyManager.Get(); }
  UpgradeManager& panel() { return *UpgradeManager::Instance(); }
  Slot* S(int n) { return slots().GetSlotByNumber(n); }
  GameObject* Entry(int id) {
    // Null once the last piece of an item has left the inventory, so the callers can also use the
    // entry as a test of whether one is there.
    InventoryItem* e = inventory().GetItemWithID(id);
    return e ? e->gameObject() : nullptr;
  }
  GameObject* Zone() { return panel().mainImg->gameObject(); }
  GameObject* Strip() { return scene.Find("Game/Garage/Inventory"); }
  float PadX() { return panel().infoPad->LocalPosition().x; }
  /// Presses on from and moves a few steps towards to, holding: a drag in progress.
  void Hold(GameObject* from, GameObject* to) {
    // Both centres are read before the press, so the path stays the same even if the press
    // rearranges the strip.
    Vector2 a = UiTestDriver::ScreenCenter(from), b = UiTestDriver::ScreenCenter(to);
    UiTestDriver& d = UiTestDriver::Get(scene);
    d.PressAt(a);
    RunDriver();
    // The steps go to 10, 20, 30 and 40 percent of the way: from x 100 towards x 300 the pointer
    // stops at 180. It never arrives, so the drag stays open until Release.
    for (int i = 1; i <= 4; ++i) {
      scene.GetInput().QueuePointer({0, PointerPhase::Move, a + (b - a) * (0.1f * i)});
      Ticks(1);
    }
  }
  void Release(GameObject* over) {
    Vector2 at = UiTestDriver::ScreenCenter(over);
    // The move has to be queued before the release, so that the pointer is already over the target
    // when it lifts. Both are handled in the one frame below.
    scene.GetInput().QueuePointer({0, PointerPhase::Move, at});
    scene.GetInput().QueuePointer({0, PointerPhase::Up, at});
    Ticks(1);
  }

  Scene scene;
};

class UpgradeTest : public ::testing::Test {
 protected:
  UpgradeTest() : data(test::MakeTempDir("upgrade")), library(SCRAPLINE_SOURCE_CONTENT) {
    Log::SetEchoToStderr(false);
    // The sink captures this fixture and writes into logs, so it must be removed before logs is
    // destroyed. The destructor does that first.
    sink = Log::AddSink([this](LogLevel, std::string_view m) { logs.emplace_back(m); });
  }
  ~UpgradeTest() override {
    Log::RemoveSink(sink);
    Log::SetEchoToStderr(true);
    fs::remove_all(data);
  }
  // Counts whole lines that match exactly, so a message logged twice gives 2 and fails a test that
  // expects 1.
  int Logged(const std::string& line) const {
    int n = 0;
    for (const auto& l : logs) n += l == line;
    return n;
  }
  std::string data;
  ContentLibrary library;
  RecordingSdk sdk;
  // Declared after sdk and so destroyed before it; in the other order the installed pointer would
  // outlive the object it points to.
  PublisherSdk::Scoped installed{&sdk};
  std::vector<std::string> logs;
  int sink = 0;
};

TEST_F(UpgradeTest, TheIrisOpensAtExactlyTheCostAndOneLessOnlySlidesThePadIn) {
  World w(library, data);
  UpgradeManager& panel = w.panel();
  // The pad's reference position. Shown, the pad stands one slide below this x; put away, one
  // slide above it, so it never rests on the base itself after a drag.
  const float base = panel.baseInfoLocalPositionX;
  EXPECT_FALSE(panel.IsIrisOpen());
  EXPECT_FALSE(panel.glowFX->ActiveSelf());
  struct Case {
    int balance;
    bool opens;
  };
  // With 150 the iris opens and with 149 it stays shut, which pins the comparison to "at least the
  // cost". The opening case runs first, so the second one also starts from an iris that had been
  // open and closed again.
  for (Case c : {Case{kEngineCost, true}, Case{kEngineCost - 1, false}}) {
    SCOPED_TRACE(c.balance);
    w.money().moneyCount = c.balance;
    // The first round gives the engine back, so normally nothing is added here. Adding one
    // regardless would break the count of 1 checked at the end of the round.
    if (!w.Entry(kEngine)) w.inventory().AddItem(kEngine, 1);
    w.Hold(w.Entry(kEngine), w.Strip());
    w.Ticks(20);  // past the 0.3 s slides
    EXPECT_FLOAT_EQ(w.PadX(), base - UpgradeManager::kPadSlide);
    EXPECT_EQ(panel.costText->Text(), "150");
    // The pad describes the item the upgrade leads to, not the one being dragged: level 2 and the
    // level 2 picture for a level 1 engine.
    EXPECT_EQ(panel.levelText->Text(), "2");
    EXPECT_EQ(panel.itemIcon->sprite.Get(),
              Sprites::Get(w.inventory().GetItemSO(kEngine2)->sprite));
    EXPECT_EQ(panel.IsIrisOpen(), c.opens);
    EXPECT_EQ(panel.glowFX->ActiveSelf(), c.opens);
    // The two halves part by 200 each, in opposite directions, and stand at 0 when closed.
    EXPECT_FLOAT_EQ(panel.leftIrisPart->LocalPosition().x, c.opens ? -200.0f : 0.0f);
    EXPECT_FLOAT_EQ(panel.rightIrisPart->LocalPosition().x, c.opens ? 200.0f : 0.0f);
    // Let go off the grid: the module flies back, the pad slides out, the iris closes.
    w.Release(w.Strip());
    w.Ticks(20);
    EXPECT_FLOAT_EQ(w.PadX(), base + UpgradeManager::kPadSlide);
    EXPECT_FALSE(panel.IsIrisOpen());
    EXPECT_FALSE(panel.glowFX->ActiveSelf());
    EXPECT_FLOAT_EQ(panel.leftIrisPart->LocalPosition().x, 0.0f);
    // The engine is back in the inventory only after its flight, which is why the frames are run
    // before counting.
    EXPECT_EQ(w.inventory().CountOf(kEngine), 1);
    EXPECT_EQ(w.money().moneyCount, c.balance) << "nothing bought";
  }
  EXPECT_TRUE(sdk.upgrades.empty());
}

TEST_F(UpgradeTest, BuyingAModuleFromTheInventoryTurnsItIntoOneOfTheNextLevelThere) {
  struct Case {
    int heldBefore;  // engines of level 2 already in the inventory
    int heldAfter;
    bool markedNew;
  };
  for (Case c : {Case{0, 1, true}, Case{2, 3, false}}) {
    SCOPED_TRACE(c.heldBefore);
    // The previous round saved its inventory and money here. Without the reset the second round
    // would start with no first-level engine to drag.
    fs::remove_all(data);
    fs::create_directories(data);
    sdk.upgrades.clear();
    logs.clear();
    World w(library, data);
    // An entry that already exists just counts up, 2 to 3, and gets no "new" mark; with none held,
    // the purchase creates the entry with a count of 1 and marks it.
    if (c.heldBefore > 0) w.inventory().AddItem(kEngine2, c.heldBefore);
    // Starts at 200 so that 50 must remain: a missed charge would leave 200, and a double one
    // would not leave 50 either.
    w.money().moneyCount = kEngineCost + 50;
    UiTestDriver::Get(w.scene).Drag(w.Entry(kEngine), w.Zone(), 12);
    w.RunDriver();
    // A change of money is not applied within the call that asks for it, so the balance is read
    // some frames after the drop.
    w.Ticks(2);
    EXPECT_EQ(w.money().moneyCount, 50);
    EXPECT_EQ(Settings::GetInt("Money"), 50);
    EXPECT_EQ(w.inventory().GetItemWithID(kEngine), nullptr) << "the only engine was taken";
    InventoryItem* next = w.inventory().GetItemWithID(kEngine2);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->count(), c.heldAfter);
    EXPECT_EQ(next->newMark->ActiveSelf(), c.markedNew);
    // The saved array is indexed by item id and holds the count of each.
    EXPECT_EQ(StoredPrefs::GetIntArray("InventoryItems")[kEngine2], c.heldAfter);
    EXPECT_EQ(StoredPrefs::GetIntArray("InventoryItems")[kEngine], 0);
    // The dragged module is gone and nothing flies back.
    for (Transform* layer :
         {w.slots().moduleSorter->transform(), w.slots().moduleSorter->frontParent.Get()}) {
      // A dragged module may hang under the sorter itself or under its front layer, so both are
      // searched. Children without a Module are skipped.
      for (Transform* child : layer->Children()) {
        if (Module* m = child->gameObject()->GetComponent<Module>()) {
          EXPECT_NE(m->itemID(), kEngine);
        }
      }
    }
    // Asserted rather than expected, because the lines below index the first report.
    ASSERT_EQ(sdk.upgrades.size(), 1u);
    // The id names the item family without its level; the level is reported separately and is the
    // one just reached.
    EXPECT_EQ(sdk.upgrades[0].contentId, "Engine");
    EXPECT_EQ(sdk.upgrades[0].level, 2);
    EXPECT_EQ(sdk.upgrades[0].condition, ChangeCondition::buy);
    EXPECT_EQ(Logged("Upgraded Item Engine to Level: 2"), 1);
    EXPECT_EQ(w.panel().upgradeFX->PlayCount(), 1);
    EXPECT_TRUE(w.panel().upgradeFX->IsPlaying());
    EXPECT_FALSE(w.panel().IsIrisOpen()) << "the drop closes the panel";
    w.Ticks(40);
    EXPECT_FALSE(w.panel().upgradeFX->IsPlaying()) << "the sparks fade and go";
    // The sparks are child objects of the effect, so an empty child list shows that they were
    // removed and not merely hidden.
    EXPECT_TRUE(w.panel().upgradeFX->transform()->Children().empty());
  }
}

TEST_F(UpgradeTest, BuyingAnInstalledModuleBuildsTheNextLevelOnTheSameSlot) {
  World w(library, data);
  ASSERT_GT(w.Command("drag-item", {"3", "slot", "33"}), 0);
  w.Ticks(2);
  ASSERT_NE(w.S(33)->moduleInserted.Get(), nullptr);
  // A Ref turns null when its object is destroyed, so the old module can be checked after the
  // upgrade without touching freed memory.
  Ref<Module> old = w.S(33)->moduleInserted.Get();
  w.money().moneyCount = kEngineCost;  // exactly enough
  std::string error;
  ASSERT_GT(w.Command("drag-slot", {"33", "upgrade"}, &error), 0) << error;
  w.Ticks(2);
  EXPECT_FALSE(old);
  Module* now = w.S(33)->moduleInserted.Get();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->itemID(), kEngine2);
  // An upgrade on the car builds a new module, so everything that anchoring sets up has to be
  // there again: the installed flag, the last slot, the parent layer, the position and the part on
  // the car.
  EXPECT_TRUE(now->isInstalled);
  EXPECT_EQ(now->GetLastSlot(), w.S(33));
  EXPECT_EQ(now->transform()->Parent(), w.slots().moduleSorter->frontParent.Get());
  EXPECT_EQ(now->transform()->Position(), w.S(33)->transform()->Position());
  ASSERT_NE(now->objectInScene.Get(), nullptr);
  EXPECT_EQ(now->objectInScene->Name(), "Engine_2");
  EXPECT_EQ(w.money().moneyCount, 0);
  // The saved array of placed modules is indexed by slot number and holds the item id, with 0 for
  // an empty slot.
  EXPECT_EQ(StoredPrefs::GetIntArray("ModulesInserted")[33], kEngine2);
  EXPECT_EQ(w.inventory().GetItemWithID(kEngine2), nullptr) << "built on the car, not stored";
  // The part effect plays where the new part stands on the car.
  EXPECT_EQ(Logged("Play Upgrade FX"), 1);
  ParticleSystem* fx = w.panel().carPartUpgradeFX.Get();
  EXPECT_TRUE(fx->IsPlaying());
  EXPECT_EQ(fx->transform()->Parent(), nullptr) << "played in the world, not in the canvas";
  // Where the part was built; the car body has settled a little since.
  EXPECT_LT(glm::length(fx->transform()->Position() - now->objectInScene->transform()->Position()),
            0.5f);
  ASSERT_EQ(sdk.upgrades.size(), 1u);
  EXPECT_EQ(sdk.upgrades[0].condition, ChangeCondition::buy);
}

TEST_F(UpgradeTest, AnAdvertisedUpgradeReplacesAnAnchoredModuleFreeOfCharge) {
  World w(library, data);
  // A small balance that must come out unchanged, so any charge for the advertised upgrade would
  // show.
  w.money().moneyCount = 7;
  Module* block = w.S(23)->moduleInserted.Get();
  ASSERT_NE(block, nullptr);
  // The block on slot 23 has a say in what slot 33 accepts. Replacing the block must leave that
  // value exactly as it was, neither lost nor granted twice.
  const int32_t above = w.S(33)->typesPlaceable;
  ASSERT_TRUE(UpgradeUtilities::Upgrade(*block, ChangeCondition::ad_watch));
  w.Ticks(2);
  Module* now = w.S(23)->moduleInserted.Get();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->itemID(), kBlock2);
  EXPECT_EQ(w.money().moneyCount, 7);
  EXPECT_EQ(w.S(33)->typesPlaceable, above) << "the block's grants stand";
  // The replaced block is used up: the inventory keeps its 2 and does not get the old one back.
  EXPECT_EQ(w.inventory().CountOf(kBlock), 2);
  EXPECT_EQ(StoredPrefs::GetIntArray("ModulesInserted")[23], kBlock2);
  ASSERT_EQ(sdk.upgrades.size(), 1u);
  EXPECT_EQ(sdk.upgrades[0].contentId, "Block");
  EXPECT_EQ(sdk.upgrades[0].condition, ChangeCondition::ad_watch);
}

TEST_F(UpgradeTest, TheCabinCoreNeitherShowsNorClosesThePanel) {
  World w(library, data);
  UpgradeManager& panel = w.panel();
  // Opened by hand so that there is something the core's drag could wrongly close. The frames that
  // follow let the slides finish, so a tween seen later can only come from the drag.
  panel.OpenIris();
  w.Ticks(20);
  const float padBefore = w.PadX();
  Module* core = w.slots().CoreSlot()->moduleInserted.Get();
  w.Hold(core->gameObject(), w.Strip());
  EXPECT_FALSE(Tweens::IsTweening(panel.infoPad.Get()));
  w.Release(w.Strip());
  w.Ticks(20);
  EXPECT_TRUE(panel.IsIrisOpen());
  EXPECT_TRUE(panel.glowFX->ActiveSelf());
  EXPECT_FLOAT_EQ(w.PadX(), padBefore);
  EXPECT_EQ(w.slots().CoreSlot()->Number(), 24);
}

TEST_F(UpgradeTest, ClosingAClosedIrisOnlySlidesThePadOut) {
  World w(library, data);
  UpgradeManager& panel = w.panel();
  const float base = panel.baseInfoLocalPositionX;
  // The glow is set by hand to both states while the iris is closed. If closing touched it, one of
  // the two rounds would find it changed.
  for (bool glow : {true, false}) {
    panel.glowFX->SetActive(glow);
    panel.CloseIris();
    EXPECT_FALSE(Tweens::IsTweening(panel.leftIrisPart.Get()));
    EXPECT_FALSE(Tweens::IsTweening(panel.rightIrisPart.Get()));
    // The pad's slide is started without asking where the pad is: in the second round it already
    // stands at the outer position and is tweened all the same.
    EXPECT_TRUE(Tweens::IsTweening(panel.infoPad.Get()));
    w.Ticks(20);
    EXPECT_EQ(panel.glowFX->ActiveSelf(), glow);
    EXPECT_FLOAT_EQ(w.PadX(), base + UpgradeManager::kPadSlide);
  }
  // Closing while the iris is still opening ends with it closed and the glow off.
  panel.OpenIris();
  // Five frames are well short of the 0.3 s slide, so the close has to take over from halves that
  // are still moving apart.
  w.Ticks(5);
  panel.CloseIris();
  w.Ticks(20);
  EXPECT_FALSE(panel.IsIrisOpen());
  EXPECT_FALSE(panel.glowFX->ActiveSelf());
  EXPECT_FLOAT_EQ(panel.leftIrisPart->LocalPosition().x, 0.0f);
}

TEST_F(UpgradeTest, ThePadAndTheReportReadTheLevelFromTheAssetNames) {
  World w(library, data);
  // Engine_3 -> Engine_4 of the shipped table.
  const InventoryItemSO& three = *w.inventory().GetItemSO(kEngine3);
  // Takes the item being upgraded and shows the level of its successor, but the cost is the item's
  // own. The report below works the other way round and takes the item already reached.
  w.panel().ShowUpgradeInfo(three);
  EXPECT_EQ(w.panel().levelText->Text(), "4");
  EXPECT_EQ(w.panel().costText->Text(), std::to_string(three.upgradeCost));
  UpgradeUtilities::SendItemUpgraded(*w.inventory().GetItemSO(kEngine4),
                                     ChangeCondition::milestone);
  ASSERT_EQ(sdk.upgrades.size(), 1u);
  EXPECT_EQ(sdk.upgrades[0].contentId, "Engine");
  EXPECT_EQ(sdk.upgrades[0].level, 4);
  EXPECT_EQ(sdk.upgrades[0].condition, ChangeCondition::milestone);
  EXPECT_EQ(Logged("Upgraded Item Engine to Level: 4"), 1);
  struct Case {
    const char *item, *next, *label;
  };
  // The label is the number after the underscore: both digits of "10" are kept, "02" loses its
  // leading zero, and a suffix that is no number is shown as it stands.
  for (Case c : {Case{"Gun_3", "Gun_4", "4"}, Case{"Gun_9", "Gun_10", "10"},
                 Case{"Gun_1", "Gun_02", "2"}, Case{"Gun_1", "Gun_X", "X"}}) {
    EXPECT_EQ(UpgradeManager::LevelLabel(c.item, c.next), c.label) << c.item << " " << c.next;
  }
}

TEST_F(UpgradeTest, ATopLevelItemGetsNoPanelAndNoUpgrade) {
  World w(library, data);
  // Far more than enough, so the refusal can only come from the item having no next level.
  w.money().moneyCount = 100000;
  w.inventory().AddItem(kEngine4, 1);
  const float padBefore = w.PadX();
  w.Hold(w.Entry(kEngine4), w.Strip());
  EXPECT_FALSE(Tweens::IsTweening(w.panel().infoPad.Get()));
  EXPECT_FALSE(w.panel().IsIrisOpen());
  // Pointer 0 is the one Hold presses with, so this is the module now being dragged.
  Module* dragged = EventSystem::Get(w.scene).PointerDrag(0)->GetComponent<Module>();
  ASSERT_NE(dragged, nullptr);
  EXPECT_FALSE(UpgradeUtilities::Upgrade(*dragged, ChangeCondition::buy));
  EXPECT_EQ(w.money().moneyCount, 100000);
  w.Release(w.Strip());
  w.Ticks(20);
  EXPECT_EQ(w.inventory().CountOf(kEngine4), 1);
  EXPECT_NE(w.PadX(), padBefore) << "the drag end slides the pad out all the same";
  EXPECT_TRUE(sdk.upgrades.empty());
}

TEST_F(UpgradeTest, AClosedZoneTakesNoDropTheModuleFliesBack) {
  World w(library, data);
  w.money().moneyCount = kEngineCost - 1;
  ASSERT_GT(w.Command("drag-item", {"3", "upgrade"}), 0);
  // The flight back takes time; the engine is counted once it has landed.
  w.Ticks(20);
  EXPECT_EQ(w.inventory().CountOf(kEngine), 1);
  EXPECT_EQ(w.inventory().GetItemWithID(kEngine2), nullptr);
  EXPECT_EQ(w.money().moneyCount, kEngineCost - 1);
  EXPECT_TRUE(sdk.upgrades.empty());
}

TEST_F(UpgradeTest, DragSlotMovesAPlacedBlockToAnotherValidCell) {
  World w(library, data);
  Module* block = w.S(26)->moduleInserted.Get();
  ASSERT_NE(block, nullptr);
  std::string error;
  ASSERT_GT(w.Command("drag-slot", {"26", "slot", "22"}, &error), 0) << error;
  w.Ticks(2);
  EXPECT_EQ(w.S(26)->moduleInserted.Get(), nullptr);
  // The same object as before: a move keeps the module, while an upgrade destroys it and builds
  // another.
  EXPECT_EQ(w.S(22)->moduleInserted.Get(), block);
  EXPECT_EQ(block->GetLastSlot(), w.S(22));
  EXPECT_EQ(block->transform()->Position(), w.S(22)->transform()->Position());
  EXPECT_EQ(w.inventory().CountOf(kBlock), 2);
  EXPECT_EQ(StoredPrefs::GetIntArray("ModulesInserted")[22], kBlock);
  EXPECT_EQ(StoredPrefs::GetIntArray("ModulesInserted")[26], 0);
  // And off the car into the inventory.
  ASSERT_GT(w.Command("drag-slot", {"22", "inventory"}, &error), 0) << error;
  // The module flies to the strip, so this takes more frames than the drop on a slot. The count
  // then goes from 2 to 3.
  w.Ticks(20);
  EXPECT_EQ(w.S(22)->moduleInserted.Get(), nullptr);
  EXPECT_EQ(w.inventory().CountOf(kBlock), 3);
}

TEST_F(UpgradeTest, GarageCommandsRefuseBadArguments) {
  World w(library, data);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* says;
  };
  // Besides unknown ids and slots these cover a wrong target word, missing arguments, a count of 0
  // and a number too large for 32 bits. "inventory" is a target for drag-slot but not for
  // drag-item, whose item is already there.
  const Case cases[] = {
      {"drag-item", {"99", "slot", "33"}, "no entry of item 99"},
      {"drag-item", {"x", "slot", "33"}, "not a number"},
      {"drag-item", {"3", "slot", "70"}, "no slot 70"},
      {"drag-item", {"3", "slots", "3"}, "usage: drag-item"},
      {"drag-item", {"3", "inventory"}, "usage: drag-item"},
      {"drag-item", {"3"}, "usage: drag-item"},
      {"drag-slot", {"40", "slot", "3"}, "no module is anchored on slot 40"},
      {"drag-slot", {"26", "slot", "-1"}, "no slot -1"},
      {"drag-slot", {"26", "garage"}, "usage: drag-slot"},
      {"add-money", {"ten"}, "usage: add-money"},
      {"add-money", {}, "usage: add-money"},
      {"add-money", {"99999999999"}, "usage: add-money"},
      {"add-item", {"3", "0"}, "usage: add-item"},
      {"add-item", {"3"}, "usage: add-item"},
      {"add-item", {"0", "1"}, "not in the item table"},
      {"add-item", {"47", "1"}, "not in the item table"},
  };
  // Taken before the bad commands, so that comparing afterwards proves none of them changed the
  // saved inventory on its way to the refusal.
  const std::vector<int32_t> saved = StoredPrefs::GetIntArray("InventoryItems");
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ScriptHooks::RunCommand(c.name, c.args, error), -1) << c.name << " " << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  w.Ticks(2);
  EXPECT_TRUE(UiTestDriver::Get(w.scene).Idle()) << "nothing was queued";
  EXPECT_EQ(StoredPrefs::GetIntArray("InventoryItems"), saved);
  // The good forms.
  EXPECT_EQ(w.Command("add-item", {"2", "3"}), 1);
  // The first run starts with 2 wheels, and 3 more make 5.
  EXPECT_EQ(w.inventory().CountOf(kWheel), 5);
  EXPECT_EQ(w.Command("add-money", {"-40"}), 2);
  // A negative amount is accepted and the balance may drop below zero: 0 - 40 = -40.
  EXPECT_EQ(w.money().moneyCount, -40);
  // The spawner's money action goes through the same one way money changes.
  auto* spawner = w.scene.CreateObject("Spawner")->AddComponent<ItemSpawner>();
  spawner->money = 70;
  spawner->AddMoney();
  EXPECT_EQ(w.money().moneyCount, -40) << "never within the call";
  w.Ticks(1);
  // The credit of 70 lands on the next frame: -40 + 70 = 30.
  EXPECT_EQ(w.money().moneyCount, 30);
}

TEST_F(UpgradeTest, TheMoneyCounterShowsTheSavedBalanceAfterARestart) {
  {
    // The inner block destroys this World before the next one is built on the same folder, which
    // is what makes the second a restart.
    World w(library, data);
    GameObject* canvas = w.scene.Find("Game/MoneyCanvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_NE(canvas->GetComponent<CanvasGroup>(), nullptr);
    EXPECT_EQ(canvas->GetComponent<MoneyManager>(), &w.money());
    EXPECT_GE(w.money().moneyText->fontSize, 64.0f) << "a big readable number";
    nlohmann::json dump;
    ScriptHooks::CollectDump(dump);
    EXPECT_EQ(dump["money"], 0);
    EXPECT_EQ(dump["moneyShown"], 0);
    // A delayed credit waits in game time.
    w.money().ChangeCurrentAmount(250, 0.5f, false);
    // The balance is checked after 24 frames and again after 36, once on each side of the half
    // second delay.
    w.Ticks(24);
    EXPECT_EQ(w.money().moneyCount, 0);
    w.Ticks(12);
    EXPECT_EQ(w.money().moneyCount, 250);
    // The number on screen counts up behind the real balance, so it needs more frames before the
    // two agree.
    w.Ticks(30);
    ScriptHooks::CollectDump(dump);
    EXPECT_EQ(dump["moneyShown"], 250);
  }
  // Built without the unlock, whose 40 frames would let the count-up finish before the test could
  // catch it halfway.
  World w(library, data, false);
  EXPECT_EQ(w.money().moneyCount, 250);
  w.Ticks(6);
  const int counting = w.money().ShownAmount();
  EXPECT_GT(counting, 0);
  EXPECT_LT(counting, 250) << "the start-up count-up from 0";
  w.Ticks(30);
  EXPECT_EQ(w.money().ShownAmount(), 250);
  EXPECT_EQ(w.money().moneyText->Text(), "250");
}

}  // namespace
