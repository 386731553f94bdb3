// The two operations that change the garage grid, anchoring and removing a module, and the
// neighbour grants that keep the placement masks in step with what is built.
#pragma once

namespace scrap {

class Module;
class Slot;

/// Insertion and ejection of modules on slots.
class SlotUtilities {
 public:
  /// Anchors module on slot. The placement check of the same module on the same slot must
  /// have run just before: its gathered cells are used. initial: the saved loadout is being
  /// restored; postUpgrade: an upgraded module replaces its predecessor.
  static void SlotInsert(Slot* slot, Module* module, bool initial, bool postUpgrade);
  /// Takes module off slot and frees its cells.
  static void SlotEject(Slot* slot, Module* module);
  /// Grants the neighbour bits of a body block or the cabin core anchored on slot.
  static void UpdateNeighbours(Slot* slot, const Module* module);
  /// Withdraws them.
  static void RevertNeighbours(Slot* slot, const Module* module);
};

}  // namespace scrap
