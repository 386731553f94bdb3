#include "game/garage/GarageDragCommands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "game/core/MainManager.h"
#include "game/garage/InventoryItem.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/Module.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotManager.h"
#include "game/garage/UpgradeManager.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

namespace {
constexpr int kPointer = 0;  // the runner's finger
constexpr int kMinSteps = 8;
constexpr int kMaxSteps = 90;
// Steps of at most this share of the window height, well under half a grid cell, so the drag
// enters and leaves every cell on its way.
constexpr float kStepShare = 1.0f / 48.0f;

using Args = std::vector<std::string>;

bool IsUnder(const GameObject* hit, const GameObject* root) {
  for (const Transform* t = hit ? hit->transform() : nullptr; t; t = t->Parent()) {
    if (t == root->transform()) return true;
  }
  return false;
}

// Where a gesture starts or ends, or why it cannot.
struct Point {
  Vector2 at{0.0f};
  std::string error;
};

Point SlotCell(SlotManager& slots, const std::string& number) {
  int n = -1;
  Slot* slot = ScriptHooks::ParseInt(number, n) ? slots.GetSlotByNumber(n) : nullptr;
  if (!slot) {
    return {Vector2(0.0f), "no slot " + number + " (slots are 0.." +
                               std::to_string(static_cast<int>(slots.slotList.size()) - 1) + ")"};
  }
  return {UiTestDriver::ScreenCenter(slot->gameObject()), ""};
}

// The centre of the module on slot N that a finger pressing there would pick up: the main
// module or the side module or wheel, whichever takes the pointer at its own centre.
Point SlotModule(SlotManager& slots, const std::string& number) {
  int n = -1;
  Slot* slot = ScriptHooks::ParseInt(number, n) ? slots.GetSlotByNumber(n) : nullptr;
  if (!slot) return SlotCell(slots, number);
  bool any = false;
  for (Module* m : {slot->moduleInserted.Get(), slot->sideModuleInserted.Get()}) {
    if (!m || !m->gameObject()->ActiveInHierarchy()) continue;
    any = true;
    Vector2 at = UiTestDriver::ScreenCenter(m->gameObject());
    if (IsUnder(EventSystem::ObjectUnderPointer(at), m->gameObject())) return {at, ""};
  }
  if (!any) return {Vector2(0.0f), "no module is anchored on slot " + number};
  return {Vector2(0.0f), "the module on slot " + number + " is covered at its centre"};
}

Point Entry(const std::string& id) {
  InventoryManager* inventory = MainManager::Find(&MainManager::inventoryManager);
  int n = 0;
  if (!ScriptHooks::ParseInt(id, n)) return {Vector2(0.0f), "item id \"" + id + "\" is not a number"};
  InventoryItem* entry = inventory ? inventory->GetItemWithID(n) : nullptr;
  if (!entry || !entry->gameObject()->ActiveInHierarchy()) {
    return {Vector2(0.0f), "the inventory has no entry of item " + id};
  }
  return {UiTestDriver::ScreenCenter(entry->gameObject()), ""};
}

Point InventoryStrip() {
  InventoryManager* inventory = MainManager::Find(&MainManager::inventoryManager);
  Transform* holder = inventory ? inventory->inventoryHolder.Get() : nullptr;
  if (!holder) return {Vector2(0.0f), "no inventory in the scene"};
  return {UiTestDriver::ScreenCenter(holder->gameObject()), ""};
}

Point UpgradeZone() {
  UpgradeManager* panel = UpgradeManager::Instance();
  Image* zone = panel ? panel->mainImg.Get() : nullptr;
  if (!zone || !zone->gameObject()->ActiveInHierarchy()) {
    return {Vector2(0.0f), "no upgrade panel in the scene"};
  }
  return {UiTestDriver::ScreenCenter(zone->gameObject()), ""};
}

// The target words after the source: "slot M", "inventory" or "upgrade".
Point Target(SlotManager& slots, const Args& a, bool inventoryAllowed) {
  if (a.size() == 3 && a[1] == "slot") return SlotCell(slots, a[2]);
  if (a.size() == 2 && a[1] == "upgrade") return UpgradeZone();
  if (a.size() == 2 && a[1] == "inventory" && inventoryAllowed) return InventoryStrip();
  return {Vector2(0.0f), "bad target"};
}

int Play(Scene& scene, const Vector2& from, const Vector2& to) {
  const float stepLength = std::max(1.0f, static_cast<float>(Screen::Height()) * kStepShare);
  const float length = std::sqrt(glm::dot(to - from, to - from));
  const int steps =
      std::clamp(static_cast<int>(std::ceil(length / stepLength)), kMinSteps, kMaxSteps);
  UiTestDriver::Get(scene).DragBetween(from, to, steps, kPointer);
  return steps + 2;  // the press, the moves, the release
}
}  // namespace

std::vector<int> GarageDragCommands::Add(SlotManager* manager) {
  Ref<SlotManager> ref = manager;
  // Both drags: check the garage and the arguments, find both ends, then play the gesture.
  auto command = [ref](const char* usage, bool fromSlot) {
    return [ref, usage, fromSlot](const Args& a, std::string& error) {
      SlotManager* slots = ref.Get();
      if (!slots) {
        error = "no garage in the scene";
        return -1;
      }
      if (a.size() < 2) {
        error = usage;
        return -1;
      }
      Point to = Target(*slots, a, fromSlot);
      if (to.error == "bad target") to.error = usage;
      Point from = fromSlot ? SlotModule(*slots, a[0]) : Entry(a[0]);
      if (!from.error.empty() || !to.error.empty()) {
        error = from.error.empty() ? to.error : from.error;
        return -1;
      }
      return Play(*slots->gameObject()->GetScene(), from.at, to.at);
    };
  };
  return {ScriptHooks::AddCommand(
              "drag-item", command("usage: drag-item ID slot N, or drag-item ID upgrade", false)),
          ScriptHooks::AddCommand(
              "drag-slot",
              command("usage: drag-slot N slot M, drag-slot N inventory, or drag-slot N upgrade",
                      true))};
}

}  // namespace scrap
