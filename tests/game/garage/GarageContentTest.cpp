// The shipped garage content: the slot grid laid out as its numbering says, and the first-run
// loadout on it, connected. Built in-process from the real content folder, and once through
// the game executable's script dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameServices.h"
#include "e2e/RunExe.h"
#include "game/core/MainManager.h"
#include "game/core/StoredPrefs.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/Module.h"
#include "game/garage/ModuleSorter.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotManager.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace fs = std::filesystem;
using namespace scrap;

namespace {

// Ten columns by seven rows, numbered from the bottom left: slot 37 is column 7, row 3.
constexpr int kSlots = 70;
constexpr int kCoreSlot = 24;

// Each test gets its own temporary data folder, removed with the fixture, so the garage comes up
// with the first-run defaults instead of a saved loadout.
class GarageContentTest : public ::testing::Test {
 protected:
  GarageContentTest() : data(test::MakeTempDir("garage")), library(SCRAPLINE_SOURCE_CONTENT) {}
  ~GarageContentTest() override { fs::remove_all(data); }
  std::string data;
  ContentLibrary library;
};

TEST_F(GarageContentTest, FirstRunLoadoutSitsConnectedOnAGridLaidOutAsNumbered) {
  Scene world;
  GameServices::Install(world, library, data);
  Screen::SetSize(540, 960);
  ASSERT_NE(library.GetTemplate("scenes/main.json").Instantiate(world), nullptr);
  for (int i = 0; i < 3; ++i) world.Tick(1.0f / 60.0f);

  MainManager* main = MainManager::Instance();
  ASSERT_NE(main, nullptr);
  // The first-run texts are valid int arrays sized to the grid and the item table.
  std::vector<int32_t> modules =
      StoredPrefs::DecodeIntArray("ModulesInserted", main->ModulesInserted);
  std::vector<int32_t> sides =
      StoredPrefs::DecodeIntArray("SideModulesInserted", main->SideModulesInserted);
  std::vector<int32_t> inventory =
      StoredPrefs::DecodeIntArray("InventoryItems", main->InventoryItems);
  EXPECT_EQ(modules.size(), static_cast<size_t>(kSlots));
  EXPECT_EQ(sides.size(), static_cast<size_t>(kSlots));
  EXPECT_EQ(main->CabinSlot, kCoreSlot);
  SlotManager* sm = main->slotManager.Get();
  ASSERT_NE(sm, nullptr);
  ASSERT_NE(main->inventoryManager.Get(), nullptr);
  EXPECT_EQ(inventory.size(), static_cast<size_t>(main->inventoryManager->itemsSO.Count()));
  ASSERT_EQ(sm->slotList.size(), static_cast<size_t>(kSlots));
  ASSERT_NE(sm->slotCanvas.Get(), nullptr);
  ASSERT_NE(sm->moduleSorter.Get(), nullptr);

  // Sibling 0 is the bottom-left cell; links and positions follow the numbering.
  for (int n = 0; n < kSlots; ++n) {
    Slot* s = sm->GetSlotByNumber(n);
    const int col = n % 10, row = n / 10;
    EXPECT_EQ(s->gameObject()->Tag(), "Slot");
    EXPECT_EQ(s->GridPosition, (Vector2Int{col, row})) << n;
    ASSERT_NE(s->img.Get(), nullptr);
    EXPECT_TRUE(s->img->raycastTarget);
    // Links stop at the border rather than wrap: 29 has no right neighbour although 30 exists, and
    // 64 has none above.
    EXPECT_EQ(s->neighbor_UP.Get(), row < 6 ? sm->GetSlotByNumber(n + 10) : nullptr) << n;
    EXPECT_EQ(s->neighbor_DOWN.Get(), row > 0 ? sm->GetSlotByNumber(n - 10) : nullptr) << n;
    EXPECT_EQ(s->neighbor_RIGHT.Get(), col < 9 ? sm->GetSlotByNumber(n + 1) : nullptr) << n;
    EXPECT_EQ(s->neighbor_LEFT.Get(), col > 0 ? sm->GetSlotByNumber(n - 1) : nullptr) << n;
    const Vector3 p = s->transform()->Position();
    // World positions must grow by more than one unit per step, so cells collapsed onto one point
    // would fail even with correct links.
    if (row < 6) {
      EXPECT_GT(sm->GetSlotByNumber(n + 10)->transform()->Position().y, p.y + 1) << n;
    }
    if (col < 9) {
      EXPECT_GT(sm->GetSlotByNumber(n + 1)->transform()->Position().x, p.x + 1) << n;
    }
  }

  // The loadout: the cab on its slot, blocks and wheels where the defaults put them, all
  // connected, each module drawn over its slot in its layer.
  Slot* core = sm->CoreSlot();
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->Number(), kCoreSlot);
  EXPECT_TRUE(sm->disconnectedSlots.empty());
  int placed = 0;
  for (int n = 0; n < kSlots; ++n) {
    Slot* s = sm->GetSlotByNumber(n);
    for (Module* m : {s->moduleInserted.Get(), s->sideModuleInserted.Get()}) {
      // A module wider than one cell could be referenced by several slots, so it counts only at
      // the slot GetInsertedSlot names for it.
      if (!m || sm->GetInsertedSlot(m) != s) continue;
      ++placed;
      EXPECT_TRUE(SameColor(m->imgVisual->color, Color::White())) << n;
      EXPECT_EQ(m->transform()->Parent(), sm->moduleSorter->GetModuleParent(m)) << n;
      EXPECT_NEAR(glm::distance(m->transform()->Position(), s->transform()->Position()), 0.0f, 0.5f)
          << n;
    }
    // The core reads as 0 here because its place is kept in CabinSlot, so ModulesInserted has to
    // hold 0 on slot 24. A module seen from a slot other than its own reads as 0 too.
    const int mainId = s->moduleInserted && !s->moduleInserted->IsCore() &&
                               sm->GetInsertedSlot(s->moduleInserted.Get()) == s
                           ? s->moduleInserted->itemID()
                           : 0;
    EXPECT_EQ(mainId, modules[static_cast<size_t>(n)]) << n;
    EXPECT_EQ(s->sideModuleInserted ? s->sideModuleInserted->itemID() : 0,
              sides[static_cast<size_t>(n)])
        << n;
  }
  // The core stands in neither array, hence the start at 1. Each nonzero ID adds one: three blocks
  // and two wheels would make 1 + 3 + 2 = 6.
  int expected = 1;
  for (int n = 0; n < kSlots; ++n) expected += (modules[n] != 0) + (sides[n] != 0);
  EXPECT_EQ(placed, expected);
  for (int32_t id : modules) {
    // 0 means an empty cell and has no item to look up.
    if (id != 0) {
      EXPECT_NE(main->inventoryManager->GetItemSO(id), nullptr);
    }
  }

