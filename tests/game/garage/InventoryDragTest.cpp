// The garage's drag and drop and inventory on the shipped content: real pointer gestures
// through the event system, the flight back to the inventory, and the saved counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GarageWorld.h"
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
#include "platform/Engine.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "ShippedItems.h"

namespace fs = std::filesystem;
using namespace scrap;

namespace {


/// The saved counts: the given leading ids, zero for the rest of the item table.
std::vector<int32_t> Counts(std::vector<int32_t> leading, int tableSize) {
  leading.resize(static_cast<size_t>(tableSize), 0);
  return leading;
}

using test::GarageWorld;

class InventoryDragTest : public ::testing::Test {
 protected:
  InventoryDragTest() : data(test::MakeTempDir("inventory")), library(SCRAPLINE_SOURCE_CONTENT) {
    Log::SetEchoToStderr(false);
    sink = Log::AddSink([this](LogLevel, std::string_view m) { logs.emplace_back(m); });
  }
  ~InventoryDragTest() override {
    Log::RemoveSink(sink);
    Log::SetEchoToStderr(true);
    fs::remove_all(data);
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : logs) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::string data;
  ContentLibrary library;
  std::vector<std::string> logs;
  int sink = 0;
};

TEST_F(InventoryDragTest, DragFromEntryOntoCompatibleSlotInsertsItAndTakesOne) {
  GarageWorld w(library, data);
  ASSERT_EQ(w.inventory().CountOf(kWheel), 2);
  UiTestDriver::Get(w.scene).Drag(w.Entry(kWheel), w.Cell(14));
  w.RunDriver();
  w.Ticks(2);

  Slot* s14 = w.slots().GetSlotByNumber(14);
  ASSERT_NE(s14->sideModuleInserted.Get(), nullptr);
  Module* wheel = s14->sideModuleInserted.Get();
  EXPECT_EQ(wheel->itemID(), kWheel);
  EXPECT_TRUE(wheel->isInstalled);
  EXPECT_EQ(wheel->transform()->Parent(), w.slots().moduleSorter->middleParent.Get());
  EXPECT_EQ(wheel->transform()->Position(), s14->transform()->Position());
  EXPECT_TRUE(wheel->imgFunctional->raycastTarget);
  EXPECT_EQ(w.inventory().CountOf(kWheel), 1);
  // The drop saved both the grid and the counts.
  EXPECT_EQ(StoredPrefs::GetIntArray("InventoryItems"),
            Counts({0, 2, 1, 1}, w.inventory().itemsSO.Count()));
  EXPECT_EQ(StoredPrefs::GetIntArray("SideModulesInserted")[14], kWheel);
  // The count label hides at 1.
  EXPECT_FALSE(w.inventory().GetItemWithID(kWheel)->countText->gameObject()->ActiveSelf());
  EXPECT_TRUE(w.inventory().GetItemWithID(kBlock)->countText->gameObject()->ActiveSelf());
  EXPECT_EQ(w.inventory().GetItemWithID(kBlock)->countText->Text(), "2");
}

TEST_F(InventoryDragTest, PickedUpAndDroppedOnItsOwnCellLeavesTheGridAsItWas) {
  GarageWorld w(library, data);
  UiTestDriver& d = UiTestDriver::Get(w.scene);
  d.Drag(w.Entry(kBlock), w.Cell(33));
  w.RunDriver();
  w.Ticks(2);
  Module* block = w.slots().GetSlotByNumber(33)->moduleInserted.Get();
  ASSERT_NE(block, nullptr);
  auto masks = [&] {
    std::vector<int32_t> out;
    for (int n = 0; n < 70; ++n) out.push_back(w.slots().GetSlotByNumber(n)->typesPlaceable);
    return out;
  };
  const std::vector<int32_t> before = masks();
  // Pick it up again and let go a little to the side, still over its own cell.
  const Vector2 c = UiTestDriver::ScreenCenter(w.Cell(33));
  d.DragBetween(c, c + Vector2(12, 0), 4);
  w.RunDriver();
  w.Ticks(3);
  EXPECT_EQ(w.slots().GetSlotByNumber(33)->moduleInserted.Get(), block);
  EXPECT_EQ(masks(), before);
  EXPECT_EQ(w.inventory().CountOf(kBlock), 1);
  EXPECT_EQ(StoredPrefs::GetIntArray("ModulesInserted")[33], kBlock);
}

TEST_F(InventoryDragTest, DropOffTheGridFliesBackIn02SecondsThroughAPlaceholder) {
  GarageWorld w(library, data);
  ASSERT_EQ(w.Holder(), (std::vector<std::string>{"Body Block", "Wheel", "Engine"}));
  // The only engine: its entry goes when it is taken, a placeholder holds its place.
  UiTestDriver::Get(w.scene).Drag(w.Entry(kEngine), w.Find("Backdrop"));
  w.RunDriver();  // the release has been seen
  EXPECT_EQ(w.inventory().GetItemWithID(kEngine), nullptr);
  // The save at the drop already counts the engine in flight: quitting now loses nothing.
  EXPECT_EQ(StoredPrefs::GetIntArray("InventoryItems"),
            Counts({0, 2, 2, 1}, w.inventory().itemsSO.Count()));
  Module* flying = nullptr;
  for (Module* m : w.Modules()) {
    if (m->itemID() == kEngine) flying = m;
  }
  ASSERT_NE(flying, nullptr);
  Ref<Module> ref = flying;
  EXPECT_TRUE(flying->IsReturning());
  EXPECT_FALSE(flying->imgFunctional->raycastTarget);
  w.Ticks(1);
  std::vector<std::string> during = w.Holder();
  ASSERT_EQ(during.size(), 3u);
  EXPECT_EQ(during.back(), "DummyItem");
  const Vector3 dummyAt = w.Find("Inventory/Holder/DummyItem")->transform()->Position();
  w.Ticks(6);  // 0.1 s into the flight
  ASSERT_TRUE(ref);
  EXPECT_LT(ref->transform()->LocalScale().x, 1.0f);
  w.Ticks(8);  // past 0.2 s
  EXPECT_FALSE(ref);
  EXPECT_EQ(w.Holder(), (std::vector<std::string>{"Body Block", "Wheel", "Engine"}));
  EXPECT_EQ(w.inventory().CountOf(kEngine), 1);
  w.Ticks(1);
  EXPECT_EQ(w.Entry(kEngine)->transform()->Position(), dummyAt);
  EXPECT_EQ(StoredPrefs::GetIntArray("InventoryItems"),
            Counts({0, 2, 2, 1}, w.inventory().itemsSO.Count()));
}

TEST_F(InventoryDragTest, InstalledModuleDroppedOnAFailedCellGoesBackToTheInventory) {
  GarageWorld w(library, data);
  Module* block = w.slots().GetSlotByNumber(26)->moduleInserted.Get();
  ASSERT_NE(block, nullptr);
  Ref<Module> ref = block;
  // Slot 0 is outside the buildable area: the check fails there.
  UiTestDriver::Get(w.scene).Drag(block->gameObject(), w.Cell(0));
  w.RunDriver();
  EXPECT_EQ(w.slots().GetSlotByNumber(26)->moduleInserted.Get(), nullptr);
  EXPECT_EQ(w.slots().GetSlotByNumber(0)->moduleInserted.Get(), nullptr);
  w.Ticks(20);
  EXPECT_FALSE(ref);
  EXPECT_EQ(w.inventory().CountOf(kBlock), 3);
  EXPECT_EQ(StoredPrefs::GetIntArray("ModulesInserted")[26], 0);
  EXPECT_EQ(StoredPrefs::GetIntArray("InventoryItems")[kBlock], 3);
}

TEST_F(InventoryDragTest, CabinCoreDraggedOffReturnsToItsSlot) {
  GarageWorld w(library, data);
  Slot* home = w.slots().CoreSlot();
  ASSERT_NE(home, nullptr);
  ASSERT_EQ(home->Number(), 24);
  Module* core = home->moduleInserted.Get();
  UiTestDriver::Get(w.scene).Drag(core->gameObject(), w.Find("Backdrop"));
  w.RunDriver();
  w.Ticks(20);
  ASSERT_NE(w.slots().CoreSlot(), nullptr);
  EXPECT_EQ(w.slots().CoreSlot()->Number(), 24);
  EXPECT_EQ(home->moduleInserted.Get(), core);
  EXPECT_EQ(core->transform()->Position(), home->transform()->Position());
  EXPECT_EQ(core->transform()->Parent(), w.slots().moduleSorter->frontParent.Get());
  EXPECT_FALSE(core->IsReturning());
  EXPECT_EQ(Settings::GetInt("CabinModuleSlot"), 24);
  EXPECT_EQ(w.inventory().CountOf(kBlock), 2);
}

TEST_F(InventoryDragTest, WhileDraggingOtherModulesIgnoreThePointer) {
  GarageWorld w(library, data);
  UiTestDriver& d = UiTestDriver::Get(w.scene);
  GameObject* entry = w.Entry(kBlock);
  Module* placed = w.slots().GetSlotByNumber(23)->moduleInserted.Get();
  const Vector2 from = UiTestDriver::ScreenCenter(entry);
  const Vector2 over = UiTestDriver::ScreenCenter(placed->gameObject());
  d.PressAt(from);
  // Move to a placed block and hold there: it is under the pointer but must not take it.
  for (int i = 1; i <= 6; ++i) {
    w.scene.GetInput().QueuePointer(
        {0, PointerPhase::Move, from + (over - from) * (static_cast<float>(i) / 6.0f)});
    w.Ticks(1);
  }
  EventSystem& events = EventSystem::Get(w.scene);
  GameObject* dragged = events.PointerDrag(0);
  ASSERT_NE(dragged, nullptr);
  Module* dm = dragged->GetComponent<Module>();
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(dm->itemID(), kBlock);
  EXPECT_EQ(events.PointerPress(0), dragged);
  EXPECT_EQ(dragged->transform()->Parent(), w.slots().moduleSorter->transform());
  for (Module* m : w.Modules()) EXPECT_FALSE(m->imgFunctional->raycastTarget) << m->itemID();
  EXPECT_EQ(events.RaycastObject(over), w.Cell(23));
  // Slot 23 holds a block: the check fails, so the module follows the pointer.
  EXPECT_FALSE(dm->snapToSlot);
  EXPECT_EQ(dm->targetSlot.Get(), w.Cell(23));
  d.Release();
  w.RunDriver();
  for (Module* m : w.Modules()) {
    if (!m->IsReturning()) {
      EXPECT_TRUE(m->imgFunctional->raycastTarget) << m->itemID();
    }
  }
  EXPECT_EQ(w.slots().GetSlotByNumber(23)->moduleInserted.Get(), placed);
  w.Ticks(20);
  EXPECT_EQ(w.inventory().CountOf(kBlock), 2);
}

TEST_F(InventoryDragTest, CountsSurviveARestartAndOddSavedArraysAreReadAsFarAsTheyGo) {
  {
    GarageWorld w(library, data);
    w.inventory().AddItem(kEngine, 4);
    w.inventory().AddItem(kBlock, -2);  // takes the entry away
    EXPECT_EQ(w.inventory().GetItemWithID(kBlock), nullptr);
    w.Ticks(2);
  }
  {
    GarageWorld w(library, data);
    EXPECT_EQ(w.Holder(), (std::vector<std::string>{"Wheel", "Engine"}));
    EXPECT_EQ(w.inventory().CountOf(kWheel), 2);
    EXPECT_EQ(w.inventory().CountOf(kEngine), 5);
    EXPECT_EQ(w.inventory().GetItemWithID(kEngine)->countText->Text(), "5");

    struct Case {
      std::vector<int32_t> saved;
      std::vector<int> counts;  // per id 1..3 after loading
      bool warns;
    };
    const int ids = w.inventory().itemsSO.Count();
    std::vector<int32_t> longer = Counts({0, 1}, ids);
    longer.insert(longer.end(), {5, 7});
    const Case cases[] = {
        {{0, 0, 3}, {0, 3, 0}, true},                    // shorter: one entry of id 2
        {longer, {1, 0, 0}, true},                       // longer: the extra ids are not items
        {Counts({9, -4, 0, 2}, ids), {0, 0, 2}, false},  // id 0 and counts of 0 or less skipped
        {{}, {0, 0, 0}, false},                          // empty
    };
    for (const Case& c : cases) {
      w.inventory().ClearInventory();
      w.Ticks(1);
      logs.clear();
      StoredPrefs::SetIntArray(InventoryManager::kSaveKey, c.saved);
      w.inventory().LoadInventory();
      for (int id = 1; id <= 3; ++id) {
        EXPECT_EQ(w.inventory().CountOf(id), c.counts[static_cast<size_t>(id - 1)])
            << c.saved.size() << " id " << id;
      }
      EXPECT_EQ(Logged("only the first"), c.warns) << c.saved.size();
    }
    // Text that is not an int array at all reads as empty, with its own log line.
    w.inventory().ClearInventory();
    Settings::SetString(InventoryManager::kSaveKey, "not base64!");
    logs.clear();
    w.inventory().LoadInventory();
    EXPECT_TRUE(w.inventory().inventoryItems.empty());
    EXPECT_TRUE(Logged("InventoryItems"));
  }
}

TEST_F(InventoryDragTest, AddItemEdgeCasesChangeNothing) {
  GarageWorld w(library, data);
  InventoryManager& inv = w.inventory();
  const std::vector<int32_t> before = StoredPrefs::GetIntArray("InventoryItems");
  struct Case {
    int id, count;
    const char* log;  // part of the log line, or "" for none
  };
  const Case cases[] = {
      {0, 5, ""},       // id 0 is never an item
      {kBlock, 0, ""},  // nothing to add
      {99, 1, "not in the item table"},
      {-1, 1, "not in the item table"},
  };
  for (const Case& c : cases) {
    logs.clear();
    inv.AddItem(c.id, c.count);
    EXPECT_EQ(StoredPrefs::GetIntArray("InventoryItems"), before) << c.id << " " << c.count;
    EXPECT_EQ(inv.inventoryItems.size(), 3u);
    if (*c.log) {
      EXPECT_TRUE(Logged(c.log)) << c.id;
    }
  }
  // Taking from an item the player has none of: nothing happens, no debt is kept.
  inv.AddItem(kEngine, -1);  // the only engine: its entry goes
  w.Ticks(1);
  logs.clear();
  inv.AddItem(kEngine, -1);
  EXPECT_EQ(inv.GetItemWithID(kEngine), nullptr);
  EXPECT_TRUE(Logged("No inventory entry"));
  EXPECT_EQ(StoredPrefs::GetIntArray("InventoryItems")[kEngine], 0);
  // RemoveItem of an id with no entry only logs.
  logs.clear();
  inv.RemoveItem(kEngine);
  EXPECT_TRUE(Logged("Wut?"));
  // By definition: an upgraded new entry carries the badge and shines; taking one hides it.
  inv.AddItem(inv.GetItemByName("Engine"), 2, true);
  InventoryItem* engine = inv.GetItemWithID(kEngine);
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->newMark->ActiveSelf());
  EXPECT_TRUE(engine->iconImg->gameObject()->GetComponent<UIShiny>()->Enabled());
  engine->ChangeCount(-1);
  EXPECT_FALSE(engine->newMark->ActiveSelf());
  w.Ticks(static_cast<int>(InventoryItem::kShineSeconds * 60) + 2);
  EXPECT_FALSE(engine->iconImg->gameObject()->GetComponent<UIShiny>()->Enabled());
  EXPECT_EQ(inv.GetItemID(nullptr), 0);
  InventoryItemSO stranger;
  stranger.name = "Nothing_1";
  inv.AddItem(&stranger, 1, false);
  EXPECT_EQ(inv.inventoryItems.size(), 3u);
  // The script command: bad ids are refused, good ones add and take.
  std::string error;
  EXPECT_EQ(ScriptHooks::RunCommand("item", {"0", "1"}, error), -1);
  EXPECT_EQ(ScriptHooks::RunCommand("item", {"2", "x"}, error), -1);
  EXPECT_EQ(ScriptHooks::RunCommand("item", {"1", "3"}, error), 1);
  EXPECT_EQ(inv.CountOf(kBlock), 5);
  EXPECT_EQ(ScriptHooks::RunCommand("item", {"1", "-5"}, error), 1);
  EXPECT_EQ(inv.CountOf(kBlock), 0);
}

