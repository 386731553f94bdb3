#include "game/garage/SlotUtilities.h"

#include <algorithm>

#include "game/car/CarBuilder.h"
#include "game/core/MainManager.h"
#include "game/garage/Module.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotManager.h"
#include "game/garage/UpgradeManager.h"
#include "game/garage/UpgradeUtilities.h"

namespace scrap {

namespace {
constexpr int32_t kSide = Bits(MountType::Side);
constexpr int32_t kWheel = Bits(MountType::Wheel);
constexpr int32_t kCore = Bits(MountType::Core);
constexpr int32_t kMiddle = Bits(MountType::Middle);
constexpr int32_t kFree = kCore | kWheel;  // what a freed cell carries

SlotManager* Manager() {
  return MainManager::Find(&MainManager::slotManager);
}

CarBuilder* Builder() {
  return MainManager::Find(&MainManager::carBuilder);
}

enum class Direction { Up, Right, Left, Down };

// Which side of anchor the other cell is on, from the cells' world positions.
Direction DirectionOf(const Slot* anchor, const Slot* other) {
  Vector3 a = anchor->transform()->Position();
  Vector3 o = other->transform()->Position();
  if (o.y > a.y) return Direction::Up;
  if (o.x > a.x) return Direction::Right;
  if (o.x < a.x) return Direction::Left;
  return Direction::Down;
}

// The piece a free cell on this side of a body block may take besides another block.
int32_t EdgePieceBit(Direction d) {
  switch (d) {
    case Direction::Up:
      return Bits(MountType::Top);
    case Direction::Right:
      return Bits(MountType::Front);
    case Direction::Left:
      return Bits(MountType::Rear);
    default:
      return 0;
  }
}

bool HoldsBlock(const Slot* s) {
  return s->moduleInserted && s->moduleInserted->mountType == MountType::Middle;
}

// The hanging place of a slot is free again (its side module or wheel left): a block takes a
// side module, and a wheel unless a block stands below it; a free cell may again be covered by
// a tall wheel; a cell under another piece stays closed.
void ReopenHangingPlace(Slot* slot) {
  if (HoldsBlock(slot)) {
    const Slot* below = slot->neighbor_DOWN.Get();
    slot->Grant(below && HoldsBlock(below) ? kSide : kSide | kWheel);
  } else if (!slot->moduleInserted) {
    slot->Grant(kWheel);
  }
}

std::vector<Slot*> FourNeighbours(const Slot* slot) {
  std::vector<Slot*> result;
  for (Slot* n : {slot->neighbor_UP.Get(), slot->neighbor_RIGHT.Get(), slot->neighbor_DOWN.Get(),
                  slot->neighbor_LEFT.Get()}) {
    if (n) result.push_back(n);
  }
  return result;
}
}  // namespace

void SlotUtilities::SlotInsert(Slot* slot, Module* module, bool initial, bool postUpgrade) {
  SlotManager* manager = Manager();
  if (!slot || !module || !manager) return;
  auto& cells = manager->tempSlotList;
  switch (module->mountType) {
    case MountType::Middle:
      slot->moduleInserted = module;
      // A block put back under a side module or wheel that stayed on the slot carries that
      // one: nothing more may hang here, or it would take the other's place in the record.
      slot->typesPlaceable = slot->sideModuleInserted ? 0 : kSide | kWheel;
      UpdateNeighbours(slot, module);
      break;
    case MountType::Side:
      slot->sideModuleInserted = module;
      slot->Withdraw(kSide | kWheel);  // also when loaded onto a cell whose block is gone
      for (auto& c : cells) {
        if (c) c->Withdraw(kSide | kWheel);
      }
      break;
    case MountType::Wheel: {
      slot->sideModuleInserted = module;
      // The wheel's own cells are the anchor and the cells below it, whatever the check
      // gathered: a wheel loaded without its block still covers its lower cells.
      slot->Withdraw(kSide | kWheel);
      Slot* below = slot->neighbor_DOWN.Get();
      for (int i = 1; i < module->size.y && below && !below->moduleInserted; ++i) {
        below->typesPlaceable = 0;  // covered by the tall wheel
        below = below->neighbor_DOWN.Get();
      }
      break;
    }
    case MountType::Front:
    case MountType::Rear:
      slot->moduleInserted = module;
      slot->typesPlaceable = 0;
      break;
    case MountType::Top:
      slot->moduleInserted = module;
      for (auto& c : cells) {
        if (c) c->typesPlaceable = 0;
      }
      break;
    case MountType::Core:
      slot->moduleInserted = module;
      for (auto& c : cells) {
        if (c) c->typesPlaceable = 0;
      }
      UpdateNeighbours(slot, module);
      break;
    default:
      break;
  }
  if (module->mountType != MountType::None) {
    // The module's object on the car (moved there when it already exists).
    if (CarBuilder* builder = Builder())
      module->objectInScene = builder->PlaceModule(module, slot, initial);
    if (postUpgrade) {
      UpgradeManager* panel = UpgradeUtilities::Manager();
      if (GameObject* built = module->objectInScene.Get(); panel && built)
        panel->PlayUpgradePartFX(built->transform()->Position());
    }
    module->isInstalled = true;
  }
  manager->DelayedConnectivityTest();
}

void SlotUtilities::SlotEject(Slot* slot, Module* module) {
  SlotManager* manager = Manager();
  if (!slot || !module || !manager) return;
  switch (module->mountType) {
    case MountType::Middle:
      slot->moduleInserted.Reset();
      slot->Withdraw(kSide | kWheel);
      // A side module or wheel left on the cell still takes its place there.
      slot->Grant(slot->sideModuleInserted ? kCore : kFree);
      RevertNeighbours(slot, module);
      break;
    case MountType::Side: {
      slot->sideModuleInserted.Reset();
      Slot* cur = slot;
      for (int i = 0; i < module->size.x && cur; ++i) {
        ReopenHangingPlace(cur);
        cur = cur->neighbor_RIGHT.Get();
      }
      break;
    }
    case MountType::Wheel: {
      slot->sideModuleInserted.Reset();
      ReopenHangingPlace(slot);
      Slot* below = slot->neighbor_DOWN.Get();
      for (int i = 1; i < module->size.y && below && !below->moduleInserted; ++i) {
        below->Grant(kFree);
        below = below->neighbor_DOWN.Get();
      }
      break;
    }
    case MountType::Front:
    case MountType::Rear:
      slot->moduleInserted.Reset();
      slot->Grant(kFree);
      break;
    case MountType::Top: {
      slot->moduleInserted.Reset();
      Slot* cur = slot;
      for (int i = 0; i < module->size.x && cur; ++i) {
        cur->Grant(kFree);
        if (module->size.y > 1) {
          if (Slot* up = cur->neighbor_UP.Get()) up->Grant(kFree);
        }
        cur = cur->neighbor_RIGHT.Get();
      }
      break;
    }
    case MountType::Core: {
      slot->moduleInserted.Reset();
      slot->Grant(kFree);
      if (Slot* right = slot->neighbor_RIGHT.Get()) right->Grant(kFree);
      if (module->size.y > 1) {
        if (Slot* up = slot->neighbor_UP.Get()) {
          up->Grant(kFree);
          if (Slot* upRight = up->neighbor_RIGHT.Get()) upRight->Grant(kFree);
        }
      }
      RevertNeighbours(slot, module);
      break;
    }
    default:
      manager->ConnectivityTest();
      return;
  }
  manager->UpdateMiddleSlots();
  if (!module->IsCore()) manager->ConnectivityTest();
}

void SlotUtilities::UpdateNeighbours(Slot* slot, const Module* module) {
  if (!slot || !module) return;
  if (module->mountType == MountType::Middle) {
    for (Slot* n : FourNeighbours(slot)) {
      Direction d = DirectionOf(slot, n);
      if (!n->moduleInserted) {
        if (n->typesPlaceable != 0) n->Grant(EdgePieceBit(d) | kMiddle);
      } else if (HoldsBlock(n)) {
        if (d == Direction::Up) n->Withdraw(kWheel);       // a block under it: no wheel there
        if (d == Direction::Down) slot->Withdraw(kWheel);  // and none on this one either
      }
    }
  } else if (module->mountType == MountType::Core) {
    SlotManager* manager = Manager();
    if (!manager) return;
    for (Slot* c : CoreNeighbourCells(*manager, slot, module)) {
      if (!c->moduleInserted && c->typesPlaceable != 0) c->Grant(kMiddle);
    }
  }
}

void SlotUtilities::RevertNeighbours(Slot* slot, const Module* module) {
  if (!slot || !module) return;
  if (module->mountType == MountType::Middle) {
    for (Slot* n : FourNeighbours(slot)) {
      Direction d = DirectionOf(slot, n);
      if (!n->moduleInserted) {
        if (n->typesPlaceable != 0) n->Withdraw(EdgePieceBit(d) | kMiddle);
      } else if (HoldsBlock(n) && d == Direction::Up && !n->sideModuleInserted) {
        n->Grant(kWheel);  // unless it carries a side module or wheel already
      }
    }
  } else if (module->mountType == MountType::Core) {
    SlotManager* manager = Manager();
    if (!manager) return;
    for (Slot* c : CoreNeighbourCells(*manager, slot, module)) {
      if (c->moduleInserted || c->typesPlaceable == 0) continue;
      c->Withdraw(kMiddle);
      if (DirectionOf(slot, c) == Direction::Right) c->Withdraw(Bits(MountType::Front));
    }
  }
}

}  // namespace scrap
