// The garage grid's placement, mask and connectivity rules on the model alone: no scene, no
// components, a grid built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "GridModelFixture.h"

using namespace scrap;
using scrap::test::GridModelFixture;

namespace {

constexpr int32_t M = Bits(MountType::Middle), SD = Bits(MountType::Side),
                  W = Bits(MountType::Wheel), F = Bits(MountType::Front), R = Bits(MountType::Rear),
                  T = Bits(MountType::Top), C = Bits(MountType::Core);

class GridModelTest : public ::testing::Test, public GridModelFixture {
 protected:
  // The core two cells wide on cells 24-25 (row 2), as the first-run loadout has it.
  void PlaceCore() { ASSERT_TRUE(Place(MountType::Core, 24, {2, 1})); }
  bool Has(const std::vector<int>& cells, int n) {
    return std::find(cells.begin(), cells.end(), n) != cells.end();
  }
};

TEST_F(GridModelTest, PlacementRulesByMountType) {
  struct Case {
    const char* what;
    MountType type;
    Vector2Int size;
    bool doubleSlotted;
    int slot;
    int32_t mask;  // mask given to the slot before the check
    bool expected;
  };
  const Case cases[] = {
      {"no mount type is never placeable", MountType::None, {1, 1}, false, 33, 127, false},
      {"block needs Middle", MountType::Middle, {1, 1}, false, 33, C | W, false},
      {"block ignores its size", MountType::Middle, {3, 3}, false, 39, M, true},
      {"front needs Front", MountType::Front, {1, 1}, false, 33, F, true},
      {"rear on a front-only cell", MountType::Rear, {1, 1}, false, 33, F, false},
  };
  for (const Case& c : cases) {
    Mask(c.slot) = c.mask;
    const std::vector<int32_t> before = Masks();
    const GridPiece piece = Piece(c.type, c.size, c.doubleSlotted);
    EXPECT_EQ(Drop(c.slot, piece), c.expected) << c.what;
    // The footprint is the anchor alone, whatever the size: past the anchor and the neighbours
    // it grants to, no cell changes.
    for (int n = 0; n < 70; ++n) {
      const int dc = std::abs(n % 10 - c.slot % 10), dr = std::abs(n / 10 - c.slot / 10);
      if (dc + dr > 1) {
        EXPECT_EQ(Mask(n), before[static_cast<size_t>(n)]) << c.what << " " << n;
      }
    }
    if (c.expected) grid.Eject(c.slot, piece);
    for (int n = 0; n < 70; ++n) Mask(n) = before[static_cast<size_t>(n)];
  }
}

TEST_F(GridModelTest, TheCheckReturnsTheCellsItLookedAt) {
  PlaceCore();
  ASSERT_TRUE(Place(MountType::Middle, 23));
  for (int n : {33, 34}) Mask(n) = SD | W;
  for (int n : {43, 44, 53, 54}) Mask(n) = T | C | W;
  struct Case {
    const char* what;
    GridPiece piece;
    int slot;
    bool placeable;
    std::vector<int> cells;
  };
  const Case cases[] = {
      {"a block covers nothing past its anchor", Piece(MountType::Middle), 22, true, {}},
      {"a wide side module, left to right", Piece(MountType::Side, {2, 1}), 33, true, {33, 34}},
      {"a tall wheel: anchor, lower cell, and the lower cell's neighbours",
       Piece(MountType::Wheel, {1, 2}),
       23,
       true,
       {23, 13, 12, 14}},
      {"a 2 × 2 top: the row, then the row above",
       Piece(MountType::Top, {2, 2}),
       43,
       true,
       {43, 44, 53, 54}},
      {"a refused anchor looks at nothing", Piece(MountType::Core, {2, 1}), 24, false, {}},
      {"up to the first cell that fails", Piece(MountType::Side, {3, 1}), 33, false, {33, 34}},
  };
  for (const Case& c : cases) {
    const Placement p = grid.Check(c.slot, c.piece);
    EXPECT_EQ(p.placeable, c.placeable) << c.what;
    EXPECT_EQ(p.cells, c.cells) << c.what;
  }
  EXPECT_FALSE(grid.Check(-1, Piece(MountType::Middle)).placeable) << "off the grid";
  EXPECT_FALSE(grid.Check(70, Piece(MountType::Middle)).placeable) << "off the grid";
}

TEST_F(GridModelTest, WheelNeedsABlockAndWheelNeighboursBesideItsLowestCell) {
  PlaceCore();
  ASSERT_TRUE(Place(MountType::Middle, 23));
  const GridPiece wheel = Piece(MountType::Wheel, {1, 2});
  EXPECT_FALSE(Placeable(33, wheel)) << "no block on the cell";
  // Placed, it covers its block's cell and the cell below; the lowest cell's neighbours, which
  // the check needed to carry Wheel, keep their masks.
  const int32_t left = Mask(12), right = Mask(14);
  ASSERT_TRUE(Drop(23, wheel));
  EXPECT_EQ(Mask(23) & (SD | W), 0) << "the block carries this wheel only";
  EXPECT_EQ(Mask(13), 0);
  EXPECT_EQ(Mask(12), left);
  EXPECT_EQ(Mask(14), right);
  grid.Eject(23, wheel);
  // A neighbour of the lowest cell that lacks Wheel refuses it; inserted all the same (as a
  // saved loadout is), the wheel still covers exactly its own cells.
  Mask(14) = M;
  EXPECT_FALSE(Placeable(23, wheel));
  grid.Insert(23, wheel);
  EXPECT_EQ(Mask(13), 0);
  EXPECT_EQ(Mask(14), M);
  EXPECT_EQ(Mask(12), left);
  grid.Eject(23, wheel);
  // At the border a missing neighbour is no obstacle.
  Mask(20) = SD | W;
  Cell(20).main = Piece(MountType::Middle);
  Mask(10) = W;
  Mask(11) = W;
  EXPECT_TRUE(Placeable(20, wheel));
}

TEST_F(GridModelTest, WideSidesAndTopsCheckEveryCell) {
  for (int n : {33, 34, 39}) Mask(n) = SD | W;
  const GridPiece side = Piece(MountType::Side, {2, 1});
  EXPECT_TRUE(Placeable(33, side));
  EXPECT_FALSE(Placeable(39, side)) << "right border";
  Mask(34) = W;
  EXPECT_FALSE(Placeable(33, side));

  Mask(43) = T | C | W;
  Mask(44) = C | W;
  EXPECT_TRUE(Placeable(43, Piece(MountType::Top, {2, 1}))) << "may overhang a free cell";
  const GridPiece doubleTop = Piece(MountType::Top, {2, 1}, true);
  EXPECT_FALSE(Placeable(43, doubleTop));
  Mask(44) = T | C | W;
  EXPECT_TRUE(Placeable(43, doubleTop));
  Mask(54) = 0;
  EXPECT_FALSE(Placeable(43, Piece(MountType::Top, {2, 2})));
}

TEST_F(GridModelTest, BlockNextToCoreOpensItsNeighbours) {
  PlaceCore();
  EXPECT_EQ(Mask(24), 0);
  EXPECT_EQ(Mask(25), 0);
  EXPECT_EQ(Mask(23), C | W | M) << "left of the core";
  EXPECT_EQ(Mask(14), C | W | M) << "below the core";
  EXPECT_EQ(Mask(15), C | W | M);
  EXPECT_EQ(Mask(26), C | W | M) << "right of the core";
  EXPECT_EQ(Mask(34), C | W) << "above the core stays closed to blocks";
  ASSERT_TRUE(Place(MountType::Middle, 23));
  EXPECT_EQ(Mask(23), SD | W);
  EXPECT_EQ(Mask(33), C | W | M | T) << "above";
  EXPECT_EQ(Mask(22), C | W | M | R) << "left";
  EXPECT_EQ(Mask(13), C | W | M) << "below: only Middle";
}

TEST_F(GridModelTest, CoreNeighboursStayInsideTheGridsColumns) {
  PlaceCore();
  EXPECT_EQ(grid.CoreCell(), 24);
  EXPECT_EQ(grid.CoreNeighbours(24, Cell(24).main), (std::vector<int>{23, 14, 15, 26}));
  // A core against the right edge has no cell right of it, even where the next number exists.
  EXPECT_EQ(grid.CoreNeighbours(28, Piece(MountType::Core, {2, 1})),
            (std::vector<int>{27, 18, 19}));
  grid.columns = 6;  // a narrower layout: column 6 is outside it
  EXPECT_EQ(grid.CoreNeighbours(24, Cell(24).main), (std::vector<int>{23, 14, 15}));
}

TEST_F(GridModelTest, BlockUnderBlockTakesTheWheelAndEjectionGivesItBack) {
  PlaceCore();
  ASSERT_TRUE(Place(MountType::Middle, 23));
  ASSERT_TRUE(Place(MountType::Middle, 13));
  EXPECT_EQ(Mask(23), SD) << "a block with a block below carries no wheel";
  EjectMain(13);
  EXPECT_EQ(Mask(23), SD | W);
  EXPECT_EQ(Mask(13) & (C | W | M), C | W | M);
}

TEST_F(GridModelTest, TallWheelBlocksTheCellBelowUntilEjected) {
  PlaceCore();
  ASSERT_TRUE(Place(MountType::Middle, 23));
  ASSERT_TRUE(Place(MountType::Wheel, 23, {1, 2}));
  EXPECT_EQ(Mask(23), 0) << "the block carries one wheel only";
  EXPECT_EQ(Mask(13), 0);
  EXPECT_EQ(Mask(12) & W, W) << "neighbours keep their masks";
  EjectSide(23);
  EXPECT_EQ(Mask(23), SD | W);
  EXPECT_EQ(Mask(13) & (C | W), C | W);
}

TEST_F(GridModelTest, ACellCarryingASideModuleOrWheelTakesNoOtherOneUntilItLeaves) {
  PlaceCore();
  ASSERT_TRUE(Place(MountType::Middle, 23));
  ASSERT_TRUE(Place(MountType::Middle, 22));
  ASSERT_TRUE(Place(MountType::Wheel, 22));
  // The block under the wheel taken away and put back: the wheel still hangs there.
  EjectMain(22);
  EXPECT_EQ(Mask(22) & (SD | W), 0);
  ASSERT_TRUE(Place(MountType::Middle, 22));
  EXPECT_EQ(Mask(22) & (SD | W), 0);
  EXPECT_FALSE(Place(MountType::Side, 22));
  EXPECT_FALSE(Place(MountType::Wheel, 22));
  EXPECT_EQ(Cell(22).side.type, MountType::Wheel);
  // A side module on a block over a block: taking the lower block away opens no wheel on it.
  ASSERT_TRUE(Place(MountType::Middle, 33));
  ASSERT_TRUE(Place(MountType::Side, 33));
  EjectMain(23);
  EXPECT_EQ(Mask(33) & (SD | W), 0);
  EXPECT_FALSE(Place(MountType::Wheel, 33));
  EXPECT_EQ(Cell(33).side.type, MountType::Side);
  // Once it leaves, the block takes a side module or a wheel again.
  EjectSide(33);
  EXPECT_EQ(Mask(33) & (SD | W), SD | W);
}

TEST_F(GridModelTest, AWheelWithoutItsBlockStillCoversItsCells) {
  PlaceCore();
  ASSERT_TRUE(Place(MountType::Middle, 23));
  const GridPiece wheel = Piece(MountType::Wheel, {1, 2});
  ASSERT_TRUE(Drop(23, wheel));
  EjectMain(23);
  EjectSide(23);
  EXPECT_EQ(Mask(13) & (C | W), C | W) << "taken off, its lower cell is free again";
  // A saved loadout holding the wheel without its block: it covers the cell below again.
  grid.Insert(23, wheel);
  EXPECT_EQ(Cell(23).side.type, MountType::Wheel);
  EXPECT_EQ(Mask(13), 0);
  EXPECT_EQ(Mask(23) & (SD | W), 0);
}

TEST_F(GridModelTest, EjectingAMiddleBlockKeepsGrantsOfTheOthers) {
  PlaceCore();
  ASSERT_TRUE(Place(MountType::Middle, 23));
  ASSERT_TRUE(Place(MountType::Middle, 22));
  ASSERT_TRUE(Place(MountType::Middle, 21));
  EjectMain(22);
  EXPECT_EQ(Mask(22) & M, M) << "still next to blocks on both sides";
  EXPECT_EQ(Mask(32) & M, 0) << "above the freed cell nothing grants Middle";
}

TEST_F(GridModelTest, FrontPieceClosesItsCellAndEjectionFreesIt) {
  PlaceCore();
  ASSERT_TRUE(Place(MountType::Middle, 26));
  ASSERT_TRUE(Place(MountType::Front, 27));
  EXPECT_EQ(Mask(27), 0);
  EjectMain(27);
  EXPECT_EQ(Mask(27) & (C | W | F), C | W | F);
}

TEST_F(GridModelTest, InsertThenEjectGivesEveryMaskBack) {
  // For each piece placed on a grid with the core and a row of blocks, ejecting it again
  // leaves every cell as it was (the Core bit of a wheel's freed lower cell aside).
  PlaceCore();
  for (int n : {23, 22, 21, 26}) ASSERT_TRUE(Place(MountType::Middle, n));
  const GridPiece pieces[] = {Piece(MountType::Middle),        Piece(MountType::Side),
                              Piece(MountType::Side, {2, 1}),  Piece(MountType::Wheel),
                              Piece(MountType::Wheel, {1, 2}), Piece(MountType::Front),
                              Piece(MountType::Rear),          Piece(MountType::Top),
                              Piece(MountType::Top, {2, 1}),   Piece(MountType::Top, {2, 2})};
  for (const GridPiece& piece : pieces) {
    for (int cell = 0; cell < 70; ++cell) {
      const std::vector<int32_t> before = Masks();
      if (!Drop(cell, piece)) continue;
      grid.Eject(cell, piece);
      const std::vector<int32_t> after = Masks();
      for (int n = 0; n < 70; ++n) {
        EXPECT_EQ(after[static_cast<size_t>(n)] & ~C, before[static_cast<size_t>(n)] & ~C)
            << "type " << Bits(piece.type) << " size " << piece.size.x << "x" << piece.size.y
            << " on " << cell << ", cell " << n;
      }
      for (int n = 0; n < 70; ++n) Mask(n) = before[static_cast<size_t>(n)];
    }
  }
}

TEST_F(GridModelTest, CompatibleCellsNeverIncludeTheCore) {
  PlaceCore();
  ASSERT_TRUE(Place(MountType::Middle, 23));
  const std::vector<int> targets = grid.Compatible(Piece(MountType::Middle));
  EXPECT_TRUE(Has(targets, 33));
  EXPECT_FALSE(Has(targets, 24));
  Mask(44) = C;
  EXPECT_TRUE(grid.Compatible(Piece(MountType::Core, {2, 1})).empty());
  EXPECT_TRUE(grid.Compatible(Piece(MountType::None)).empty());
  // Every cell offered passes the placement check, and every wheel cell hangs on a block.
  for (const GridPiece& piece :
       {Piece(MountType::Wheel), Piece(MountType::Side, {2, 1}), Piece(MountType::Top, {2, 1})}) {
    for (int cell : grid.Compatible(piece)) EXPECT_TRUE(Placeable(cell, piece)) << cell;
  }
  for (int cell : grid.Compatible(Piece(MountType::Wheel))) EXPECT_TRUE(Cell(cell).HoldsBlock());
}

TEST_F(GridModelTest, ConnectedSetRunsThroughBlocksAndTheirEdgePieces) {
  PlaceCore();
  for (int n : {23, 22, 13, 14}) ASSERT_TRUE(Place(MountType::Middle, n));
  ASSERT_TRUE(Place(MountType::Top, 32));
  ASSERT_TRUE(Place(MountType::Rear, 21));
  ASSERT_TRUE(Place(MountType::Wheel, 13));
  const Connectivity all = grid.Connect();
  EXPECT_TRUE(all.haveCore);
  for (int n : {23, 22, 13, 14, 32, 21}) EXPECT_TRUE(Has(all.connected, n)) << n;
  EXPECT_FALSE(Has(all.connected, 24)) << "the core is not part of its own set";
  EXPECT_TRUE(all.disconnected.empty());

  // The link left of the core goes: the block below the core still holds the one beside it,
  // the chain on the left is cut off with the pieces hanging on it.
  EjectMain(23);
  const Connectivity cut = grid.Connect();
  EXPECT_EQ(cut.disconnected, (std::vector<int>{21, 22, 32}));
  EXPECT_TRUE(Has(cut.connected, 13));
  EXPECT_TRUE(Has(cut.connected, 14));
}

TEST_F(GridModelTest, SidePiecesAndTheCoreAreNeverDisconnected) {
  PlaceCore();
  ASSERT_TRUE(Place(MountType::Middle, 23));
  ASSERT_TRUE(Place(MountType::Side, 23));
  ASSERT_TRUE(Place(MountType::Top, 33));
  EjectMain(23);
  const Connectivity c = grid.Connect();
  EXPECT_EQ(c.disconnected, (std::vector<int>{33})) << "the top stays and is cut off";
  EXPECT_EQ(Cell(23).side.type, MountType::Side) << "the side module on the freed cell stays";
  EXPECT_FALSE(Has(c.disconnected, 23));
}

TEST_F(GridModelTest, WithoutACoreNothingIsConnectedOrDisconnected) {
  PlaceCore();
  ASSERT_TRUE(Place(MountType::Middle, 23));
  ASSERT_TRUE(Place(MountType::Middle, 22));
  EjectMain(24);
  EXPECT_EQ(grid.CoreCell(), -1);
  const Connectivity c = grid.Connect();
  EXPECT_FALSE(c.haveCore);
  EXPECT_TRUE(c.connected.empty());
  EXPECT_TRUE(c.disconnected.empty());
}

}  // namespace
