#include "game/garage/GridModel.h"

#include <algorithm>

namespace scrap {

namespace {
constexpr int32_t kSide = Bits(MountType::Side);
constexpr int32_t kWheel = Bits(MountType::Wheel);
constexpr int32_t kCore = Bits(MountType::Core);
constexpr int32_t kMiddle = Bits(MountType::Middle);
constexpr int32_t kFree = kCore | kWheel;  // what a freed cell carries

enum class Direction { Up, Right, Left, Down };

// Which side of anchor the other cell is on, from the cells' world positions.
Direction DirectionOf(const GridCell& anchor, const GridCell& other) {
  if (other.y > anchor.y) return Direction::Up;
  if (other.x > anchor.x) return Direction::Right;
  if (other.x < anchor.x) return Direction::Left;
  return Direction::Down;
}

// The piece a free cell on this side of a body block may take besides another block.
int32_t EdgePieceBit(Direction d) {
  switch (d) {
    case Direction::Up:
      return Bits(MountType::Top);
    case Direction::Right:
      return Bits(MountType::Front);
    case Direction::Left:
      return Bits(MountType::Rear);
    default:
      return 0;
  }
}

bool Contains(const std::vector<int>& list, int index) {
  return std::find(list.begin(), list.end(), index) != list.end();
}
}  // namespace

int GridModel::CellAt(int column, int row) const {
  // Numbers map to coordinates as the grid layout places its cells; a later cell wins.
  int found = -1;
  for (size_t i = 0; i < cells.size(); ++i) {
    const int n = cells[i].number;
    if (n >= 0 && n % kColumns == column && (n / kColumns) % kRows == row) {
      found = static_cast<int>(i);
    }
  }
  return found;
}

Placement GridModel::Check(int anchor, const GridPiece& piece) const {
  Placement result;
  const GridCell* slot = At(anchor);
  if (!slot || !slot->Carries(piece.type)) return result;
  auto add = [&result](int index) { result.cells.push_back(index); };
  auto fail = [&result] {
    result.placeable = false;
    return result;
  };
  // Steps from the anchor to the piece's other cells along dir, gathering each one; the last
  // cell, or -1 at the first that does not carry type.
  auto walk = [this, &add](int from, int GridCell::*dir, int cells, MountType type) {
    for (int i = 1; i < cells; ++i) {
      from = At(from)->*dir;
      if (!Valid(from) || !At(from)->Carries(type)) return -1;
      add(from);
    }
    return from;
  };
  switch (piece.type) {
    case MountType::Middle:
    case MountType::Front:
    case MountType::Rear:
      result.placeable = true;
      return result;
    case MountType::Side: {
      add(anchor);
      if (walk(anchor, &GridCell::right, piece.size.x, MountType::Side) < 0) return fail();
      result.placeable = true;
      return result;
    }
    case MountType::Wheel: {
      if (slot->main.Empty()) return fail();  // a wheel hangs on a placed block
      add(anchor);
      const int lowest = walk(anchor, &GridCell::down, piece.size.y, MountType::Wheel);
      if (lowest < 0) return fail();
      for (int side : {At(lowest)->left, At(lowest)->right}) {
        if (!Valid(side)) continue;  // the border is no obstacle
        add(side);
        if (!At(side)->Carries(MountType::Wheel)) return fail();
      }
      result.placeable = true;
      return result;
    }
    case MountType::Top:
    case MountType::Core: {
      add(anchor);
      int cur = anchor;
      for (int i = 1; i < piece.size.x; ++i) {
        cur = At(cur)->right;
        if (!Valid(cur)) return fail();
        add(cur);
        if (!At(cur)->Carries(MountType::Core)) return fail();
        if (piece.type == MountType::Top && piece.doubleSlotted && i == 1 &&
            !At(cur)->Carries(MountType::Top)) {
          return fail();
        }
      }
      if (piece.size.y > 1) {
        int up = slot->up;
        for (int i = 0; i < piece.size.x; ++i) {
          if (!Valid(up)) return fail();
          add(up);
          if (!At(up)->Carries(MountType::Core)) return fail();
          up = At(up)->right;
        }
      }
      result.placeable = true;
      return result;
    }
    default:
      return fail();
  }
}

std::vector<int> GridModel::Compatible(const GridPiece& piece) const {
  std::vector<int> result;
  const int32_t t = Bits(piece.type);
  for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
    const GridCell& c = cells[static_cast<size_t>(i)];
    if ((t & ~c.mask) != 0) continue;
    switch (piece.type) {
      case MountType::Middle:
      case MountType::Front:
      case MountType::Rear:
        result.push_back(i);
        break;
      case MountType::Side:
      case MountType::Top:
        if (Check(i, piece).placeable) result.push_back(i);
        break;
      case MountType::Wheel:
        if (c.Carries(MountType::Side) && Check(i, piece).placeable) result.push_back(i);
        break;
      default:
        break;  // the cabin core (and a piece without a mount type) never shows targets
    }
  }
  return result;
}

