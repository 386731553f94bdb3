/*
 * Runs the garage grid by copying the live slots into a GridModel, a snapshot of values indexed
 * like slotList, and asking that model about placement, compatible slots and connectivity. Answers
 * go back to the scene through ApplyMasks, the module tints and disconnectedSlots. Awake fills
 * slotList, which nearly everything else walks, so it has to run before a drag, a save or a load.
 * ConnectivityTest records the cut-off slots, and DisconnectedCheck later acts on that record.
 * Saving and loading share the same slot indexes, so the order of the grid's children is part of
 * the saved loadout.
 */
#include "game/garage/SlotManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "game/core/MainManager.h"
#include "game/core/SaveManager.h"
#include "game/core/StoredPrefs.h"
#include "game/garage/GarageDragCommands.h"
#include "game/garage/GridHelper.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/Module.h"
#include "game/garage/ModuleSorter.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotUtilities.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(SlotManager);

namespace {
int GridColumns() {
  GridHelper* g = GridHelper::Instance();
  return g ? g->columns : SlotManager::kColumns;
}
}  // namespace

void SlotManager::Load(ContentReader& r) {
  r.Read("slotTag", slotTag);
  r.Read("disconnectedColor", disconnectedColor);
  r.Read("cabinModulePrefab", cabinModulePrefab);
  r.Read("slotGrid", slotGrid);
  r.Read("slotCanvas", slotCanvas);
  r.Read("moduleSorter", moduleSorter);
}

void SlotManager::Awake() {
  CollectSlots();
  // The hook captures this, so OnDestroy has to remove it before the manager is gone; the same
  // goes for the drag commands, which are handed this.
  dumpHook_ = ScriptHooks::AddDump("garage", [this] { return Dump(); });
  commandHooks_ = GarageDragCommands::Add(this);
}

void SlotManager::OnDestroy() {
  if (dumpHook_ != 0) ScriptHooks::Remove(dumpHook_);
  dumpHook_ = 0;
  for (int id : commandHooks_) ScriptHooks::Remove(id);
  commandHooks_.clear();
}

nlohmann::json SlotManager::Dump() const {
  nlohmann::json modules = nlohmann::json::array();
  for (size_t i = 0; i < slotList.size(); ++i) {
    const Slot* s = slotList[i].Get();
    if (!s || (!s->moduleInserted && !s->sideModuleInserted)) continue;
    const Module* main = s->moduleInserted.Get();
    const Module* side = s->sideModuleInserted.Get();
    // The core is loaded with item id 0, which would read as an empty slot here, so it is written
    // as -1 instead.
    modules.push_back({{"slot", i},
                       {"main", main ? (main->IsCore() ? -1 : main->itemID()) : 0},
                       {"side", side ? side->itemID() : 0}});
  }
  nlohmann::json disconnected = nlohmann::json::array();
  for (const auto& ref : disconnectedSlots) {
    if (const Slot* s = ref.Get()) disconnected.push_back(s->Number());
  }
  nlohmann::json masks = nlohmann::json::array();
  // A slot that no longer exists still adds a 0, which keeps position i in this list equal to
  // index i in slotList.
  for (const auto& ref : slotList) masks.push_back(ref ? ref->typesPlaceable : 0);
  const Slot* core = CoreSlot();
  return {{"slots", slotList.size()},
          {"masks", masks},
          {"coreSlot", core ? core->Number() : -1},
          {"modules", modules},
          {"disconnected", disconnected}};
}

Color SlotManager::SlotBaseColor() const {
  const Slot* first = slotList.empty() ? nullptr : slotList.front().Get();
  const Image* img = first ? first->img.Get() : nullptr;
  // White with alpha 0 stands in when there is no first slot or image, so the pulse still starts
  // from a transparent colour.
  return img ? img->color : Color{1, 1, 1, 0};
}

