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

constexpr int32_t M = Bits(MountType::Middle), SD = Bits(MountType::Side),
                  W = Bits(MountType::Wheel), F = Bits(MountType::Front), R = Bits(MountType::Rear),
                  T = Bits(MountType::Top), C = Bits(MountType::Core);

class SlotGridTest : public ::testing::Test, public GarageFixture {
 protected:
  // The core two cells wide on slots 24-25 (row 2), as the first-run loadout has it.
  void PlaceCore() { core = Place(MountType::Core, 24, {2, 1}); }
  Module* core = nullptr;
};

TEST_F(SlotGridTest, NumbersCoordinatesAndBounds) {
  EXPECT_EQ(manager->slotList.size(), 70u);
  EXPECT_EQ(manager->GetSlotByNumber(70), nullptr);
  EXPECT_EQ(manager->GetSlotByNumber(-1), nullptr);
  EXPECT_EQ(manager->GetSlotByNumber(13)->neighbor_UP.Get(), manager->GetSlotByNumber(23));
  EXPECT_EQ(manager->slotsCoords[3][1].Get(), S(13));
  EXPECT_EQ(GridHelper::Instance()->GetGridCoords(*S(47)), Vector2(7, 4));
}

TEST_F(SlotGridTest, PlacementRulesByMountType) {
  struct Case {
    const char* what;
    MountType type;
    Vector2Int size;
    bool doubleSlotted;
    int slot;
    int32_t mask;  // mask given to the slot before the check
    bool expected;
  };
  const Case cases[] = {
      {"no mount type is never placeable", MountType::None, {1, 1}, false, 33, 127, false},
      {"block needs Middle", MountType::Middle, {1, 1}, false, 33, C | W, false},
      {"block ignores its size", MountType::Middle, {3, 3}, false, 39, M, true},
      {"front needs Front", MountType::Front, {1, 1}, false, 33, F, true},
      {"rear on a front-only cell", MountType::Rear, {1, 1}, false, 33, F, false},
  };
  for (const Case& c : cases) {
    S(c.slot)->typesPlaceable = c.mask;
    std::vector<int32_t> before;
    for (Slot* s : slots) before.push_back(s->typesPlaceable);
    Module* m = MakeModule(c.type, c.size, 5, c.doubleSlotted);
    EXPECT_EQ(Drop(c.slot, m), c.expected) << c.what;
    // The footprint is the anchor alone, whatever the size: past the anchor and the neighbours
    // it grants to, no cell changes.
    for (int n = 0; n < 70; ++n) {
      const int dc = std::abs(n % 10 - c.slot % 10), dr = std::abs(n / 10 - c.slot / 10);
      if (dc + dr > 1) {
        EXPECT_EQ(Mask(n), before[static_cast<size_t>(n)]) << c.what << " " << n;
      }
    }
    if (c.expected) Eject(m);
    for (int n = 0; n < 70; ++n) S(n)->typesPlaceable = before[static_cast<size_t>(n)];
  }
}

TEST_F(SlotGridTest, WheelNeedsABlockAndWheelNeighboursBesideItsLowestCell) {
  PlaceCore();
  Module* block = Place(MountType::Middle, 23);
  ASSERT_NE(block, nullptr);
  Module* wheel = MakeModule(MountType::Wheel, {1, 2});
  EXPECT_FALSE(manager->CheckPlaceability(S(33), wheel, wheel->size)) << "no block on the cell";
  // Placed, it covers its block's cell and the cell below; the lowest cell's neighbours, which
  // the check needed to carry Wheel, keep their masks.
  const int32_t left = Mask(12), right = Mask(14);
  ASSERT_TRUE(Drop(23, wheel));
  EXPECT_EQ(Mask(23) & (SD | W), 0) << "the block carries this wheel only";
  EXPECT_EQ(Mask(13), 0);
  EXPECT_EQ(Mask(12), left);
  EXPECT_EQ(Mask(14), right);
  Eject(wheel);
  // A neighbour of the lowest cell that lacks Wheel refuses it; inserted all the same (as a
  // saved loadout is), the wheel still covers exactly its own cells.
  S(14)->typesPlaceable = M;
  EXPECT_FALSE(manager->CheckPlaceability(S(23), wheel, wheel->size));
  SlotUtilities::SlotInsert(S(23), wheel, true, false);
  EXPECT_EQ(Mask(13), 0);
  EXPECT_EQ(Mask(14), M);
  EXPECT_EQ(Mask(12), left);
  Eject(wheel);
  // At the border a missing neighbour is no obstacle.
  S(20)->typesPlaceable = SD | W;
  S(20)->moduleInserted = block;
  S(10)->typesPlaceable = W;
  S(11)->typesPlaceable = W;
  EXPECT_TRUE(manager->CheckPlaceability(S(20), wheel, wheel->size));
}