void GridModel::Insert(int anchor, GridPiece piece) {
  GridCell* slot = At(anchor);
  if (!slot) return;
  const std::vector<int> footprint = Check(anchor, piece).cells;
  switch (piece.type) {
    case MountType::Middle:
      slot->main = piece;
      // A block put back under a side module or wheel that stayed on the cell carries that
      // one: nothing more may hang here, or it would take the other's place in the record.
      slot->mask = slot->side.Empty() ? kSide | kWheel : 0;
      GrantNeighbours(anchor, piece);
      break;
    case MountType::Side:
      slot->side = piece;
      slot->mask &= ~(kSide | kWheel);  // also when loaded onto a cell whose block is gone
      for (int c : footprint) At(c)->mask &= ~(kSide | kWheel);
      break;
    case MountType::Wheel: {
      slot->side = piece;
      // The wheel's own cells are the anchor and the cells below it, whatever the check
      // gathered: a wheel loaded without its block still covers its lower cells.
      slot->mask &= ~(kSide | kWheel);
      int below = slot->down;
      for (int i = 1; i < piece.size.y && Valid(below) && At(below)->main.Empty(); ++i) {
        At(below)->mask = 0;  // covered by the tall wheel
        below = At(below)->down;
      }
      break;
    }
    case MountType::Front:
    case MountType::Rear:
      slot->main = piece;
      slot->mask = 0;
      break;
    case MountType::Top:
      slot->main = piece;
      for (int c : footprint) At(c)->mask = 0;
      break;
    case MountType::Core:
      slot->main = piece;
      for (int c : footprint) At(c)->mask = 0;
      GrantNeighbours(anchor, piece);
      break;
    default:
      break;
  }
}

void GridModel::ReopenHangingPlace(int index) {
  // A block takes a side module again, and a wheel unless a block stands below it; a free
  // cell may again be covered by a tall wheel; a cell under another piece stays closed.
  GridCell& slot = cells[static_cast<size_t>(index)];
  if (slot.HoldsBlock()) {
    const GridCell* below = At(slot.down);
    slot.mask |= below && below->HoldsBlock() ? kSide : kSide | kWheel;
  } else if (slot.main.Empty()) {
    slot.mask |= kWheel;
  }
}

void GridModel::Eject(int anchor, GridPiece piece) {
  GridCell* slot = At(anchor);
  if (!slot) return;
  switch (piece.type) {
    case MountType::Middle:
      slot->main = {};
      slot->mask &= ~(kSide | kWheel);
      // A side module or wheel left on the cell still takes its place there.
      slot->mask |= slot->side.Empty() ? kFree : kCore;
      WithdrawNeighbours(anchor, piece);
      break;
    case MountType::Side: {
      slot->side = {};
      int cur = anchor;
      for (int i = 0; i < piece.size.x && Valid(cur); ++i) {
        ReopenHangingPlace(cur);
        cur = At(cur)->right;
      }
      break;
    }
    case MountType::Wheel: {
      slot->side = {};
      ReopenHangingPlace(anchor);
      int below = slot->down;
      for (int i = 1; i < piece.size.y && Valid(below) && At(below)->main.Empty(); ++i) {
        At(below)->mask |= kFree;
        below = At(below)->down;
      }
      break;
    }
    case MountType::Front:
    case MountType::Rear:
      slot->main = {};
      slot->mask |= kFree;
      break;
    case MountType::Top: {
      slot->main = {};
      int cur = anchor;
      for (int i = 0; i < piece.size.x && Valid(cur); ++i) {
        At(cur)->mask |= kFree;
        if (piece.size.y > 1) {
          if (GridCell* up = At(At(cur)->up)) up->mask |= kFree;
        }
        cur = At(cur)->right;
      }
      break;
    }
    case MountType::Core: {
      slot->main = {};
      slot->mask |= kFree;
      if (GridCell* right = At(slot->right)) right->mask |= kFree;
      if (piece.size.y > 1) {
        if (GridCell* up = At(slot->up)) {
          up->mask |= kFree;
          if (GridCell* upRight = At(up->right)) upRight->mask |= kFree;
        }
      }
      WithdrawNeighbours(anchor, piece);
      break;
    }
    default:
      return;
  }
  RegrantNeighbours();
}

void GridModel::RegrantNeighbours() {
  std::vector<int> anchors;
  for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
    if (cells[static_cast<size_t>(i)].HoldsBlock()) anchors.push_back(i);
  }
  if (int core = CoreCell(); core >= 0) anchors.push_back(core);
  for (int i : anchors) GrantNeighbours(i, cells[static_cast<size_t>(i)].main);
}