void SlotManager::HighlightCompatible(const Module* module) {
  if (!module) return;
  const Color base = SlotBaseColor();
  if (Canvas* canvas = slotCanvas.Get();
      canvas && (module->mountType == MountType::Side || module->mountType == MountType::Wheel)) {
    canvas->sortingOrder = kDragSortingOrder;
  }
  const Color pulse{base.r, base.g, base.b, kHighlightAlpha};
  for (Slot* s : CompatibleSlots(module)) {
    Image* img = s->img.Get();
    if (!img) continue;
    // Loops without end, so the pulse lasts until StopHighlight kills it. The lambdas hold the raw
    // image pointer, and the image itself is the key by which the tween is found again.
    Tweens::To(
        img, [img] { return img->color; }, [img](const Color& c) { img->color = c; }, pulse,
        kHighlightSeconds)
        .SetLoops(-1, LoopType::Yoyo);
  }
}

void SlotManager::StopHighlight() {
  if (Canvas* canvas = slotCanvas.Get(); canvas && canvas->sortingOrder != 0) {
    canvas->sortingOrder = 0;
  }
  // The first slot may itself be in mid-pulse here. That does no harm: a pulse changes only alpha,
  // and the rest colour takes just the red, green and blue from it.
  const Color base = SlotBaseColor();
  const Color rest{base.r, base.g, base.b, 0.0f};
  for (auto& ref : slotList) {
    Slot* s = ref.Get();
    Image* img = s ? s->img.Get() : nullptr;
    if (!img || !Tweens::IsTweening(img)) continue;
    // Killed before the colour is written; a tween still running would overwrite the rest colour
    // on its next step.
    Tweens::Kill(img);
    img->color = rest;
  }
}

void SlotManager::ModulesSelectableOn(const Module* excludeModule) {
  ModuleSorter* sorter = moduleSorter.Get();
  if (!sorter) return;
  std::vector<Module*> modules;
  sorter->gameObject()->GetComponentsInChildren<Module>(modules, true);
  for (Module* m : modules) {
    if (m != excludeModule) m->SelectableOn();
  }
}

void SlotManager::ModulesSelectableOff() {
  ModuleSorter* sorter = moduleSorter.Get();
  if (!sorter) return;
  std::vector<Module*> modules;
  sorter->gameObject()->GetComponentsInChildren<Module>(modules, true);
  for (Module* m : modules) m->SelectableOff();
}

void SlotManager::CollectSlots() {
  if (Transform* grid = slotGrid.Get()) {
    slotList.clear();
    for (Transform* child : grid->Children()) {
      // Children without a Slot are left out. Slot::Number() is the sibling index, so it equals
      // the index in slotList only while every child of the grid carries a Slot; GetSlotByNumber
      // and the saved loadout go by the list index.
      if (Slot* s = child->gameObject()->GetComponent<Slot>()) slotList.emplace_back(s);
    }
  }
  FillSlotCoords();
}

void SlotManager::FillSlotCoords() {
  // Cleared first, so a cell that has no slot after a rebuild does not keep its old one.
  for (auto& column : slotsCoords) {
    for (auto& cell : column) cell.Reset();
  }
  for (auto& ref : slotList) {
    Slot* s = ref.Get();
    if (!s) continue;
    int n = s->Number();
    // With ten columns, slot 23 lands in column 23 % 10 = 3 and row 23 / 10 = 2. The modulo by
    // kRows keeps the index inside the array, so a number past the last row wraps round to the
    // bottom.
    slotsCoords[static_cast<size_t>(n % kColumns)][static_cast<size_t>((n / kColumns) % kRows)] = s;
  }
}

int SlotManager::CellOf(const Slot* slot) const {
  // Tested before the search, because an entry whose slot is gone also yields null and would
  // match.
  if (!slot) return -1;
  for (size_t i = 0; i < slotList.size(); ++i) {
    if (slotList[i].Get() == slot) return static_cast<int>(i);
  }
  return -1;
}

GridPiece SlotManager::PieceOf(const Module& module) {
  return {module.mountType, module.size, module.doubleSlotted};
}

