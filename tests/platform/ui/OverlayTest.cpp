#include "UiFixture.h"

namespace scrap::test {

class OverlayTest : public UiFixture {
 protected:
  OverlayTest() { overlay = scene.AddSubsystem<Overlay2D>(); }
  /// Renders one frame's UI into the overlay (cleared again at the frame's end).
  void Render() {
    overlay->Clear();
    Canvases().OnRender();
  }
  Overlay2D* overlay;
};

TEST_F(OverlayTest, ImagesBecomeQuadsInWindowPixelsWithGroupAlpha) {
  Screen::SetSize(540, 960);
  GameObject* canvas = MakeCanvas("Canvas");
  canvas->AddComponent<CanvasGroup>()->alpha = 0.5f;
  MakeImage("Panel", canvas, 200, {100, 0}, Color(1, 0, 0, 0.8f));
  Render();
  ASSERT_EQ(overlay->vertices.size(), 4u);
  ASSERT_EQ(overlay->commands.size(), 1u);
  EXPECT_EQ(overlay->commands[0].texture, nullptr);
  EXPECT_EQ(overlay->commands[0].indexCount, 6u);
  Vector2 lo(1e9f), hi(-1e9f);
  for (const OverlayVertex& v : overlay->vertices) {
    EXPECT_EQ(v.color, Color(1, 0, 0, 0.4f));
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  // 200 reference units at half scale, 50 px right of the centre.
  ExpectNear2(lo, {270 + 50 - 50, 480 - 50});
  ExpectNear2(hi, {270 + 50 + 50, 480 + 50});

  // Invisible through the group: nothing is written, but it still takes the pointer.
  canvas->GetComponent<CanvasGroup>()->alpha = 0;
  Render();
  EXPECT_TRUE(overlay->vertices.empty());
  EXPECT_NE(Canvases().Raycast({320, 480}), nullptr);
}

TEST_F(OverlayTest, DrawOrderFollowsSortingOrderAndSiblings) {
  GameObject* top = MakeCanvas("Top", 3);
  GameObject* bottom = MakeCanvas("Bottom", 0);
  MakeImage("Third", top, 10, {0, 0}, Color(0, 0, 1));
  MakeImage("First", bottom, 10, {0, 0}, Color(1, 0, 0));
  MakeImage("Second", bottom, 10, {0, 0}, Color(0, 1, 0));
  Render();
  ASSERT_EQ(overlay->vertices.size(), 12u);
  EXPECT_EQ(overlay->vertices[0].color, Color(1, 0, 0));
  EXPECT_EQ(overlay->vertices[4].color, Color(0, 1, 0));
  EXPECT_EQ(overlay->vertices[8].color, Color(0, 0, 1));
  // One command: all three are untextured.
  EXPECT_EQ(overlay->commands.size(), 1u);
}

TEST_F(OverlayTest, FilledImageAndTextUseTheirTextures) {
  GameObject* canvas = MakeCanvas("Canvas");
  Texture2D sprite(4, 4);
  Image* bar = MakeImage("Bar", canvas, 100);
  bar->sprite = &sprite;
  bar->type = ImageType::Filled;
  bar->fillMethod = FillMethod::Horizontal;
  bar->fillAmount = 0.5f;
  GameObject* labelObject = MakeRect("Money", canvas, {0, 1}, {1, 1}, {0.5f, 1}, {0, 100});
  auto* label = labelObject->AddComponent<TextLabel>();
  label->SetText("1250");
  label->fontSize = 60;
  label->color = Color(1, 1, 0, 1);
  label->alignment = TextAlignment::MiddleCenter;
  Render();
  ASSERT_EQ(overlay->commands.size(), 2u);
  EXPECT_EQ(overlay->commands[0].texture, &sprite);
  EXPECT_EQ(overlay->commands[0].indexCount, 6u);  // two triangles
  float maxX = 0;
  for (uint32_t i = 0; i < 6; ++i)
    maxX = std::max(maxX, overlay->vertices[overlay->indices[i]].position.x);
  EXPECT_NEAR(maxX, 540, 1e-3f);  // half of the 100-wide bar from its left edge at 490
  const Texture2D* atlas = &Font::Get(FontStyle::Normal).Atlas();
  EXPECT_EQ(overlay->commands[1].texture, atlas);
  EXPECT_EQ(overlay->commands[1].indexCount, 4u * 6u);  // four digits
  // The text is centred in its strip at the top of the screen.
  Vector2 lo(1e9f), hi(-1e9f);
  for (size_t i = 6; i < overlay->vertices.size(); ++i) {  // after the bar's two triangles
    EXPECT_EQ(overlay->vertices[i].color, Color(1, 1, 0, 1));
    lo = glm::min(lo, overlay->vertices[i].position);
    hi = glm::max(hi, overlay->vertices[i].position);
  }
  EXPECT_NEAR((lo.x + hi.x) * 0.5f, 540, 3);
  EXPECT_GT(lo.y, 1820);
  EXPECT_LT(hi.y, 1920);
  // The glyphs were baked: some atlas pixels are covered (the atlas holds coverage alone).
  ASSERT_EQ(atlas->format, PixelFormat::Alpha8);
  int covered = 0;
  for (uint8_t a : atlas->rgba) covered += a > 0;
  EXPECT_GT(covered, 100);
}

TEST_F(OverlayTest, FrameLoopWritesTheOverlayBeforeItIsCleared) {
  GameObject* canvas = MakeCanvas("Canvas");
  MakeImage("Panel", canvas, 100);
  // A stand-in renderer that reads the overlay during the render phase.
  struct Reader : Subsystem {
    Overlay2D* overlay = nullptr;
    size_t seen = 0;
    void OnRender() override { seen = overlay->vertices.size(); }
  };
  auto* reader = scene.AddSubsystem<Reader>();
  reader->overlay = overlay;
  Frame();
  EXPECT_EQ(reader->seen, 4u);
  EXPECT_TRUE(overlay->vertices.empty());
}

}  // namespace scrap::test

namespace scrap::test {

TEST_F(OverlayTest, MasksClipDrawingAndHits) {
  GameObject* canvas = MakeCanvas("Canvas");
  Image* back = MakeImage("Back", canvas, 1000);
  GameObject* strip =
      MakeRect("Strip", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200});
  strip->AddComponent<RectMask>();
  Image* entry = MakeImage("Entry", strip, 400, {100, 0}, Color(0, 1, 0));
  GameObject* inner = MakeRect("Inner", strip, {0, 0}, {0, 0}, {0, 0}, {150, 150}, {-50, -50});
  inner->AddComponent<RectMask>();
  MakeImage("Deep", inner, 400, {0, 0}, Color(0, 0, 1));
  Render();
  ASSERT_EQ(overlay->commands.size(), 3u);
  EXPECT_FALSE(overlay->commands[0].clip);  // the backdrop
  EXPECT_TRUE(overlay->commands[1].clip);
  EXPECT_EQ(overlay->commands[1].clipRect, Vector4(440, 860, 200, 200));
  EXPECT_TRUE(overlay->commands[2].clip);  // the overlap of both masks
  EXPECT_EQ(overlay->commands[2].clipRect, Vector4(440, 860, 100, 100));
  // The entry reaches 400 to the right of the mask, but only its visible part takes the pointer.
  EXPECT_EQ(Canvases().Raycast({620, 960}), entry->gameObject());
  EXPECT_EQ(Canvases().Raycast({700, 960}), back->gameObject());
}

}  // namespace scrap::test

