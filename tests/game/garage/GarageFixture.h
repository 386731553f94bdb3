// A 10 × 7 garage grid built in code: slot cells at their grid positions with neighbour links,
// a buildable area, and helpers to place modules the way the drop does.
#pragma once

#include <string>
#include <vector>

#include "game/core/MainManager.h"
#include "game/garage/GridHelper.h"
#include "game/garage/Module.h"
#include "game/garage/ModuleSorter.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotManager.h"
#include "game/garage/SlotUtilities.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap::test {

/// Builds the grid; cells in columns 1-8 and rows 1-5 start free (Core | Wheel), the rest 0.
/// Each cell has its image (transparent white); the grid object carries the slot canvas, and
/// modules are made under a module sorter with their own image.
class GarageFixture {
 public:
  static constexpr int32_t kFree = Bits(MountType::Core) | Bits(MountType::Wheel);

  GarageFixture() {
    GameObject* root = scene.CreateStaged("Garage");
    auto* main = root->AddComponent<MainManager>();
    GameObject* grid = scene.CreateStaged("Grid", root->transform());
    grid->AddComponent<GridHelper>();
    Canvas* canvas = grid->AddComponent<Canvas>();
    for (int n = 0; n < 70; ++n) {
      GameObject* cell = scene.CreateStaged("Slot" + std::to_string(n), grid->transform());
      cell->SetTag("Slot");
      int col = n % 10, row = n / 10;
      cell->transform()->SetLocalPosition({static_cast<float>(col), static_cast<float>(row), 0});
      cell->AddComponent<Image>()->color = Color{1, 1, 1, 0};
      auto* s = cell->AddComponent<Slot>();
      s->GridPosition = {col, row};
      s->typesPlaceable = (col >= 1 && col <= 8 && row >= 1 && row <= 5) ? kFree : 0;
      slots.push_back(s);
    }
    for (int n = 0; n < 70; ++n) {
      int col = n % 10, row = n / 10;
      Slot* s = slots[static_cast<size_t>(n)];
      if (row < 6) s->neighbor_UP = slots[static_cast<size_t>(n + 10)];
      if (row > 0) s->neighbor_DOWN = slots[static_cast<size_t>(n - 10)];
      if (col < 9) s->neighbor_RIGHT = slots[static_cast<size_t>(n + 1)];
      if (col > 0) s->neighbor_LEFT = slots[static_cast<size_t>(n - 1)];
    }
    GameObject* modules = scene.CreateStaged("Modules", root->transform());
    sorter = modules->AddComponent<ModuleSorter>();
    sorter->middleParent = scene.CreateStaged("Middle", modules->transform())->transform();
    sorter->frontParent = scene.CreateStaged("Front", modules->transform())->transform();
    manager = root->AddComponent<SlotManager>();
    manager->slotGrid = grid->transform();
    manager->slotCanvas = canvas;
    manager->moduleSorter = sorter;
    main->slotManager = manager;
    scene.Activate(root);
  }

  Module* MakeModule(MountType type, Vector2Int size = {1, 1}, int id = 5,
                     bool doubleSlotted = false) {
    GameObject* go = scene.CreateObject("Module", sorter->GetModuleParent(nullptr));
    go->AddComponent<Image>();
    auto* m = go->AddComponent<Module>();
    m->mountType = type;
    m->size = size;
    m->doubleSlotted = doubleSlotted;
    m->AssignID(id);
    return m;
  }
  /// The drop: check, then insert only on success.
  bool Drop(int slot, Module* m) {
    if (!manager->CheckPlaceability(S(slot), m, m->size)) return false;
    SlotUtilities::SlotInsert(S(slot), m, false, false);
    return true;
  }
  Module* Place(MountType type, int slot, Vector2Int size = {1, 1}) {
    Module* m = MakeModule(type, size);
    return Drop(slot, m) ? m : nullptr;
  }
  void Eject(Module* m) { SlotUtilities::SlotEject(manager->GetInsertedSlot(m), m); }
  Slot* S(int n) { return slots[static_cast<size_t>(n)]; }
  int32_t Mask(int n) { return S(n)->typesPlaceable; }
  void EndFrame() { scene.Tick(1.0f / 60.0f); }

  Scene scene;
  std::vector<Slot*> slots;
  SlotManager* manager = nullptr;
  ModuleSorter* sorter = nullptr;
};

}  // namespace scrap::test