TEST_F(InventoryDragTest, LockedEntryCannotBeDraggedAndAddingPunchesTheIcon) {
  GarageWorld w(library, data);
  InventoryManager& inv = w.inventory();
  inv.ClearInventory();
  w.Ticks(1);
  inv.itemsSO.MutableItems()[kEngine].isLocked = true;
  inv.AddItem(kEngine, 2);
  InventoryItem* locked = inv.GetItemWithID(kEngine);
  ASSERT_NE(locked, nullptr);
  EXPECT_TRUE(locked->isAD);
  ASSERT_NE(locked->gameObject()->SourceTemplate(), nullptr);
  EXPECT_EQ(locked->gameObject()->SourceTemplate()->Path(),
            "templates/garage/InventoryItemAD.json");
  const size_t before = w.Modules().size();
  UiTestDriver::Get(w.scene).Drag(locked->gameObject(), w.Cell(33));
  w.RunDriver();
  w.Ticks(20);
  EXPECT_EQ(w.Modules().size(), before);
  EXPECT_EQ(inv.CountOf(kEngine), 2);
  // Adding to an entry punches its icon, and the punch ends on the icon's own scale.
  w.Ticks(30);
  Transform* icon = locked->iconImg->transform();
  inv.AddItem(kEngine, 1);
  EXPECT_TRUE(Tweens::IsTweening(icon));
  w.Ticks(30);
  EXPECT_FALSE(Tweens::IsTweening(icon));
  EXPECT_EQ(icon->LocalScale(), Vector3(1.0f));
}

TEST_F(InventoryDragTest, TheGameDragsAnInventoryWheelOntoTheCarFromAScript) {
  std::string script = data + "/s.txt";
  std::ofstream(script) << "wait 0.2\n"
                           "drag Game/Garage/Inventory/Holder/Wheel "
                           "Game/Garage/SlotLayer/SlotGrid/Slot14\n"
                           "item 3 2\n"
                           "wait 0.2\ndump\nquit\n";
  auto r = test::RunScrapline("--headless --script '" + script + "' --data-dir '" + data + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  nlohmann::json dump = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
  bool wheelOn14 = false;
  for (const auto& e : dump.at("garage")["modules"])
    wheelOn14 |= e["slot"] == 14 && e["side"] == kWheel;
  EXPECT_TRUE(wheelOn14);
  EXPECT_EQ(dump.at("inventory"),
            nlohmann::json::parse(R"([{"id":1,"count":2},{"id":2,"count":1},{"id":3,"count":3}])"));
}

}  // namespace