namespace scrap::test {

TEST_F(OverlayTest, HugeTextIsBakedSmallAndScaledUp) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* go = MakeRect("Big", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
  auto* label = go->AddComponent<TextLabel>();
  label->SetText("W");
  label->fontSize = 5000;
  label->autoWrap = false;
  uint32_t version = Font::Get(FontStyle::Normal).Atlas().version;
  Render();
  ASSERT_EQ(overlay->vertices.size(), 4u);
  float width = overlay->vertices[2].position.x - overlay->vertices[0].position.x;
  EXPECT_GT(width, 2000);  // drawn at its size
  Render();
  EXPECT_LE(Font::Get(FontStyle::Normal).Atlas().version, version + 1);  // baked once
}

}  // namespace scrap::test

namespace scrap::test {

TEST_F(OverlayTest, SlicedPanelsKeepTheirCorners) {
  GameObject* canvas = MakeCanvas("Canvas");
  Image* panel = MakeImage("Panel", canvas, 100);
  panel->gameObject()->GetComponent<RectTransform>()->SetSizeDelta({300, 120});
  panel->sprite = Sprites::Get("builtin:rounded");  // 64 x 64 with 16-pixel corners
  panel->type = ImageType::Sliced;
  panel->sliceBorder = {16, 16, 16, 16};
  Render();
  ASSERT_EQ(overlay->vertices.size(), 9u * 4u);
  // The lower left corner piece: 16 units on screen, 16 texture pixels of the sprite.
  const OverlayVertex* corner = &overlay->vertices[0];
  ExpectNear2(corner[0].position, {540 - 150, 960 - 60});
  ExpectNear2(corner[2].position, {540 - 150 + 16, 960 - 60 + 16});
  ExpectNear2(corner[0].uv, {0, 1});
  ExpectNear2(corner[2].uv, {0.25f, 0.75f});
  // Squeezed below its borders, the corners shrink to meet.
  panel->gameObject()->GetComponent<RectTransform>()->SetSizeDelta({300, 20});
  Render();
  EXPECT_EQ(overlay->vertices.size(), 6u * 4u);  // the middle row is gone
  ExpectNear2(overlay->vertices[2].position, {540 - 150 + 16, 960});
}

}  // namespace scrap::test
