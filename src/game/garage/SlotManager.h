// The garage grid: its slots by number and by coordinates, the placement check, the highlight
// of compatible slots and the connectivity of modules to the cabin core.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/garage/GarageTypes.h"
#include "game/garage/GridModel.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

class Module;
class ModuleSorter;
class Slot;

/// One per scene, reached through MainManager::Instance()->slotManager.
class SlotManager : public Component {
 public:
  static constexpr int kColumns = GridModel::kColumns;
  static constexpr int kRows = GridModel::kRows;

  std::string slotTag = "Slot";
  /// All slots in sibling order, taken at creation from the children of slotGrid.
  std::vector<Ref<Slot>> slotList;
  std::array<std::array<Ref<Slot>, kRows>, kColumns> slotsCoords;
  Color disconnectedColor{1.0f, 0.35f, 0.35f, 1.0f};
  TemplateRef cabinModulePrefab;
  Ref<Transform> spawnedCoreObject;
  /// The slots the last connectivity test found cut off from the cabin core.
  std::vector<Ref<Slot>> disconnectedSlots;
  /// The grid-layout object whose children are the slot cells.
  Ref<Transform> slotGrid;
  /// Draws the slot cells; raised to 2 while a side module or wheel is dragged so the cells
  /// show above the placed blocks.
  Ref<Canvas> slotCanvas;
  /// Parent of every module UI object.
  Ref<ModuleSorter> moduleSorter;

  static constexpr float kHighlightAlpha = 0.5f;
  static constexpr float kHighlightSeconds = 0.5f;
  static constexpr int kDragSortingOrder = 2;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDestroy() override;

  /// Pulses the image of every slot where module could go (endless yoyo to half alpha).
  void HighlightCompatible(const Module* module);
  /// Ends every pulse: the slot images go back to fully transparent.
  void StopHighlight();
  /// Every module below moduleSorter receives the pointer again, except excludeModule.
  void ModulesSelectableOn(const Module* excludeModule = nullptr);
  /// Every module below moduleSorter ignores the pointer (the drag sees the cells under it).
  void ModulesSelectableOff();

  /// Rebuilds slotList from the grid's children and slotsCoords from it.
  void CollectSlots();
  void FillSlotCoords();

  /// The grid's rules on values: one cell per entry of slotList, with its mask, neighbours
  /// and what is anchored on it.
  GridModel Model() const;
  /// Copies the model's masks back onto the slots.
  void ApplyMasks(const GridModel& model);
  /// The slot's index in slotList (its cell in Model()), or -1.
  int CellOf(const Slot* slot) const;
  /// What the rules know of a module.
  static GridPiece PieceOf(const Module& module);

  /// May module (taken as size cells) go on slot?
  bool CheckPlaceability(Slot* slot, const Module* module, Vector2Int size) const;
  /// The slots that would light up while module is dragged, in slot-list order.
  std::vector<Slot*> CompatibleSlots(const Module* module) const;

  /// The slots holding a module of mountType (side modules and wheels: the slots they hang on).
  std::vector<Slot*> GetSlotsWithModulesOfType(MountType mountType) const;
  Slot* GetInsertedSlot(const Module* module) const;
  Slot* GetSlotByNumber(int index) const;
  /// Re-grants the neighbour bits of every placed body block and of the cabin core.
  void UpdateMiddleSlots();

  /// Recomputes the connected set and the disconnected slots and recolours modules.
  void ConnectivityTest();
  /// ConnectivityTest at the end of the current frame.
  void DelayedConnectivityTest();
  /// Sends disconnected modules back to the inventory; true when any were, so the level must
  /// not start now.
  bool DisconnectedCheck();

  /// Writes the loadout: the core's slot and the item ids anchored on each slot.
  void SaveSlots();
  /// Restores the loadout at the end of this frame.
  void LoadSlots();
  /// Creates the module prefab of item itemID on slot as an upgrade of what was there, and
  /// anchors it; null when the prefab holds no module.
  Module* PostUpgradeInsert(const Template& prefab, Slot* slot, int itemID);

  /// The first slot holding the cabin core, or null.
  Slot* CoreSlot() const;

 private:
  Sequence ConnectivityAtEndOfFrame();
  Sequence LoadSequence();
  /// Builds a module from its template under the module layer and loads it onto slot.
  Module* LoadModuleFrom(const Template& prefab, Slot* slot, int id);
  /// The base colour of the highlight: the first slot image's colour.
  Color SlotBaseColor() const;
  /// Script dump: the core's slot, what is anchored where, the disconnected slots.
  nlohmann::json Dump() const;

  int dumpHook_ = 0;
  std::vector<int> commandHooks_;
};

}  // namespace scrap