  // A body block from the item table lights up where the grid lets it grow.
  const InventoryItemSO* blockItem = main->inventoryManager->GetItemSO(modules[12]);
  ASSERT_NE(blockItem, nullptr);
  // The probe is instantiated but never inserted, so its targets are worked out against the
  // loadout alone.
  GameObject* probe = blockItem->prefab.Get()->Instantiate(world, sm->moduleSorter->transform());
  EXPECT_FALSE(sm->CompatibleSlots(probe->GetComponent<Module>()).empty());
}

// Runs the real executable on a fresh data folder and reads what it prints, so start-up and the
// dump are covered as well as the scene.
TEST_F(GarageContentTest, TheGameDumpsTheFirstRunLoadout) {
  std::string script = data + "/s.txt";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before the executable opens it.
  std::ofstream(script) << "wait 0.5\ndump\nquit\n";
  auto r = test::RunScrapline("--headless --script '" + script + "' --data-dir '" + data + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The dump is the first line of the output. Without a newline, find returns npos and substr
  // hands over the whole text.
  nlohmann::json dump = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
  const nlohmann::json& g = dump.at("garage");
  EXPECT_EQ(g["slots"], kSlots);
  EXPECT_EQ(g["coreSlot"], kCoreSlot);
  EXPECT_TRUE(g["disconnected"].empty());
  int blocks = 0, wheels = 0;
  for (const auto& e : g["modules"]) {
    // Each comparison adds 1 or 0, counting the entries whose main ID is 1 and those whose side ID
    // is 2.
    blocks += e["main"] == 1;
    wheels += e["side"] == 2;
  }
  EXPECT_GE(blocks, 3);
  EXPECT_EQ(wheels, 2);
}

}  // namespace
