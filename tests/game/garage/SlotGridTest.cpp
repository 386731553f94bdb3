/*
 * Checks that garage slots stay in step with the grid model and that a loadout survives saving,
 * loading and upgrading. The tests place and eject modules through the shared garage fixture, then
 * read back each slot's mask, which holds the mount types it still accepts, with 0 meaning nothing
 * may go there. The loading tests first write three settings keys, then call LoadSlots and run
 * EndFrame before they look at the slots. Slots are numbered ten to a row from 0, so slot 23 is
 * column 3 of row 2 and slot 33 lies directly above it.
 */
#include <gtest/gtest.h>

#include "GarageFixture.h"
#include "game/core/StoredPrefs.h"
#include "game/garage/InventoryManager.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

using namespace scrap;
using scrap::test::GarageFixture;

namespace {

// Masks are compared through these bits where a test cares about a few mount types only, so other
// bits in the same cell can't fail it.
constexpr int32_t kSideBits = Bits(MountType::Side), kWheelBits = Bits(MountType::Wheel), kCoreBits = Bits(MountType::Core);

class SlotGridTest : public ::testing::Test, public GarageFixture {
 protected:
  // The core two cells wide on slots 24-25 (row 2), as the first-run loadout has it.
  void PlaceCore() { core = Place(MountType::Core, 24, {2, 1}); }
  // Stays null until PlaceCore runs; a test that needs the core calls it first, before placing the
  // modules around it.
  Module* core = nullptr;
};

TEST_F(SlotGridTest, NumbersCoordinatesAndBounds) {
  // Seven rows of ten make 70 slots, so 69 is the last valid number. Both 70 and -1 must give
  // null, not a neighbouring element.
  EXPECT_EQ(manager->slotList.size(), 70u);
  EXPECT_EQ(manager->GetSlotByNumber(70), nullptr);
  EXPECT_EQ(manager->GetSlotByNumber(-1), nullptr);
  EXPECT_EQ(manager->GetSlotByNumber(13)->neighbor_UP.Get(), manager->GetSlotByNumber(23));
  // The lookup is indexed by column and then row: [3][1] is 1 * 10 + 3 = 13. GetGridCoords keeps
  // the same order, so slot 47 is (7, 4).
  EXPECT_EQ(manager->slotsCoords[3][1].Get(), S(13));
  EXPECT_EQ(GridHelper::Instance()->GetGridCoords(*S(47)), Vector2(7, 4));
}

// The grid's rules live in the grid model (GridModelTest); here the slots must read as the
// model they make and take back what the model changes.
TEST_F(SlotGridTest, TheSlotsAreTheModelTheyMake) {
  PlaceCore();
  Place(MountType::Middle, 23);
  Place(MountType::Middle, 22);
  Module* wheel = Place(MountType::Wheel, 22);
  ASSERT_NE(wheel, nullptr);
  // The model is taken once, with all four modules in place, and serves as the reference for the
  // manager's answers until the wheel is ejected.
  const GridModel model = manager->Model();
  ASSERT_EQ(model.cells.size(), 70u);
  for (int n = 0; n < 70; ++n) {
    const GridCell& c = model.cells[static_cast<size_t>(n)];
    EXPECT_EQ(c.mask, Mask(n)) << n;
    EXPECT_EQ(c.number, n);
    EXPECT_EQ(c.gridPosition, S(n)->GridPosition);
    // Links stop at the edges instead of wrapping: cell 59 has 69 above it and cell 60 has -1,
    // while cell 21 has 20 on its left and cell 20 has -1.
    EXPECT_EQ(c.up, n / 10 < 6 ? n + 10 : -1) << n;
    EXPECT_EQ(c.left, n % 10 > 0 ? n - 1 : -1) << n;
  }
  EXPECT_EQ(model.cells[24].main.type, MountType::Core);
  EXPECT_EQ(model.cells[24].main.size, (Vector2Int{2, 1}));
  EXPECT_EQ(model.cells[22].side.type, MountType::Wheel);
  EXPECT_EQ(model.CoreCell(), 24);
  // Every answer the manager gives is the model's, mapped to the slots.
  const Module* pieces[] = {MakeModule(MountType::Middle), MakeModule(MountType::Wheel),
                            MakeModule(MountType::Side, {2, 1}), MakeModule(MountType::Top)};
  for (const Module* m : pieces) {
    std::vector<Slot*> expected;
    // The vectors are compared whole, so the manager must also keep the order in which the model
    // lists the cells.
    for (int n : model.Compatible(SlotManager::PieceOf(*m))) expected.push_back(S(n));
    EXPECT_EQ(manager->CompatibleSlots(m), expected);
    for (int n = 0; n < 70; ++n) {
      EXPECT_EQ(manager->CheckPlaceability(S(n), m, m->size),
                model.Check(n, SlotManager::PieceOf(*m)).placeable)
          << n;
    }
  }
  // With a core on the grid, a second one has nowhere to go.
  EXPECT_TRUE(manager->CompatibleSlots(MakeModule(MountType::Core, {2, 1})).empty());
  // An ejection through the slots changes them exactly as the model's ejection does.
  GridModel ejected = manager->Model();
  ejected.Eject(22, ejected.cells[22].side);
  Eject(wheel);
  for (int n = 0; n < 70; ++n) EXPECT_EQ(Mask(n), ejected.cells[static_cast<size_t>(n)].mask) << n;
  EXPECT_EQ(S(22)->sideModuleInserted.Get(), nullptr);
}

TEST_F(SlotGridTest, AWheelWithoutItsBlockStillCoversItsCells) {
  PlaceCore();
  Module* block = Place(MountType::Middle, 23);
  // One cell wide and two high, so hung on slot 23 it also covers slot 13 below.
  Module* wheel = MakeModule(MountType::Wheel, {1, 2});
  ASSERT_TRUE(Drop(23, wheel));
  Eject(block);
  Eject(wheel);
  EXPECT_EQ(Mask(13) & (kCoreBits | kWheelBits), kCoreBits | kWheelBits) << "taken off, its lower cell is free again";
  // A saved loadout holding the wheel without its block: it covers the cell below again.
  wheel->LoadModule(S(23), 5);
  EXPECT_EQ(S(23)->sideModuleInserted.Get(), wheel);
  EXPECT_EQ(Mask(13), 0);
  // Slot 23 has no block now, yet it must not offer Side or Wheel, or a second wheel could be hung
  // where this one already is.
  EXPECT_EQ(Mask(23) & (kSideBits | kWheelBits), 0);
}

TEST_F(SlotGridTest, QueriesFindModulesByTypeAndSlot) {
  PlaceCore();
  Module* a = Place(MountType::Middle, 23);
  Module* b = Place(MountType::Middle, 22);
  Module* w = Place(MountType::Wheel, 23);
  EXPECT_EQ(w, nullptr) << "the core cell beside it carries no Wheel";
  w = Place(MountType::Wheel, 22);
  ASSERT_NE(w, nullptr);
  // The result follows slot numbers, not the order of placing: 23 was filled first but comes after
  // 22.
  EXPECT_EQ(manager->GetSlotsWithModulesOfType(MountType::Middle),
            (std::vector<Slot*>{S(22), S(23)}));
  // Wheels sit in a slot's side place, so the search by type has to look there as well as at the
  // main module.
  EXPECT_EQ(manager->GetSlotsWithModulesOfType(MountType::Wheel), (std::vector<Slot*>{S(22)}));
  EXPECT_EQ(manager->GetInsertedSlot(a), S(23));
  EXPECT_EQ(manager->GetInsertedSlot(w), S(22));
  Eject(b);
  EXPECT_EQ(manager->GetInsertedSlot(b), nullptr);
  EXPECT_EQ(S(22)->sideModuleInserted.Get(), w) << "the wheel stays when its block goes";
  EXPECT_EQ(Mask(22) & (Bits(MountType::Core) | kSideBits | kWheelBits), Bits(MountType::Core))
      << "a freed cell, but the wheel still takes its place: nothing else may hang there";
}

}  // namespace