TEST_F(SlotGridTest, WideSidesAndTopsCheckEveryCell) {
  for (int n : {33, 34, 39}) S(n)->typesPlaceable = SD | W;
  Module* side = MakeModule(MountType::Side, {2, 1});
  EXPECT_TRUE(manager->CheckPlaceability(S(33), side, side->size));
  EXPECT_FALSE(manager->CheckPlaceability(S(39), side, side->size)) << "right border";
  S(34)->typesPlaceable = W;
  EXPECT_FALSE(manager->CheckPlaceability(S(33), side, side->size));

  S(43)->typesPlaceable = T | C | W;
  S(44)->typesPlaceable = C | W;
  Module* top = MakeModule(MountType::Top, {2, 1}, 5, false);
  EXPECT_TRUE(manager->CheckPlaceability(S(43), top, top->size)) << "may overhang a free cell";
  Module* doubleTop = MakeModule(MountType::Top, {2, 1}, 5, true);
  EXPECT_FALSE(manager->CheckPlaceability(S(43), doubleTop, doubleTop->size));
  S(44)->typesPlaceable = T | C | W;
  EXPECT_TRUE(manager->CheckPlaceability(S(43), doubleTop, doubleTop->size));
  Module* tallTop = MakeModule(MountType::Top, {2, 2});
  S(54)->typesPlaceable = 0;
  EXPECT_FALSE(manager->CheckPlaceability(S(43), tallTop, tallTop->size));
}

TEST_F(SlotGridTest, BlockNextToCoreOpensItsNeighbours) {
  PlaceCore();
  EXPECT_EQ(Mask(24), 0);
  EXPECT_EQ(Mask(25), 0);
  EXPECT_EQ(Mask(23), C | W | M) << "left of the core";
  EXPECT_EQ(Mask(14), C | W | M) << "below the core";
  EXPECT_EQ(Mask(15), C | W | M);
  EXPECT_EQ(Mask(26), C | W | M) << "right of the core";
  EXPECT_EQ(Mask(34), C | W) << "above the core stays closed to blocks";
  ASSERT_NE(Place(MountType::Middle, 23), nullptr);
  EXPECT_EQ(Mask(23), SD | W);
  EXPECT_EQ(Mask(33), C | W | M | T) << "above";
  EXPECT_EQ(Mask(22), C | W | M | R) << "left";
  EXPECT_EQ(Mask(13), C | W | M) << "below: only Middle";
}

TEST_F(SlotGridTest, BlockUnderBlockTakesTheWheelAndEjectionGivesItBack) {
  PlaceCore();
  Place(MountType::Middle, 23);
  Module* lower = Place(MountType::Middle, 13);
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(Mask(23), SD) << "a block with a block below carries no wheel";
  Eject(lower);
  EXPECT_EQ(Mask(23), SD | W);
  EXPECT_EQ(Mask(13) & (C | W | M), C | W | M);
}

