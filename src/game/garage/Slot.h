// One cell of the garage grid: what may be placed on it now, what is anchored on it, and its
// neighbours.
#pragma once

#include "game/garage/GarageTypes.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

class Module;

/// A slot cell. Its number is its sibling index among the grid's cells (row × 10 + column,
/// row 0 at the bottom).
class Slot : public Component {
 public:
  /// Mount type bits that may currently be placed here.
  int32_t typesPlaceable = 0;
  /// Body block, front, rear or top piece, or the cabin core anchored here.
  Ref<Module> moduleInserted;
  /// Side module or wheel anchored here.
  Ref<Module> sideModuleInserted;
  Vector2Int GridPosition{0, 0};
  Ref<Slot> neighbor_UP;
  Ref<Slot> neighbor_RIGHT;
  Ref<Slot> neighbor_LEFT;
  Ref<Slot> neighbor_DOWN;
  /// The cell's own image: transparent at rest, it pulses while a compatible module is dragged.
  Ref<Image> img;

  void Load(ContentReader& reader) override;
  /// Fetches the image on the slot's own object.
  void Awake() override;

  /// True when moduleType is not 0 and all of its bits are placeable here.
  bool CheckSlot(int32_t moduleType) const {
    return moduleType != 0 && (typesPlaceable & moduleType) == moduleType;
  }
  bool Carries(MountType t) const { return CheckSlot(Bits(t)); }
  void Grant(int32_t bits) { typesPlaceable |= bits; }
  void Withdraw(int32_t bits) { typesPlaceable &= ~bits; }
  /// The slot's number: its place among the grid's cells.
  int Number() const { return transform()->GetSiblingIndex(); }
};

}  // namespace scrap
