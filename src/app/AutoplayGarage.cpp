#include "app/AutoplayGarage.h"

#include <algorithm>
#include <utility>
#include <nlohmann/json.hpp>

#include "game/core/MainManager.h"
#include "game/garage/GarageTypes.h"
#include "game/garage/GridModel.h"
#include "game/garage/InventoryItem.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/Module.h"
#include "game/garage/ModuleSorter.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotManager.h"
#include "game/garage/UpgradeManager.h"
#include "game/tutorial/TutorialManager.h"
#include "game/ui/MoneyManager.h"
#include "game/ui/UIManager.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace scrap {

namespace {

// What a piece's icon tells a player: its mount and its size in cells. Read off the module the
// item makes; a piece that says nothing is left alone.
bool PieceOfItem(const InventoryItemSO& item, GridPiece& piece) {
  const Template* prefab = item.prefab ? item.prefab.Get() : nullptr;
  if (!prefab) return false;
  const nlohmann::json& json = prefab->Json();
  auto comps = json.find("components");
  if (comps == json.end() || !comps->is_array()) return false;
  for (const auto& c : *comps) {
    if (c.value("type", "") != "Module") continue;
    static const std::pair<const char*, MountType> kNames[] = {
        {"Middle", MountType::Middle}, {"Side", MountType::Side},   {"Wheel", MountType::Wheel},
        {"Front", MountType::Front},   {"Rear", MountType::Rear},   {"Top", MountType::Top}};
    const std::string mount = c.value("mountType", "");
    piece.type = MountType::None;
    for (const auto& [name, type] : kNames) {
      if (mount == name) piece.type = type;
    }
    if (auto s = c.find("size"); s != c.end() && s->is_array() && s->size() == 2) {
      piece.size = Vector2Int((*s)[0].get<int>(), (*s)[1].get<int>());
    }
    piece.doubleSlotted = c.value("doubleSlotted", false);
    return piece.type != MountType::None;
  }
  return false;
}

// How much a part helps, for choosing what to upgrade first: more push and firepower, then the
// body blocks that carry the rest (a block that breaks takes its wheel and the piece on top
// along), then utilities, wheels and armour.
int UpgradeRank(const Module& module) {
  switch (module.mountType) {
    case MountType::Top: return 0;  // engines, turrets, cannons, shields
    case MountType::Middle: return 1;
    case MountType::Side: return 2;
    case MountType::Rear: return 3;
    case MountType::Wheel: return 4;
    case MountType::Front: return 5;
    default: return 6;
  }
}

// Among body blocks the front ones first: they meet the zombies, walls and barrels.
int FrontFirst(const Module& module, const Slot& slot) {
  return module.mountType == MountType::Middle ? -(slot.Number() % 10) : 0;
}

bool Settled(const Transform* t) { return t && !Tweens::IsTweening(t); }

}  // namespace

void AutoplayGarage::NewVisit() {
  failedInstalls_.clear();
  failedUpgrades_.clear();
}

bool AutoplayGarage::TriedInstall(int itemId) const {
  return std::find(failedInstalls_.begin(), failedInstalls_.end(), itemId) !=
         failedInstalls_.end();
}

bool AutoplayGarage::TriedUpgrade(int itemId) const {
  return std::find(failedUpgrades_.begin(), failedUpgrades_.end(), itemId) !=
         failedUpgrades_.end();
}

void AutoplayGarage::Done(const GarageGesture& gesture, bool changedSomething) {
  if (changedSomething || !gesture.dragged) return;
  const InventoryItem* tile = gesture.dragged->GetComponent<InventoryItem>();
  const Module* module = gesture.dragged->GetComponent<Module>();
  if (gesture.kind == GarageGesture::Kind::Install && tile) failedInstalls_.push_back(tile->itemID());
  if (gesture.kind == GarageGesture::Kind::Upgrade && module)
    failedUpgrades_.push_back(module->itemID());
}