void GridModel::GrantNeighbours(int anchor, const GridPiece& piece) {
  GridCell& slot = cells[static_cast<size_t>(anchor)];
  if (piece.type == MountType::Middle) {
    for (int index : {slot.up, slot.right, slot.down, slot.left}) {
      GridCell* n = At(index);
      if (!n) continue;
      const Direction d = DirectionOf(slot, *n);
      if (n->main.Empty()) {
        if (n->mask != 0) n->mask |= EdgePieceBit(d) | kMiddle;
      } else if (n->HoldsBlock()) {
        if (d == Direction::Up) n->mask &= ~kWheel;      // a block under it: no wheel there
        if (d == Direction::Down) slot.mask &= ~kWheel;  // and none on this one either
      }
    }
  } else if (piece.type == MountType::Core) {
    for (int index : CoreNeighbours(anchor, piece)) {
      GridCell& c = cells[static_cast<size_t>(index)];
      if (c.main.Empty() && c.mask != 0) c.mask |= kMiddle;
    }
  }
}

void GridModel::WithdrawNeighbours(int anchor, const GridPiece& piece) {
  const GridCell& slot = cells[static_cast<size_t>(anchor)];
  if (piece.type == MountType::Middle) {
    for (int index : {slot.up, slot.right, slot.down, slot.left}) {
      GridCell* n = At(index);
      if (!n) continue;
      const Direction d = DirectionOf(slot, *n);
      if (n->main.Empty()) {
        if (n->mask != 0) n->mask &= ~(EdgePieceBit(d) | kMiddle);
      } else if (n->HoldsBlock() && d == Direction::Up && n->side.Empty()) {
        n->mask |= kWheel;  // unless it carries a side module or wheel already
      }
    }
  } else if (piece.type == MountType::Core) {
    for (int index : CoreNeighbours(anchor, piece)) {
      GridCell& c = cells[static_cast<size_t>(index)];
      if (!c.main.Empty() || c.mask == 0) continue;
      c.mask &= ~kMiddle;
      if (DirectionOf(slot, c) == Direction::Right) c.mask &= ~Bits(MountType::Front);
    }
  }
}

int GridModel::CoreCell() const {
  for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
    if (cells[static_cast<size_t>(i)].HoldsCore()) return i;
  }
  return -1;
}

std::vector<int> GridModel::CoreNeighbours(int coreCell, const GridPiece& core) const {
  std::vector<int> result;
  const GridCell* c = At(coreCell);
  if (!c) return result;
  if (Valid(c->left)) result.push_back(c->left);
  int below = c->down;
  for (int i = 0; i < core.size.x && Valid(below); ++i) {
    result.push_back(below);
    below = At(below)->right;
  }
  const int column = c->gridPosition.x + core.size.x;
  const int row = c->gridPosition.y;
  if (column >= 0 && column < columns && column < kColumns && row >= 0 && row < kRows) {
    if (int right = CellAt(column, row); right >= 0) result.push_back(right);
  }
  return result;
}

void GridModel::CollectConnectedFrom(int index, std::vector<int>& connected) const {
  struct Step {
    int neighbour;
    MountType joinsWithout;  // the piece that hangs on this side of a block
  };
  const GridCell& slot = cells[static_cast<size_t>(index)];
  const Step steps[] = {{slot.up, MountType::Top},
                        {slot.right, MountType::Front},
                        {slot.down, MountType::None},
                        {slot.left, MountType::Rear}};
  for (const Step& step : steps) {
    const GridCell* n = At(step.neighbour);
    if (!n || n->main.Empty() || Contains(connected, step.neighbour)) continue;
    if (n->HoldsBlock()) {
      connected.push_back(step.neighbour);
      CollectConnectedFrom(step.neighbour, connected);
    } else if (step.joinsWithout != MountType::None && n->main.type == step.joinsWithout) {
      connected.push_back(step.neighbour);
    }
  }
}

Connectivity GridModel::Connect() const {
  Connectivity result;
  const int core = CoreCell();
  result.haveCore = core >= 0;
  if (!result.haveCore) return result;
  for (int c : CoreNeighbours(core, cells[static_cast<size_t>(core)].main)) {
    if (cells[static_cast<size_t>(c)].HoldsBlock()) result.connected.push_back(c);
  }
  for (size_t i = 0; i < result.connected.size(); ++i) {
    CollectConnectedFrom(result.connected[i], result.connected);
  }
  for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
    const GridCell& c = cells[static_cast<size_t>(i)];
    if (!c.main.Empty() && !c.HoldsCore() && !Contains(result.connected, i)) {
      result.disconnected.push_back(i);
    }
  }
  return result;
}

}  // namespace scrap
