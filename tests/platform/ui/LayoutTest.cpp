#include "UiFixture.h"

namespace scrap::test {

class LayoutTest : public UiFixture {};

TEST_F(LayoutTest, CanvasScalerPerScreenShape) {
  struct Case {
    int w, h;
    ScreenMatchMode mode;
    float match, scale;
  };
  const Case cases[] = {
      {1080, 1920, ScreenMatchMode::Expand, 0, 1.0f},
      {540, 960, ScreenMatchMode::Expand, 0, 0.5f},
      {1080, 2400, ScreenMatchMode::Expand, 0, 1.0f},   // tall phone: width matched
      {1280, 720, ScreenMatchMode::Expand, 0, 0.375f},  // landscape window: height matched
      {1280, 720, ScreenMatchMode::Shrink, 0, 1280.0f / 1080.0f},
      {2160, 1920, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 2.0f},
      {2160, 1920, ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1.0f},
      {2160, 1920, ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(2.0f)},
  };
  Canvas* canvas = MakeCanvas("Canvas")->GetComponent<Canvas>();
  for (const Case& c : cases) {
    canvas->screenMatchMode = c.mode;
    canvas->matchWidthOrHeight = c.match;
    Screen::SetSize(c.w, c.h);
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h;
    Canvases().Refresh();
    // The root canvas covers the window whatever its scale.
    Vector2 corners[4];
    canvas->gameObject()->GetComponent<RectTransform>()->GetWorldCorners(corners);
    ExpectNear2(corners[0], {0, 0}, 0.01f);
    ExpectNear2(corners[2], {static_cast<float>(c.w), static_cast<float>(c.h)}, 0.01f);
  }
}

TEST_F(LayoutTest, AnchorsStretchAndPivotAtTwoScreenSizes) {
  GameObject* canvas = MakeCanvas("Canvas");
  // Bottom right corner, pivot at its own bottom right.
  GameObject* corner = MakeRect("Corner", canvas, {1, 0}, {1, 0}, {1, 0}, {200, 100}, {-10, 20});
  // Stretched over the whole canvas, 50 in from the sides and 100 from top and bottom.
  GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200});
  // Stretched across the top quarter of the panel.
  GameObject* header = MakeRect("Header", panel, {0, 0.75f}, {1, 1}, {0.5f, 1}, {0, 0});

  struct Size {
    int w, h;
    float s;
  };
  for (Size size : {Size{1080, 1920, 1.0f}, Size{540, 960, 0.5f}, Size{1080, 2400, 1.0f}}) {
    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
    Screen::SetSize(size.w, size.h);
    Canvases().Refresh();
    float W = static_cast<float>(size.w), H = static_cast<float>(size.h), s = size.s;
    Vector2 c[4];
    corner->GetComponent<RectTransform>()->GetWorldCorners(c);
    ExpectNear2(c[0], {W - (10 + 200) * s, 20 * s});
    ExpectNear2(c[2], {W - 10 * s, 120 * s});

    panel->GetComponent<RectTransform>()->GetWorldCorners(c);
    ExpectNear2(c[0], {50 * s, 100 * s});
    ExpectNear2(c[2], {W - 50 * s, H - 100 * s});

    const UiRect& r = header->GetComponent<RectTransform>()->GetRect();
    float panelHeight = H / s - 200;
    EXPECT_NEAR(r.size.x, W / s - 100, 1e-3f);
    EXPECT_NEAR(r.size.y, panelHeight * 0.25f, 1e-3f);
    EXPECT_NEAR(r.min.y, -panelHeight * 0.25f, 1e-3f);  // pivot on the top edge
    header->GetComponent<RectTransform>()->GetWorldCorners(c);
    EXPECT_NEAR(c[1].y, H - 100 * s, 1e-3f);
  }
}

TEST_F(LayoutTest, LocalPositionIsTheAnchoredPivot) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* start =
      MakeRect("Start", canvas, {1, 0}, {1, 0}, {0.5f, 0.5f}, {200, 200}, {128, 300});
  auto* rt = start->GetComponent<RectTransform>();
  Canvases().Refresh();
  // The anchor sits at the canvas's right edge: canvas x 540 relative to its centre.
  EXPECT_NEAR(start->transform()->LocalPosition().x, 540 + 128, 1e-3f);

  // A slide of local x by -256 (as the garage's start button does) moves the anchored position.
  Vector3 p = start->transform()->LocalPosition();
  start->transform()->SetLocalPosition(p + Vector3(-256, 0, 0));
  ExpectNear2(rt->AnchoredPosition(), {-128, 300});
  Canvases().Refresh();
  ExpectNear2(rt->AnchoredPosition(), {-128, 300});
  EXPECT_NEAR(rt->ScreenCenter().x, 1080 - 128, 1e-3f);

  // The offset from the anchor survives a resize.
  Screen::SetSize(540, 960);
  Canvases().Refresh();
  ExpectNear2(rt->AnchoredPosition(), {-128, 300});
  ExpectNear2(rt->ScreenCenter(), {540 - 64, 150});

  // Moving to a screen point (drag and drop) puts the pivot there and keeps it there.
  start->transform()->SetPosition({100, 200, 0});
  Canvases().Refresh();
  ExpectNear2(rt->ScreenCenter(), {100, 200});
  Screen::SetSize(1080, 1920);
  Canvases().Refresh();
  // Its anchored position, (-880, 400) from the bottom right corner, scales with the canvas.
  ExpectNear2(rt->AnchoredPosition(), {-880, 400});
  ExpectNear2(rt->ScreenCenter(), {200, 400});
}

TEST_F(LayoutTest, ReparentingKeepsThePlaceOnScreen) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* holderA = MakeRect("A", canvas, {0, 0}, {0, 0}, {0, 0}, {300, 300}, {100, 100});
  GameObject* holderB = MakeRect("B", canvas, {1, 1}, {1, 1}, {1, 1}, {300, 300}, {-50, -50});
  GameObject* card = MakeRect("Card", holderA, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {80, 80});
  Canvases().Refresh();
  Vector2 before = card->GetComponent<RectTransform>()->ScreenCenter();
  ExpectNear2(before, {250, 250});
  card->transform()->SetParent(holderB->transform(), true);
  card->GetComponent<RectTransform>()->SetSizeDelta({90, 90});  // before any pass: keeps its place
  ExpectNear2(card->GetComponent<RectTransform>()->ScreenCenter(), before);
  Canvases().Refresh();
  ExpectNear2(card->GetComponent<RectTransform>()->ScreenCenter(), before);
  // An explicit anchored position after a re-parenting wins.
  GameObject* other =
      MakeRect("Other", holderA, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {80, 80});
  Canvases().Refresh();
  other->transform()->SetParent(holderB->transform(), true);
  other->GetComponent<RectTransform>()->SetAnchoredPosition({0, 0});
  Canvases().Refresh();
  ExpectNear2(other->GetComponent<RectTransform>()->ScreenCenter(),
              {1080 - 50 - 150, 1920 - 50 - 150});
  Canvases().Refresh();
  ExpectNear2(card->GetComponent<RectTransform>()->ScreenCenter(), before);
}

TEST_F(LayoutTest, ScaledObjectsHitAndDrawScaled) {
  GameObject* canvas = MakeCanvas("Canvas");
  Image* img = MakeImage("Button", canvas, 100);
  img->transform()->SetLocalScale(Vector3(2.0f));  // a punch tween at its peak
  EXPECT_EQ(Canvases().Raycast({540 + 90, 960}), img->gameObject());
  EXPECT_EQ(Canvases().Raycast({540 + 110, 960}), nullptr);
}

}  // namespace scrap::test
