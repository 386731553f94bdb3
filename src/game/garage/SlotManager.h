// The garage grid: its slots by number and by coordinates, the placement check, the highlight
// of compatible slots and the connectivity of modules to the cabin core.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/garage/GarageTypes.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

class Module;
class ModuleSorter;
class Slot;

/// One per scene, reached through MainManager::Instance()->slotManager.
class SlotManager : public Component {
 public:
  static constexpr int kColumns = 10;
  static constexpr int kRows = 7;

  std::string slotTag = "Slot";
  /// Scratch list: the footprint the last placement check gathered, or the connected set.
  std::vector<Ref<Slot>> tempSlotList;
  /// All slots in sibling order, taken at creation from the children of slotGrid.
  std::vector<Ref<Slot>> slotList;
  std::array<std::array<Ref<Slot>, kRows>, kColumns> slotsCoords;
  Color disconnectedColor{1.0f, 0.35f, 0.35f, 1.0f};
  TemplateRef cabinModulePrefab;
  Ref<Transform> spawnedCoreObject;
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

  /// May module go on slot? Gathers the cells it would cover into tempSlotList.
  bool CheckPlaceability(Slot* slot, const Module* module, Vector2Int size);
  /// The slots that would light up while module is dragged, in slot-list order.
  std::vector<Slot*> CompatibleSlots(const Module* module);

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
  bool InTempList(const Slot* slot) const;

 private:
  std::vector<Ref<Slot>> GetNearCoreSlots() const;
  /// Adds to tempSlotList what joins slot: blocks (and what joins them, in turn) and the top,
  /// front and rear pieces hanging on its sides.
  void CollectConnectedFrom(Slot* slot);
  std::vector<Ref<Slot>> GetDisconnectedPartsSlots() const;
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

/// The cells the cabin core opens to body blocks: its left neighbour, the cells of the row
/// below it, and the cell right of its lower row.
std::vector<Slot*> CoreNeighbourCells(const SlotManager& manager, Slot* coreSlot,
                                      const Module* core);

}  // namespace scrap