GridModel SlotManager::Model() const {
  GridModel model;
  model.columns = GridColumns();
  model.cells.resize(slotList.size());
  // Turns neighbour references into cell indexes. Entries without a slot are not added, so a
  // missing neighbour, or one outside slotList, comes out as -1.
  std::unordered_map<const Slot*, int> index;
  for (size_t i = 0; i < slotList.size(); ++i) {
    if (const Slot* s = slotList[i].Get()) index.emplace(s, static_cast<int>(i));
  }
  auto indexOf = [&index](const Ref<Slot>& ref) {
    auto it = index.find(ref.Get());
    return it == index.end() ? -1 : it->second;
  };
  for (size_t i = 0; i < slotList.size(); ++i) {
    const Slot* s = slotList[i].Get();
    // The cell keeps its default values but still takes up its place, so later cells stay in step
    // with slotList.
    if (!s) continue;
    GridCell& c = model.cells[i];
    c.mask = s->typesPlaceable;
    c.number = s->Number();
    c.gridPosition = s->GridPosition;
    const Vector3 p = s->transform()->Position();
    c.x = p.x;
    c.y = p.y;
    c.up = indexOf(s->neighbor_UP);
    c.right = indexOf(s->neighbor_RIGHT);
    c.down = indexOf(s->neighbor_DOWN);
    c.left = indexOf(s->neighbor_LEFT);
    if (const Module* m = s->moduleInserted.Get()) c.main = PieceOf(*m);
    if (const Module* m = s->sideModuleInserted.Get()) c.side = PieceOf(*m);
  }
  return model;
}

void SlotManager::ApplyMasks(const GridModel& model) {
  for (size_t i = 0; i < slotList.size() && i < model.cells.size(); ++i) {
    if (Slot* s = slotList[i].Get()) s->typesPlaceable = model.cells[i].mask;
  }
}

bool SlotManager::CheckPlaceability(Slot* slot, const Module* module, Vector2Int size) const {
  const int cell = CellOf(slot);
  if (cell < 0 || !module) return false;
  GridPiece piece = PieceOf(*module);
  // The caller's size replaces the module's own, while the mount type and double-slot flag still
  // come from the module. The model is built anew on each call, which is why a second check at the
  // drop sees changes made during the drag.
  piece.size = size;
  return Model().Check(cell, piece).placeable;
}

std::vector<Slot*> SlotManager::CompatibleSlots(const Module* module) const {
  std::vector<Slot*> result;
  if (!module) return result;
  for (int cell : Model().Compatible(PieceOf(*module))) {
    result.push_back(slotList[static_cast<size_t>(cell)].Get());
  }
  return result;
}

std::vector<Slot*> SlotManager::GetSlotsWithModulesOfType(MountType mountType) const {
  std::vector<Slot*> result;
  // Side modules and wheels are anchored in sideModuleInserted, everything else in moduleInserted,
  // so one slot can hold one of each.
  const bool side = mountType == MountType::Side || mountType == MountType::Wheel;
  for (auto& ref : slotList) {
    Slot* s = ref.Get();
    if (!s) continue;
    const Module* m = side ? s->sideModuleInserted.Get() : s->moduleInserted.Get();
    if (m && m->mountType == mountType) result.push_back(s);
  }
  return result;
}

Slot* SlotManager::GetInsertedSlot(const Module* module) const {
  if (!module) return nullptr;
  const bool side = module->mountType == MountType::Side || module->mountType == MountType::Wheel;
  Slot* found = nullptr;
  for (auto& ref : slotList) {
    Slot* s = ref.Get();
    // The search does not stop at a match: if several slots refer to the module, the last one in
    // list order is returned.
    if (s && (side ? s->sideModuleInserted.Get() : s->moduleInserted.Get()) == module) found = s;
  }
  return found;
}

Slot* SlotManager::GetSlotByNumber(int index) const {
  if (index < 0 || index >= static_cast<int>(slotList.size())) return nullptr;
  return slotList[static_cast<size_t>(index)].Get();
}

Slot* SlotManager::CoreSlot() const {
  for (auto& ref : slotList) {
    Slot* s = ref.Get();
    if (s && s->moduleInserted && s->moduleInserted->IsCore()) return s;
  }
  return nullptr;
}