namespace {

// Adds the settings store to the garage so that loadouts can be written and read. The first frame
// is used up in the constructor; left to a test's own EndFrame, the registry's load would run over
// whatever that test had saved.
class LoadoutTest : public ::testing::Test, public GarageFixture {
 protected:
  LoadoutTest() {
    scene.AddSubsystem<SettingsStore>();
    Log::SetEchoToStderr(false);
    EndFrame();  // the registry's own first-frame load runs now, on the empty store
    Log::SetEchoToStderr(true);
  }
};

TEST_F(LoadoutTest, SaveWritesCoreSlotAndItemIdsPerSlot) {
  Module* core = MakeModule(MountType::Core, {2, 1}, 0);
  ASSERT_TRUE(Drop(24, core));
  Module* block = MakeModule(MountType::Middle, {1, 1}, 3);
  ASSERT_TRUE(Drop(23, block));
  Module* neighbour = MakeModule(MountType::Middle, {1, 1}, 3);
  ASSERT_TRUE(Drop(22, neighbour));
  Module* wheel = MakeModule(MountType::Wheel, {1, 1}, 7);
  // Slot 22 now holds two modules, so its ids must land at the same index of two arrays: 3 among
  // the modules and 7 among the sides.
  ASSERT_TRUE(Drop(22, wheel));
  Module* top = MakeModule(MountType::Top, {1, 1}, 9);
  ASSERT_TRUE(Drop(33, top));
  manager->SaveSlots();
  EXPECT_EQ(Settings::GetInt("CabinModuleSlot"), 24);
  std::vector<int32_t> modules = StoredPrefs::GetIntArray("ModulesInserted");
  std::vector<int32_t> sides = StoredPrefs::GetIntArray("SideModulesInserted");
  ASSERT_EQ(modules.size(), 70u);
  ASSERT_EQ(sides.size(), 70u);
  EXPECT_EQ(modules[23], 3);
  EXPECT_EQ(modules[22], 3);
  EXPECT_EQ(modules[33], 9);
  EXPECT_EQ(modules[24], 0) << "the core is stored by its slot number only";
  EXPECT_EQ(sides[22], 7);
  // Blocks on 22 and 23 and the top piece on 33 are the three non-zero entries, 70 - 3 = 67. The
  // core's own slot counts among the zeros.
  EXPECT_EQ(std::count(modules.begin(), modules.end(), 0), 67);
}

}  // namespace