GarageGesture AutoplayGarage::Next() {
  GarageGesture g;
  MainManager* main = MainManager::Instance();
  UIManager* ui = main ? main->uiManager.Get() : nullptr;
  SlotManager* slots = main ? main->slotManager.Get() : nullptr;
  InventoryManager* inventory = main ? main->inventoryManager.Get() : nullptr;
  if (!ui || !slots || !inventory || ui->Screen() != ScreenState::Garage) return g;

  // 1. The tutorial's hand: do what it shows.
  if (const TutorialManager* tutorial = main->tutorialManager.Get()) {
    Vector3 from, to;
    if (tutorial->HandPath(from, to)) {
      if (from.x == to.x && from.y == to.y) return g;  // a tap lesson belongs to the road
      g.kind = GarageGesture::Kind::FollowHand;
      g.from = Vector2(from.x, from.y);
      g.to = Vector2(to.x, to.y);
      // What the hand starts on: an inventory tile or a module on the car.
      for (GameObject* o = EventSystem::ObjectUnderPointer(g.from); o && g.item.empty();
           o = o->transform()->Parent() ? o->transform()->Parent()->gameObject() : nullptr) {
        if (const InventoryItem* tile = o->GetComponent<InventoryItem>(); tile && tile->itemSO)
          g.item = tile->itemSO->name;
        if (const Module* m = o->GetComponent<Module>()) {
          const InventoryItemSO* item = inventory->GetItemSO(m->itemID());
          if (item) g.item = item->name;
        }
      }
      return g;
    }
    // A step without a hand is waiting for room on the grid: go on building.
  }

  // 2. Pieces in the inventory onto the first slot open to them.
  for (Transform* child : inventory->inventoryHolder->Children()) {
    InventoryItem* tile = child->gameObject()->GetComponent<InventoryItem>();
    if (!tile || !child->gameObject()->ActiveInHierarchy() || tile->count() <= 0) continue;
    const InventoryItemSO* item = tile->itemSO;
    if (!item || item->isMoney || item->isLocked || TriedInstall(tile->itemID())) continue;
    GridPiece piece;
    if (!PieceOfItem(*item, piece) || piece.type == MountType::Middle) continue;
    const std::vector<int> open = slots->Model().Compatible(piece);
    if (open.empty()) continue;
    Slot* slot = slots->slotList[static_cast<size_t>(open.front())].Get();
    if (!slot) continue;
    g.kind = GarageGesture::Kind::Install;
    g.from = UiTestDriver::ScreenCenter(tile->gameObject());
    g.to = UiTestDriver::ScreenCenter(slot->gameObject());
    g.item = item->name;
    g.dragged = tile->gameObject();
    return g;
  }

  // 3. The most useful upgrade the money shown covers, once the upgrade menu is there.
  const MoneyManager* money = main->moneyManager.Get();
  UpgradeManager* panel = UpgradeManager::Instance();
  if (buyUpgrades && ui->upgradesUnlocked && ui->upgradesShown && money && panel && panel->mainImg &&
      Settled(ui->upgrade.Get())) {
    const Module* best = nullptr;
    std::pair<int, int> bestKey;
    for (const auto& ref : slots->slotList) {
      const Slot* slot = ref.Get();
      if (!slot) continue;
      for (const Module* m : {slot->moduleInserted.Get(), slot->sideModuleInserted.Get()}) {
        if (!m || m->IsCore() || TriedUpgrade(m->itemID())) continue;
        const InventoryItemSO* item = inventory->GetItemSO(m->itemID());
        if (!item || item->nextLevelItem.empty() || item->upgradeCost > money->moneyCount) continue;
        const std::pair<int, int> key{UpgradeRank(*m), FrontFirst(*m, *slot)};
        if (!best || key < bestKey) {
          best = m;
          bestKey = key;
        }
      }
    }
    if (best) {
      g.kind = GarageGesture::Kind::Upgrade;
      g.from = UiTestDriver::ScreenCenter(best->gameObject());
      g.to = UiTestDriver::ScreenCenter(panel->mainImg->gameObject());
      const InventoryItemSO* item = inventory->GetItemSO(best->itemID());
      g.item = item ? item->name : std::string();
      g.dragged = best->gameObject();
      return g;
    }
  }

  // 4. Start, once the button has slid in.
  Transform* start = ui->start.Get();
  if (start && start->gameObject()->ActiveInHierarchy() && Settled(start) &&
      start->ChildCount() > 0) {
    g.kind = GarageGesture::Kind::Start;
    g.from = g.to = UiTestDriver::ScreenCenter(start->GetChild(0)->gameObject());
  }
  return g;
}

}  // namespace scrap
