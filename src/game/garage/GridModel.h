// The garage grid's placement and connectivity rules on plain values: cells with their masks,
// neighbours and anchored pieces, no components and no scene.
#pragma once

#include <cstdint>
#include <vector>

#include "game/garage/GarageTypes.h"

namespace scrap {

/// What the rules need to know of a module: where it mounts and how many cells it spans.
struct GridPiece {
  MountType type = MountType::None;
  Vector2Int size{1, 1};
  bool doubleSlotted = false;

  bool Empty() const { return type == MountType::None; }
  bool HangsOnSide() const { return type == MountType::Side || type == MountType::Wheel; }
};

/// One cell: its mask, its place, its neighbours (cell indices, -1 for none) and what is
/// anchored on it.
struct GridCell {
  /// Mount type bits that may be placed here now.
  int32_t mask = 0;
  /// The cell's number among the grid's cells (-1: not on the grid), for coordinate lookups.
  int number = -1;
  /// The cell's own grid coordinates (column, row) as the grid content gives them.
  Vector2Int gridPosition{0, 0};
  /// World position: directions between neighbours are read from it, as the player sees them.
  float x = 0.0f;
  float y = 0.0f;
  int up = -1;
  int right = -1;
  int down = -1;
  int left = -1;
  /// Body block, front, rear or top piece, or the cabin core anchored here.
  GridPiece main;
  /// Side module or wheel anchored here.
  GridPiece side;

  bool Carries(MountType t) const {
    const int32_t bits = Bits(t);
    return bits != 0 && (mask & bits) == bits;
  }
  bool HoldsBlock() const { return main.type == MountType::Middle; }
  bool HoldsCore() const { return main.type == MountType::Core; }
};

/// The answer of a placement check.
struct Placement {
  bool placeable = false;
  /// The cells the check looked at, in order, up to the first that failed. Side modules, top
  /// pieces and the cabin core close these when inserted, whatever the answer was (a saved
  /// loadout is restored as it was saved).
  std::vector<int> cells;
};

/// Which modules hang together with the cabin core.
struct Connectivity {
  bool haveCore = false;
  /// Cells whose main piece joins the core (through blocks and the pieces hanging on them).
  std::vector<int> connected;
  /// Cells holding a main piece other than the core that does not; empty without a core.
  std::vector<int> disconnected;
};

/// The grid as values. Insertion and ejection change the masks and the anchored pieces here;
/// whoever holds the cells copies the masks back.
class GridModel {
 public:
  static constexpr int kColumns = 10;
  static constexpr int kRows = 7;

  std::vector<GridCell> cells;
  /// Columns of the grid layout: the core's right neighbour is looked up only inside them.
  int columns = kColumns;

  /// May piece go on anchor, and which cells does it cover?
  Placement Check(int anchor, const GridPiece& piece) const;
  /// The cells that light up while piece is dragged, in cell order.
  std::vector<int> Compatible(const GridPiece& piece) const;
  /// Anchors piece on anchor and updates the masks (the placement check is run again for the
  /// footprint, its answer is not asked).
  void Insert(int anchor, GridPiece piece);
  /// Takes piece off anchor, frees its cells and re-grants what the remaining blocks and the
  /// core open. The piece is taken by value: it may be the anchor's own, which this clears.
  void Eject(int anchor, GridPiece piece);
  /// Re-grants the neighbour bits of every placed body block and of the cabin core.
  void RegrantNeighbours();

  /// The first cell holding the cabin core, or -1.
  int CoreCell() const;
  /// The cells the core on coreCell opens to body blocks: its left neighbour, the cells of the
  /// row below it, and the cell right of its lower row.
  std::vector<int> CoreNeighbours(int coreCell, const GridPiece& core) const;
  Connectivity Connect() const;

  /// The cell at grid coordinates (column, row) by cell number, or -1.
  int CellAt(int column, int row) const;

 private:
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(cells.size()); }
  GridCell* At(int index) { return Valid(index) ? &cells[static_cast<size_t>(index)] : nullptr; }
  const GridCell* At(int index) const {
    return Valid(index) ? &cells[static_cast<size_t>(index)] : nullptr;
  }
  void GrantNeighbours(int anchor, const GridPiece& piece);
  void WithdrawNeighbours(int anchor, const GridPiece& piece);
  void ReopenHangingPlace(int index);
  void CollectConnectedFrom(int index, std::vector<int>& connected) const;
};

}  // namespace scrap