namespace {

// Restores saved loadouts through real templates and an item table built in code.
class LoadSlotsTest : public LoadoutTest {
 protected:
  // The root folder doesn't exist, so the templates used here are the ones added below. The prefab
  // targets point into this library, which must stay alive while they are used.
  LoadSlotsTest() : library("/nonexistent") {
    const Template& core = library.AddTemplate(
        "templates/core.json",
        nlohmann::json::parse(
            R"({"components": [{"type": "Module", "mountType": "Core", "size": [2, 1]}]})"));
    const Template& block = library.AddTemplate(
        "templates/block.json",
        nlohmann::json::parse(R"({"components": [{"type": "Module", "mountType": "Middle"}]})"));
    const Template& wheel = library.AddTemplate(
        "templates/wheel.json",
        nlohmann::json::parse(R"({"components": [{"type": "Module", "mountType": "Wheel"}]})"));
    const Template& top = library.AddTemplate(
        "templates/top.json",
        nlohmann::json::parse(R"({"components": [{"type": "Module", "mountType": "Top"}]})"));
    // The core comes from this prefab and not from the item table, which is why a loadout stores
    // no item id for it.
    manager->cabinModulePrefab.target = &core;
    inventory = scene.CreateObject("Inventory")->AddComponent<InventoryManager>();
    MainManager::Instance()->inventoryManager = inventory;
    auto& items = inventory->itemsSO.MutableItems();
    // Ids 1 to 3 are usable. Index 0 stays blank because a 0 in a saved array means an empty slot.
    items.resize(4);
    items[1].name = "Block_1";
    items[1].prefab.target = &block;
    items[2].name = "Wheel_1";
    items[2].prefab.target = &wheel;
    items[3].name = "Top_1";
    items[3].prefab.target = &top;
  }
  // Writes the arrays exactly as given, without fitting them to the grid, so a test can store
  // lengths and ids that SaveSlots wouldn't produce.
  void Save(std::vector<int32_t> modules, std::vector<int32_t> sides, int core = 24) {
    Settings::SetInt("CabinModuleSlot", core);
    StoredPrefs::SetIntArray("ModulesInserted", modules);
    StoredPrefs::SetIntArray("SideModulesInserted", sides);
  }
  // Builds a full 70-entry array from slot and id pairs: {{23, 1}} gives zeros everywhere except a
  // 1 at index 23.
  std::vector<int32_t> Loadout(std::initializer_list<std::pair<int, int32_t>> entries) {
    std::vector<int32_t> v(70, 0);
    for (auto [slot, id] : entries) v[static_cast<size_t>(slot)] = id;
    return v;
  }
  ContentLibrary library;
  InventoryManager* inventory;
};

TEST_F(LoadSlotsTest, RestoresCoreFirstThenSlotsInOrderWithSidesAfterTheirBlock) {
  Save(Loadout({{23, 1}, {22, 1}, {33, 3}}), Loadout({{22, 2}}));
  manager->LoadSlots();
  EndFrame();
  ASSERT_NE(S(24)->moduleInserted.Get(), nullptr);
  EXPECT_TRUE(S(24)->moduleInserted->IsCore());
  EXPECT_EQ(Mask(25), 0) << "the core covers two cells";
  ASSERT_NE(S(23)->moduleInserted.Get(), nullptr);
  EXPECT_EQ(S(23)->moduleInserted->itemID(), 1);
  ASSERT_NE(S(22)->sideModuleInserted.Get(), nullptr);
  EXPECT_EQ(S(22)->sideModuleInserted->mountType, MountType::Wheel);
  ASSERT_NE(S(33)->moduleInserted.Get(), nullptr);
  EXPECT_EQ(Mask(33), 0) << "a top piece loads with its cell blocked, as when built";
  EXPECT_TRUE(S(33)->moduleInserted->isInstalled);
  manager->SaveSlots();
  // Saving straight after loading must give back the same array, or a loadout would change with
  // each restart.
  EXPECT_EQ(StoredPrefs::GetIntArray("ModulesInserted"), Loadout({{23, 1}, {22, 1}, {33, 3}}));
}

TEST_F(LoadSlotsTest, BadArraysAreReadDefensively) {
  struct Case {
    const char* what;
    std::vector<int32_t> modules;
    std::vector<int32_t> sides;
    int expectedBlocks;
  };
  std::vector<int32_t> longer = Loadout({{23, 1}});
  // Indices 70 to 89 all name a block, so reading past the grid would show up as more than the one
  // block expected from slot 23.
  longer.resize(90, 1);  // entries past the grid
  // Only 24 entries long, with the block at the last index, 23; slots 24 to 69 have no entry and
  // must read as empty.
  std::vector<int32_t> shorter = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  const Case cases[] = {
      {"longer than the grid", longer, {}, 1},
      {"shorter than the grid", shorter, Loadout({}), 1},
      {"negative and unknown ids", Loadout({{23, 1}, {22, -4}, {21, 99}}), Loadout({{23, -1}}), 1},
      {"empty loadout leaves only the core", {}, {}, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from a grid cleared of the previous one's blocks and core; otherwise
    // leftovers would be counted too.
    for (Slot* s : slots) {
      if (s->moduleInserted) SlotUtilities::SlotEject(s, s->moduleInserted.Get());
    }
    EndFrame();
    Save(c.modules, c.sides);
    LogCapture log;
    manager->LoadSlots();
    EndFrame();
    EXPECT_EQ(static_cast<int>(manager->GetSlotsWithModulesOfType(MountType::Middle).size()),
              c.expectedBlocks)
        << c.what;
    // The core has its own key, left at 24 in every case, so damaged or empty arrays must not cost
    // the player the core.
    EXPECT_NE(manager->CoreSlot(), nullptr) << c.what;
  }
}

// With no usable core slot the load must still finish, leaving the grid without a core and naming
// the rejected number in the log.
TEST_F(LoadSlotsTest, CoreSlotOutsideTheGridIsSkippedWithAWarning) {
  Save(Loadout({}), Loadout({}), 500);
  LogCapture log;
  manager->LoadSlots();
  EndFrame();
  EXPECT_EQ(manager->CoreSlot(), nullptr);
  EXPECT_TRUE(log.Contains("Saved cabin slot 500"));
}

}  // namespace

namespace {

TEST_F(LoadSlotsTest, UpgradeByDragLeavesTheNewModuleWithTheSameMasks) {
  Save(Loadout({{23, 1}, {22, 1}}), Loadout({}));
  manager->LoadSlots();
  EndFrame();
  // Recorded for all slots while the old block is still in place, since ejecting and inserting
  // also change the masks of cells around slot 22.
  std::vector<int32_t> before;
  for (Slot* s : slots) before.push_back(s->typesPlaceable);
  Module* old = S(22)->moduleInserted.Get();
  ASSERT_NE(old, nullptr);
  SlotUtilities::SlotEject(S(22), old);  // dragged onto the upgrade panel
  const Template& block = *inventory->itemsSO.Get(1)->prefab.Get();
  // The new module is built from the same block template, so any difference in the masks comes
  // from the swap itself. Its id is the 4 passed in, not one looked up from the template.
  Module* upgraded = manager->PostUpgradeInsert(block, S(22), 4);
  ASSERT_NE(upgraded, nullptr);
  EXPECT_EQ(S(22)->moduleInserted.Get(), upgraded);
  EXPECT_EQ(upgraded->itemID(), 4);
  EXPECT_EQ(upgraded->GetLastSlot(), S(22));
  EXPECT_TRUE(upgraded->isInstalled);
  std::vector<int32_t> after;
  for (Slot* s : slots) after.push_back(s->typesPlaceable);
  EXPECT_EQ(after, before);
}

}  // namespace