TEST_F(SlotGridTest, TallWheelBlocksTheCellBelowUntilEjected) {
  PlaceCore();
  Place(MountType::Middle, 23);
  Module* wheel = Place(MountType::Wheel, 23, {1, 2});
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(Mask(23), 0) << "the block carries one wheel only";
  EXPECT_EQ(Mask(13), 0);
  EXPECT_EQ(Mask(12) & W, W) << "neighbours keep their masks";
  Eject(wheel);
  EXPECT_EQ(Mask(23), SD | W);
  EXPECT_EQ(Mask(13) & (C | W), C | W);
}

TEST_F(SlotGridTest, ACellCarryingASideModuleOrWheelTakesNoOtherOneUntilItLeaves) {
  PlaceCore();
  Place(MountType::Middle, 23);
  Module* block = Place(MountType::Middle, 22);
  Module* wheel = Place(MountType::Wheel, 22);
  ASSERT_NE(wheel, nullptr);
  // The block under the wheel taken away and put back: the wheel still hangs there.
  Eject(block);
  EXPECT_EQ(Mask(22) & (SD | W), 0);
  ASSERT_TRUE(Drop(22, block));
  EXPECT_EQ(Mask(22) & (SD | W), 0);
  EXPECT_EQ(Place(MountType::Side, 22), nullptr);
  EXPECT_EQ(Place(MountType::Wheel, 22), nullptr);
  EXPECT_EQ(S(22)->sideModuleInserted.Get(), wheel);
  // A side module on a block over a block: taking the lower block away opens no wheel on it.
  Place(MountType::Middle, 33);
  Module* side = Place(MountType::Side, 33);
  ASSERT_NE(side, nullptr);
  Eject(S(23)->moduleInserted.Get());
  EXPECT_EQ(Mask(33) & (SD | W), 0);
  EXPECT_EQ(Place(MountType::Wheel, 33), nullptr);
  EXPECT_EQ(S(33)->sideModuleInserted.Get(), side);
  // Once it leaves, the block takes a side module or a wheel again.
  Eject(side);
  EXPECT_EQ(Mask(33) & (SD | W), SD | W);
}

TEST_F(SlotGridTest, AWheelWithoutItsBlockStillCoversItsCells) {
  PlaceCore();
  Module* block = Place(MountType::Middle, 23);
  Module* wheel = MakeModule(MountType::Wheel, {1, 2});
  ASSERT_TRUE(Drop(23, wheel));
  Eject(block);
  Eject(wheel);
  EXPECT_EQ(Mask(13) & (C | W), C | W) << "taken off, its lower cell is free again";
  // A saved loadout holding the wheel without its block: it covers the cell below again.
  wheel->LoadModule(S(23), 5);
  EXPECT_EQ(S(23)->sideModuleInserted.Get(), wheel);
  EXPECT_EQ(Mask(13), 0);
  EXPECT_EQ(Mask(23) & (SD | W), 0);
}

TEST_F(SlotGridTest, EjectingAMiddleBlockKeepsGrantsOfTheOthers) {
  PlaceCore();
  Place(MountType::Middle, 23);
  Module* mid = Place(MountType::Middle, 22);
  Place(MountType::Middle, 21);
  Eject(mid);
  EXPECT_EQ(Mask(22) & M, M) << "still next to blocks on both sides";
  EXPECT_EQ(Mask(32) & M, 0) << "above the freed cell nothing grants Middle";
}

TEST_F(SlotGridTest, FrontPieceClosesItsCellAndEjectionFreesIt) {
  PlaceCore();
  Place(MountType::Middle, 26);
  Module* front = Place(MountType::Front, 27);
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(Mask(27), 0);
  Eject(front);
  EXPECT_EQ(Mask(27) & (C | W | F), C | W | F);
}

