// A 10 × 7 garage grid model built in code, no scene: cells at their grid positions with
// neighbour links and the buildable area, and helpers that place pieces the way the drop does.
#pragma once

#include <vector>

#include "game/garage/GridModel.h"

namespace scrap::test {

/// Cells in columns 1-8 and rows 1-5 start free (Core | Wheel), the rest 0. Cell n is column
/// n mod 10, row n div 10, row 0 at the bottom.
class GridModelFixture {
 public:
  static constexpr int32_t kFree = Bits(MountType::Core) | Bits(MountType::Wheel);

  GridModelFixture() {
    grid.cells.resize(70);
    for (int n = 0; n < 70; ++n) {
      const int col = n % 10, row = n / 10;
      GridCell& c = grid.cells[static_cast<size_t>(n)];
      c.number = n;
      c.gridPosition = {col, row};
      c.x = static_cast<float>(col);
      c.y = static_cast<float>(row);
      c.mask = (col >= 1 && col <= 8 && row >= 1 && row <= 5) ? kFree : 0;
      c.up = row < 6 ? n + 10 : -1;
      c.down = row > 0 ? n - 10 : -1;
      c.right = col < 9 ? n + 1 : -1;
      c.left = col > 0 ? n - 1 : -1;
    }
  }

  static GridPiece Piece(MountType type, Vector2Int size = {1, 1}, bool doubleSlotted = false) {
    return {type, size, doubleSlotted};
  }
  /// The drop: check, then insert only on success.
  bool Drop(int cell, const GridPiece& piece) {
    if (!grid.Check(cell, piece).placeable) return false;
    grid.Insert(cell, piece);
    return true;
  }
  bool Place(MountType type, int cell, Vector2Int size = {1, 1}) {
    return Drop(cell, Piece(type, size));
  }
  /// Takes the cell's main piece off.
  void EjectMain(int cell) { grid.Eject(cell, Cell(cell).main); }
  /// Takes the cell's side module or wheel off.
  void EjectSide(int cell) { grid.Eject(cell, Cell(cell).side); }
  GridCell& Cell(int n) { return grid.cells[static_cast<size_t>(n)]; }
  int32_t& Mask(int n) { return Cell(n).mask; }
  bool Placeable(int cell, const GridPiece& piece) const {
    return grid.Check(cell, piece).placeable;
  }
  std::vector<int32_t> Masks() const {
    std::vector<int32_t> out;
    for (const GridCell& c : grid.cells) out.push_back(c.mask);
    return out;
  }

  GridModel grid;
};

}  // namespace scrap::test
