// The two operations that change the garage grid, anchoring and removing a module: the mask
// rules run on the grid model, the slots take its masks and the module references.
#pragma once

namespace scrap {

class Module;
class Slot;

/// Insertion and ejection of modules on slots.
class SlotUtilities {
 public:
  /// Anchors module on slot, covering the cells its placement check gathers (whatever its
  /// answer: a saved loadout is restored as it was). initial: the saved loadout is being
  /// restored; postUpgrade: an upgraded module replaces its predecessor.
  static void SlotInsert(Slot* slot, Module* module, bool initial, bool postUpgrade);
  /// Takes module off slot and frees its cells.
  static void SlotEject(Slot* slot, Module* module);
};

}  // namespace scrap