TEST_F(SlotGridTest, CompatibleSlotsNeverIncludeTheCore) {
  PlaceCore();
  Place(MountType::Middle, 23);
  Module* block = MakeModule(MountType::Middle);
  std::vector<Slot*> targets = manager->CompatibleSlots(block);
  EXPECT_NE(std::find(targets.begin(), targets.end(), S(33)), targets.end());
  EXPECT_EQ(std::find(targets.begin(), targets.end(), S(24)), targets.end());
  Module* anotherCore = MakeModule(MountType::Core, {2, 1});
  S(44)->typesPlaceable = C;
  EXPECT_TRUE(manager->CompatibleSlots(anotherCore).empty());
  Module* none = MakeModule(MountType::None);
  EXPECT_TRUE(manager->CompatibleSlots(none).empty());
}

TEST_F(SlotGridTest, QueriesFindModulesByTypeAndSlot) {
  PlaceCore();
  Module* a = Place(MountType::Middle, 23);
  Module* b = Place(MountType::Middle, 22);
  Module* w = Place(MountType::Wheel, 23);
  EXPECT_EQ(w, nullptr) << "the core cell beside it carries no Wheel";
  w = Place(MountType::Wheel, 22);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(manager->GetSlotsWithModulesOfType(MountType::Middle), (std::vector<Slot*>{S(22), S(23)}));
  EXPECT_EQ(manager->GetSlotsWithModulesOfType(MountType::Wheel), (std::vector<Slot*>{S(22)}));
  EXPECT_EQ(manager->GetInsertedSlot(a), S(23));
  EXPECT_EQ(manager->GetInsertedSlot(w), S(22));
  Eject(b);
  EXPECT_EQ(manager->GetInsertedSlot(b), nullptr);
  EXPECT_EQ(S(22)->sideModuleInserted.Get(), w) << "the wheel stays when its block goes";
  EXPECT_EQ(Mask(22) & (Bits(MountType::Core) | SD | W), Bits(MountType::Core))
      << "a freed cell, but the wheel still takes its place: nothing else may hang there";
}

}  // namespace

namespace {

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
  EXPECT_EQ(std::count(modules.begin(), modules.end(), 0), 67);
}

}  // namespace

namespace {

// Restores saved loadouts through real templates and an item table built in code.
class LoadSlotsTest : public LoadoutTest {
 protected:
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
    manager->cabinModulePrefab.target = &core;
    inventory = scene.CreateObject("Inventory")->AddComponent<InventoryManager>();
    MainManager::Instance()->inventoryManager = inventory;
    auto& items = inventory->itemsSO.MutableItems();
    items.resize(4);
    items[1].name = "Block_1";
    items[1].prefab.target = &block;
    items[2].name = "Wheel_1";
    items[2].prefab.target = &wheel;
    items[3].name = "Top_1";
    items[3].prefab.target = &top;
  }
  void Save(std::vector<int32_t> modules, std::vector<int32_t> sides, int core = 24) {
    Settings::SetInt("CabinModuleSlot", core);
    StoredPrefs::SetIntArray("ModulesInserted", modules);
    StoredPrefs::SetIntArray("SideModulesInserted", sides);
  }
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
  longer.resize(90, 1);  // entries past the grid
  std::vector<int32_t> shorter = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  const Case cases[] = {
      {"longer than the grid", longer, {}, 1},
      {"shorter than the grid", shorter, Loadout({}), 1},
      {"negative and unknown ids", Loadout({{23, 1}, {22, -4}, {21, 99}}), Loadout({{23, -1}}), 1},
      {"empty loadout leaves only the core", {}, {}, 0},
  };
  for (const Case& c : cases) {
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
    EXPECT_NE(manager->CoreSlot(), nullptr) << c.what;
  }
}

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
  std::vector<int32_t> before;
  for (Slot* s : slots) before.push_back(s->typesPlaceable);
  Module* old = S(22)->moduleInserted.Get();
  ASSERT_NE(old, nullptr);
  SlotUtilities::SlotEject(S(22), old);  // dragged onto the upgrade panel
  const Template& block = *inventory->itemsSO.Get(1)->prefab.Get();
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