void SlotManager::UpdateMiddleSlots() {
  GridModel model = Model();
  // Works on the snapshot alone; the slots keep their old masks until ApplyMasks copies the new
  // ones over.
  model.RegrantNeighbours();
  ApplyMasks(model);
}

void SlotManager::ConnectivityTest() {
  const Connectivity result = Model().Connect();
  auto revert = [](Slot* s) {
    if (!s) return;
    if (Module* m = s->moduleInserted.Get()) m->ColorRevert();
    if (Module* m = s->sideModuleInserted.Get()) m->ColorRevert();
  };
  // Cleared before the core is looked at, so without a core the list stays empty and
  // DisconnectedCheck reports nothing to return.
  disconnectedSlots.clear();
  if (!result.haveCore) {
    // Without a core on the grid nothing is connected, but nothing is the player's fault yet
    // either (the core is being moved or not loaded): every module shows untinted.
    for (auto& ref : slotList) revert(ref.Get());
    return;
  }
  // Slots that were cut off in an earlier test and are joined again lose their tint here.
  for (int cell : result.connected) revert(slotList[static_cast<size_t>(cell)].Get());
  for (int cell : result.disconnected) {
    Slot* s = slotList[static_cast<size_t>(cell)].Get();
    disconnectedSlots.emplace_back(s);
    if (Module* m = s->moduleInserted.Get()) m->ColorDisconnected(disconnectedColor);
    if (Module* m = s->sideModuleInserted.Get()) m->ColorDisconnected(disconnectedColor);
  }
}

Sequence SlotManager::ConnectivityAtEndOfFrame() {
  // Waiting lets further changes in the same frame settle, so the test sees the grid as they leave
  // it.
  co_await EndOfFrame();
  ConnectivityTest();
}

void SlotManager::DelayedConnectivityTest() {
  if (gameObject()->ActiveInHierarchy()) StartSequence(ConnectivityAtEndOfFrame());
}

bool SlotManager::DisconnectedCheck() {
  // Goes by the last finished ConnectivityTest and runs none itself; a delayed test still waiting
  // for the end of the frame is not counted.
  if (disconnectedSlots.empty()) return false;
  std::vector<Ref<Slot>> copy = disconnectedSlots;  // ejections below run new tests
  for (auto& ref : copy) {
    Slot* s = ref.Get();
    if (!s) continue;
    if (Module* side = s->sideModuleInserted.Get()) {
      // The module is still handed to SlotEject after its destruction has been requested, so this
      // order relies on Destroy not freeing the object at once.
      side->ReturnToInventory();
      SlotUtilities::SlotEject(s, side);
    }
    if (Module* main = s->moduleInserted.Get()) {
      main->ReturnToInventory();
      SlotUtilities::SlotEject(s, main);
    }
  }
  // The returned items were saved with the inventory; the loadout must lose them in the same
  // save, or a restart finds them both on the grid and in the inventory.
  SaveManager::SaveData();
  return true;
}

}  // namespace scrap

