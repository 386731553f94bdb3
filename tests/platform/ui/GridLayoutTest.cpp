/*
 * Builds grids, rows and columns in code, runs a layout pass and compares where the children land
 * on screen. The canvas is 1080 x 1920 with y pointing up, so (540, 960) is the centre and a place
 * near the top is written as 1920 minus a distance. The tests change a setting or the hierarchy
 * first, then call Refresh, and only then read positions.
 */
#include "UiFixture.h"

namespace scrap::test {

class GridLayoutTest : public UiFixture {};

TEST_F(GridLayoutTest, SlotGridOfSeventyCellsFromTheBottomLeft) {
  GameObject* canvas = MakeCanvas("Canvas");
  // 10 x 7 cells of 100 with spacing 4: exactly 1036 x 724, centred on the canvas.
  GameObject* gridObject =
      MakeRect("Grid", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1036, 724});
  auto* grid = gridObject->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 100};
  grid->spacing = {4, 4};
  grid->startCorner = GridCorner::LowerLeft;
  grid->startAxis = GridAxis::Horizontal;
  grid->constraint = GridConstraint::FixedColumnCount;
  grid->constraintCount = 10;
  std::vector<RectTransform*> slots;
  for (int i = 0; i < 70; ++i) {
    GameObject* slot = scene.CreateObject("Slot" + std::to_string(i), gridObject->transform());
    slots.push_back(slot->AddComponent<RectTransform>());
    // The Image gives a raycast something to hit. The grid object has none, so the point 52 right
    // of slot 0's centre, 2 into the 4-wide gap, finds nothing.
    slot->AddComponent<Image>();
  }
  Canvases().Refresh();
  float left = 540 - 518, bottom = 960 - 362;
  for (int n = 0; n < 70; ++n) {
    SCOPED_TRACE(n);
    int column = n % 10, row = n / 10;
    // The step is cell plus spacing, 104. Slot 57 is column 7, row 5, so its centre is 22 + 728 +
    // 50 = 800 across and 598 + 520 + 50 = 1168 up.
    ExpectNear2(slots[n]->ScreenCenter(), {left + column * 104 + 50, bottom + row * 104 + 50});
    EXPECT_EQ(slots[n]->GetRect().size, Vector2(100, 100));
  }
  // Slot n + 10 is directly above slot n, and a hit in a cell finds that cell.
  ExpectNear2(slots[23]->ScreenCenter() + Vector2(0, 104), slots[33]->ScreenCenter());
  EXPECT_EQ(Canvases().Raycast(slots[57]->ScreenCenter()), slots[57]->gameObject());
  // Between cells (in the spacing) nothing is hit.
  EXPECT_EQ(Canvases().Raycast(slots[0]->ScreenCenter() + Vector2(52, 0)), nullptr);
}

TEST_F(GridLayoutTest, InactiveChildrenAreSkippedAndFlexibleColumnsFollowTheWidth) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* list = MakeRect("Inventory", canvas, {0, 1}, {0, 1}, {0, 1}, {450, 600});
  auto* grid = list->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 100};
  grid->spacing = {10, 10};
  grid->padding = {20, 0, 30, 0};
  std::vector<GameObject*> items;
  for (int i = 0; i < 6; ++i) {
    items.push_back(scene.CreateObject("Item" + std::to_string(i), list->transform()));
    items.back()->AddComponent<RectTransform>();
  }
  // The five visible items close up over item 1: item 4 takes the last cell of the top row and
  // item 5 wraps to the second, one 110 step lower.
  items[1]->SetActive(false);
  Canvases().Refresh();
  // (450 - 20 + 10) / 110 = 4 columns; the hidden entry leaves no gap.
  auto center = [&](int i) { return items[i]->GetComponent<RectTransform>()->ScreenCenter(); };
  ExpectNear2(center(0), {20 + 50, 1920 - 30 - 50});
  ExpectNear2(center(2), {20 + 110 + 50, 1920 - 30 - 50});
  ExpectNear2(center(4), {20 + 330 + 50, 1920 - 30 - 50});
  ExpectNear2(center(5), {20 + 50, 1920 - 30 - 110 - 50});
  // Showing it again pushes the others along in sibling order.
  items[1]->SetActive(true);
  Canvases().Refresh();
  ExpectNear2(center(1), {20 + 110 + 50, 1920 - 30 - 50});
  ExpectNear2(center(4), {20 + 50, 1920 - 30 - 110 - 50});
}

}  // namespace scrap::test

namespace scrap::test {

TEST_F(GridLayoutTest, RowsAndColumnsKeepEachChildsSize) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* row =
      MakeRect("Rewards", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 300});
  auto* h = row->AddComponent<HorizontalLayoutGroup>();
  h->spacing = 10;
  h->childAlignment = LayoutAlignment::MiddleCenter;
  float widths[] = {100, 200, 50};
  std::vector<RectTransform*> cards;
  for (float w : widths) {
    GameObject* card = scene.CreateObject("Card", row->transform());
    cards.push_back(card->AddComponent<RectTransform>());
    cards.back()->SetSizeDelta({w, 100});
  }
  Canvases().Refresh();
  Canvases().Refresh();  // stable from pass to pass
  // 370 wide in all, centred in the 600-wide row at x 240..840 on screen.
  float left = 540 - 185;
  ExpectNear2(cards[0]->ScreenCenter(), {left + 50, 960});
  // A card starts 10 after the previous one ends, so the starts are 0, 110 and 320 from the left
  // edge, and half the card's own width leads to its centre.
  ExpectNear2(cards[1]->ScreenCenter(), {left + 110 + 100, 960});
  ExpectNear2(cards[2]->ScreenCenter(), {left + 320 + 25, 960});
  EXPECT_EQ(cards[1]->GetRect().size, Vector2(200, 100));

  h->reverseArrangement = true;
  Canvases().Refresh();
  ExpectNear2(cards[2]->ScreenCenter(), {left + 25, 960});

  row->GetComponent<HorizontalLayoutGroup>()->SetEnabled(false);
  GameObject* list = MakeRect("Menu", canvas, {0, 1}, {0, 1}, {0, 1}, {300, 1000});
  auto* v = list->AddComponent<VerticalLayoutGroup>();
  v->padding = {10, 0, 20, 0};
  v->spacing = 5;
  // The order of re-parenting makes card 0 the upper one. Their left edges line up at 10, so the
  // centres differ: 60 for the 100-wide card, 110 for the 200-wide one.
  for (int i = 0; i < 2; ++i)
    cards[static_cast<size_t>(i)]->transform()->SetParent(list->transform(), false);
  Canvases().Refresh();
  ExpectNear2(cards[0]->ScreenCenter(), {10 + 50, 1920 - 20 - 50});
  ExpectNear2(cards[1]->ScreenCenter(), {10 + 100, 1920 - 20 - 105 - 50});
}

}  // namespace scrap::test
