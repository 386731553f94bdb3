// The shipped main scene on a data folder, driven frame by frame: the garage's slots, modules
// and inventory, for tests that play real pointer gestures through the event system.
#pragma once

#include <string>
#include <vector>

#include "app/GameServices.h"
#include "game/core/MainManager.h"
#include "game/garage/InventoryItem.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/Module.h"
#include "game/garage/ModuleSorter.h"
#include "game/garage/SlotManager.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap::test {

/// The main scene; on a fresh data folder the first-run inventory is {block 2, wheel 2,
/// engine 1}. A second world on the same folder is the game after a restart.
class GarageWorld {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  GarageWorld(ContentLibrary& library, const std::string& data) {
    GameServices::Install(scene, library, data);
    Screen::SetSize(540, 960);
    root = library.GetTemplate("scenes/main.json").Instantiate(scene);
    Ticks(3);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(kFrame);
  }
  void RunDriver() {
    UiTestDriver& d = UiTestDriver::Get(scene);
    for (int i = 0; i < 200 && !d.Idle(); ++i) scene.Tick(kFrame);
  }
  GameObject* Find(const std::string& path) { return scene.Find("Game/Garage/" + path); }
  GameObject* Cell(int n) { return Find("SlotLayer/SlotGrid/Slot" + std::to_string(n)); }
  SlotManager& slots() { return *MainManager::Instance()->slotManager.Get(); }
  InventoryManager& inventory() { return *MainManager::Instance()->inventoryManager.Get(); }
  GameObject* Entry(int id) {
    InventoryItem* e = inventory().GetItemWithID(id);
    return e ? e->gameObject() : nullptr;
  }
  std::vector<Module*> Modules() {
    std::vector<Module*> out;
    for (Transform* layer :
         {slots().moduleSorter->middleParent.Get(), slots().moduleSorter->frontParent.Get(),
          slots().moduleSorter->transform()}) {
      for (Transform* c : layer->Children()) {
        if (Module* m = c->gameObject()->GetComponent<Module>()) out.push_back(m);
      }
    }
    return out;
  }
  /// The names of the holder's children, in list order.
  std::vector<std::string> Holder() {
    std::vector<std::string> out;
    for (Transform* c : inventory().inventoryHolder->Children())
      out.push_back(c->gameObject()->Name());
    return out;
  }

  Scene scene;
  GameObject* root = nullptr;
};

}  // namespace scrap::test