namespace scrap {

void SlotManager::SaveSlots() {
  // One entry per slot, 0 meaning empty. With the core on slot 23 and item 5 on slot 24,
  // modules[24] is 5, modules[23] stays 0 and CabinModuleSlot is 23.
  std::vector<int32_t> modules(slotList.size(), 0), sides(slotList.size(), 0);
  for (size_t i = 0; i < slotList.size(); ++i) {
    Slot* s = slotList[i].Get();
    if (!s) continue;
    if (Module* m = s->moduleInserted.Get()) {
      if (m->IsCore()) {
        // Written only when a core is found, so saving while it is off the grid keeps the slot
        // stored before.
        Settings::SetInt("CabinModuleSlot", static_cast<int32_t>(i));
      } else {
        modules[i] = m->itemID();
      }
    }
    if (Module* side = s->sideModuleInserted.Get()) sides[i] = side->itemID();
  }
  StoredPrefs::SetIntArray("ModulesInserted", modules);
  StoredPrefs::SetIntArray("SideModulesInserted", sides);
}

Module* SlotManager::PostUpgradeInsert(const Template& prefab, Slot* slot, int itemID) {
  if (!slot) return nullptr;
  ModuleSorter* sorter = moduleSorter.Get();
  GameObject* go =
      prefab.Instantiate(*gameObject()->GetScene(), slot->transform()->Position(),
                         Quaternion(1, 0, 0, 0), sorter ? sorter->transform() : nullptr);
  Module* module = go ? go->GetComponent<Module>() : nullptr;
  if (!module) {
    // An instance without a Module is destroyed here, or it would stay behind under the sorter.
    if (go) gameObject()->GetScene()->Destroy(go);
    return nullptr;
  }
  module->AssignID(itemID);
  // The layer depends on the mount type, known only once the instance exists, so it is created
  // under the sorter and moved afterwards.
  if (sorter) module->transform()->SetParent(sorter->GetModuleParent(module), true);
  SlotUtilities::SlotInsert(slot, module, false, true);
  module->lastSlot = slot;
  return module;
}

void SlotManager::LoadSlots() {
  if (gameObject()->ActiveInHierarchy()) StartSequence(LoadSequence());
}

Module* SlotManager::LoadModuleFrom(const Template& prefab, Slot* slot, int id) {
  Scene& scene = *gameObject()->GetScene();
  ModuleSorter* sorter = moduleSorter.Get();
  GameObject* go = prefab.Instantiate(scene, sorter ? sorter->transform() : nullptr);
  Module* m = go ? go->GetComponent<Module>() : nullptr;
  if (!m) {
    if (go) {
      Log::Warning("Template " + prefab.Path() + " has no Module; not loaded onto the grid");
      scene.Destroy(go);
    }
    return nullptr;
  }
  m->LoadModule(slot, id);
  if (sorter) sorter->SortInHeirarchy(m);
  return m;
}

Sequence SlotManager::LoadSequence() {
  co_await EndOfFrame();
  int coreSlot = Settings::GetInt("CabinModuleSlot");
  // An out-of-range number gives null and ends in the warning; the other modules are still loaded.
  if (cabinModulePrefab && GetSlotByNumber(coreSlot)) {
    LoadModuleFrom(*cabinModulePrefab.Get(), GetSlotByNumber(coreSlot), 0);
  } else {
    Log::Warning("Saved cabin slot " + std::to_string(coreSlot) + " is not on the grid");
  }
  std::vector<int32_t> modules = StoredPrefs::GetIntArray("ModulesInserted");
  std::vector<int32_t> sides = StoredPrefs::GetIntArray("SideModulesInserted");
  // An empty main array ends the load here, even if the side array has entries.
  if (modules.empty()) co_return;
  // Arrays written by another build may not match this grid: read only what both have.
  if (modules.size() != slotList.size() || (!sides.empty() && sides.size() != slotList.size())) {
    Log::Warning("Saved loadout has " + std::to_string(modules.size()) + " and " +
                 std::to_string(sides.size()) + " entries for " + std::to_string(slotList.size()) +
                 " slots; extra entries are skipped");
  }
  InventoryManager* inventory = MainManager::Find(&MainManager::inventoryManager);
  // An unknown item is logged and skipped on its own, so one bad entry does not cost the rest of
  // the loadout.
  auto place = [&](size_t slotIndex, int32_t id) {
    if (id == 0) return;
    const InventoryItemSO* item = inventory ? inventory->GetItemSO(id) : nullptr;
    if (!item || !item->prefab) {
      Log::Warning("Saved loadout names item " + std::to_string(id) + " on slot " +
                   std::to_string(slotIndex) + ", which is not in the item table; skipped");
      return;
    }
    LoadModuleFrom(*item->prefab.Get(), slotList[slotIndex].Get(), id);
  };
  for (size_t i = 0; i < slotList.size(); ++i) {
    if (!slotList[i]) continue;
    // Each array is checked against its own length, since the two may differ.
    if (i < modules.size()) place(i, modules[i]);
    if (i < sides.size()) place(i, sides[i]);
  }
}

}  // namespace scrap
