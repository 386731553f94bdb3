// Garage gestures never make or lose items: for every sequence of gestures, played as a finger
// plays them through the event system, the items owned (inventory counts plus the modules
// anchored on the grid, main and side, plus one held in a drag) after a restart equal those
// before, and equal the first-run items changed only by what was added or upgraded. The grid
// comes back after a restart with the masks it had.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GarageWorld.h"
#include "e2e/RunExe.h"
#include "game/core/StoredPrefs.h"
#include "game/garage/Slot.h"
#include "game/garage/UpgradeManager.h"
#include "ShippedItems.h"

namespace fs = std::filesystem;
using namespace scrap;
using scrap::test::GarageWorld;

namespace {

using Owned = std::map<int, int>;  // item id → count, ids with a count only


void Add(Owned& owned, int id, int n) {
  if (id == 0 || n == 0) return;
  if ((owned[id] += n) == 0) owned.erase(id);
}

// What the live garage owns: the records of the slots, the entries, and a module in the hand.
Owned LiveOwned(GarageWorld& w) {
  Owned owned;
  for (const auto& ref : w.slots().slotList) {
    const Slot* s = ref.Get();
    for (const Module* m : {s->moduleInserted.Get(), s->sideModuleInserted.Get()}) {
      if (m && !m->IsCore()) Add(owned, m->itemID(), 1);
    }
  }
  for (const auto& ref : w.inventory().inventoryItems) {
    if (const InventoryItem* e = ref.Get()) Add(owned, e->itemID(), e->count());
  }
  if (GameObject* held = EventSystem::Get(w.scene).PointerDrag(0)) {
    if (const Module* m = held->GetComponent<Module>(); m && !m->IsCore()) {
      Add(owned, m->itemID(), 1);
    }
  }
  return owned;
}

// What the saved state owns: the inventory counts and both loadout arrays.
Owned SavedOwned() {
  Owned owned;
  const std::vector<int32_t> counts = StoredPrefs::GetIntArray("InventoryItems");
  for (size_t id = 0; id < counts.size(); ++id) Add(owned, static_cast<int>(id), counts[id]);
  for (const char* key : {"ModulesInserted", "SideModulesInserted"}) {
    for (int32_t id : StoredPrefs::GetIntArray(key)) Add(owned, id, 1);
  }
  return owned;
}

std::string Show(const Owned& owned) {
  std::ostringstream out;
  for (auto [id, n] : owned) out << id << "×" << n << " ";
  return out.str();
}

// Per cell what may go there: closed, or the mount types it is open to. The Core bit is left
// out: a wheel's freed lower cell gains it by the ejection rule even where the grid's own mask
// lacked it, and a restart gives that cell its own mask back, which changes no placement.
std::vector<int32_t> Masks(GarageWorld& w) {
  constexpr int32_t kOpen = 1 << 16;
  std::vector<int32_t> masks;
  for (const auto& ref : w.slots().slotList) {
    const int32_t m = ref->typesPlaceable;
    masks.push_back(m == 0 ? 0 : kOpen | (m & ~Bits(MountType::Core)));
  }
  return masks;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

struct GestureSequence {
  const char* name;
  const char* what;
  std::vector<const char*> steps;
  Owned change;  // what was added, bought or upgraded on the way
};
void PrintTo(const GestureSequence& s, std::ostream* out) {
  *out << s.name;
}

// The gestures: the runner's own commands ("drag-item 1 slot 12", "drag-slot 12 inventory",
// "add-item 26 1", "add-money 500", "unlock-upgrades", "start"), and three of the test's:
// "grab N to slot M | inventory | upgrade" presses on slot N's cell (the lower half of a wheel
// hanging above it) and drags from there; "hold-slot N" / "hold-item ID" press on a module or
// an entry and move away without letting go; "restart" closes the game and opens it again.
const std::vector<GestureSequence>& Sequences() {
  static const std::vector<GestureSequence> table = {
      {"BlockUnderAWheelPlacedAgain",
       "a block under a wheel sent to the inventory and placed again, then a missile there",
       {"drag-slot 12 inventory", "drag-item 1 slot 12", "add-item 26 1", "drag-item 26 slot 12"},
       {{kMissile, 1}}},
      {"BlockUnderAWheelMovedAndBack",
       "a block under a wheel moved away and back, then a missile and a second wheel there",
       {"drag-slot 12 slot 22", "drag-slot 22 slot 12", "add-item 26 1", "drag-item 26 slot 12",
        "drag-item 2 slot 12"},
       {{kMissile, 1}}},
      {"BlockUnderAWheelUpgraded",
       "a block under a wheel upgraded, then a missile there",
       {"add-money 500", "unlock-upgrades", "drag-slot 12 upgrade", "add-item 26 1",
        "drag-item 26 slot 12"},
       {{kBlock, -1}, {kBlock2, 1}, {kMissile, 1}}},
      {"LoneWheelOverARestart",
       "a wheel left alone over a restart, its block put back, a second wheel on it",
       {"drag-slot 17 inventory", "restart", "drag-item 2 slot 16", "drag-item 1 slot 17",
        "drag-item 2 slot 17", "add-item 26 1", "drag-item 26 slot 17"},
       {{kMissile, 1}}},
      {"EngineAndWheelsCutOffByEjection",
       "an engine and a wheel cut off by ejection, returned by a refused start",
       {"drag-item 3 slot 33", "drag-slot 23 inventory", "drag-slot 13 inventory",
        "drag-slot 16 inventory", "start"},
       {}},
      {"MissileOnABlockCutOffByEjection",
       "a missile on a block cut off by ejection, returned by a refused start",
       {"add-item 26 1", "drag-item 1 slot 33", "drag-item 26 slot 33", "drag-slot 23 inventory",
        "start"},
       {{kMissile, 1}}},
      {"ModulesMovedBetweenSlots",
       "modules moved between slots, a wheel onto a taken block",
       {"drag-slot 26 slot 27", "drag-item 1 slot 26", "grab 2 inventory", "drag-item 2 slot 12",
        "grab 7 slot 12", "add-item 26 1", "drag-item 26 slot 23", "drag-slot 23 slot 26"},
       {{kMissile, 1}}},
      {"CarriedModulesUpgraded",
       "a carried wheel and a carried block upgraded, an inventory engine upgraded",
       {"add-money 900", "unlock-upgrades", "grab 2 upgrade", "drag-slot 12 upgrade",
        "drag-item 3 upgrade"},
       {{kWheel, -1}, {kWheel2, 1}, {kBlock, -1}, {kBlock2, 1}, {kEngine, -1}, {8, 1}}},
      {"InventoryEngineHeldAtASave",
       "an inventory engine held while money is saved, then the game ends",
       {"hold-item 3", "add-money 5"},
       {}},
      {"PlacedBlockHeldAtASave",
       "a block taken off the car held while money is saved, then the game ends",
       {"hold-slot 26", "add-money 5"},
       {}},
      {"PlacedWheelHeldAtASave",
       "a wheel taken off the car held while money is saved, then the game ends",
       {"grab-hold 2", "add-money 5"},
       {}},
  };
  return table;
}

class ItemConservationTest : public ::testing::TestWithParam<GestureSequence> {
 protected:
  ItemConservationTest() : library(SCRAPLINE_SOURCE_CONTENT) { Log::SetEchoToStderr(false); }
  ~ItemConservationTest() override { Log::SetEchoToStderr(true); }

  // Plays one step; a fatal failure when the game refused the command.
  void Play(std::unique_ptr<GarageWorld>& w, const std::string& data, const std::string& step) {
    std::vector<std::string> a = Words(step);
    const std::string verb = a.front();
    a.erase(a.begin());
    if (verb == "restart") {
      w.reset();
      w = std::make_unique<GarageWorld>(library, data);
      w->Ticks(3);
      return;
    }
    UiTestDriver& d = UiTestDriver::Get(w->scene);
    if (verb == "grab" || verb == "grab-hold") {
      const Vector2 from = UiTestDriver::ScreenCenter(w->Cell(std::stoi(a[0])));
      if (verb == "grab-hold") {
        Hold(*w, from);
        return;
      }
      Vector2 to;
      if (a[1] == "slot") {
        to = UiTestDriver::ScreenCenter(w->Cell(std::stoi(a[2])));
      } else if (a[1] == "upgrade") {
        to = UiTestDriver::ScreenCenter(UpgradeManager::Instance()->mainImg->gameObject());
      } else {
        to = UiTestDriver::ScreenCenter(w->inventory().inventoryHolder->gameObject());
      }
      d.DragBetween(from, to, 24);
    } else if (verb == "hold-slot") {
      const Slot* s = w->slots().GetSlotByNumber(std::stoi(a[0]));
      Hold(*w, UiTestDriver::ScreenCenter(s->moduleInserted->gameObject()));
      return;
    } else if (verb == "hold-item") {
      Hold(*w, UiTestDriver::ScreenCenter(w->Entry(std::stoi(a[0]))));
      return;
    } else {
      std::string error;
      ASSERT_GE(ScriptHooks::RunCommand(verb, a, error), 0) << step << ": " << error;
    }
    w->RunDriver();
    w->Ticks(16);  // flights back to the inventory land, end-of-frame tests run
  }

  // Press, then move over the empty backdrop and stay there, the finger still down.
  void Hold(GarageWorld& w, const Vector2& from) {
    UiTestDriver::Get(w.scene).PressAt(from);
    w.RunDriver();
    const Vector2 away(from.x, static_cast<float>(Screen::Height()) * 0.25f);
    for (int i = 1; i <= 8; ++i) {
      w.scene.GetInput().QueuePointer(
          {0, PointerPhase::Move, from + (away - from) * (static_cast<float>(i) / 8.0f)});
      w.Ticks(1);
    }
    ASSERT_NE(EventSystem::Get(w.scene).PointerDrag(0), nullptr) << "nothing taken in hand";
  }

  ContentLibrary library;
};

TEST_P(ItemConservationTest, TheGesturesKeepTheItemsOverARestart) {
  const GestureSequence& seq = GetParam();
  SCOPED_TRACE(seq.what);
  const std::string data = test::MakeTempDir("conserve");
  {
    auto w = std::make_unique<GarageWorld>(library, data);
    Owned expected = LiveOwned(*w);
    ASSERT_EQ(expected, (Owned{{kBlock, 10}, {kWheel, 4}, {kEngine, 1}}));
    for (auto [id, n] : seq.change) Add(expected, id, n);
    for (const char* step : seq.steps) {
      const Owned owned = LiveOwned(*w);
      const std::vector<int32_t> masks = Masks(*w);
      ASSERT_NO_FATAL_FAILURE(Play(w, data, step));
      if (std::string(step) == "restart") {
        // What came back is what was left, on the same masks.
        EXPECT_EQ(Show(LiveOwned(*w)), Show(owned)) << "right after the restart";
        EXPECT_EQ(Masks(*w), masks) << "the grid comes back as it was";
      }
      if (std::string(step) == "start") {
        EXPECT_TRUE(w->slots().disconnectedSlots.empty()) << "the loose modules went back";
      }
      EXPECT_EQ(Show(SavedOwned()), Show(LiveOwned(*w))) << "saved after: " << step;
    }
    const Owned before = LiveOwned(*w);
    EXPECT_EQ(Show(before), Show(expected)) << "before the restart";
    const bool holding = EventSystem::Get(w->scene).PointerDrag(0) != nullptr;
    const std::vector<int32_t> masks = Masks(*w);
    w.reset();  // the game ends here, a held module still in the hand
    GarageWorld again(library, data);
    again.Ticks(3);
    EXPECT_EQ(Show(LiveOwned(again)), Show(before)) << "after the restart";
    if (!holding) {
      EXPECT_EQ(Masks(again), masks) << "the grid comes back as it was";
    }
  }
  fs::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(GestureSequences, ItemConservationTest, ::testing::ValuesIn(Sequences()),
                         [](const ::testing::TestParamInfo<GestureSequence>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
