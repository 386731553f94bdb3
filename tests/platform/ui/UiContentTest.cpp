#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "platform/ui/EffectTextures.h"

namespace scrap::test {

class UiContentTest : public UiFixture {
 protected:
  // Nothing can be read from this folder, so templates are added as parsed JSON and sprites have
  // to be builtin ones.
  ContentLibrary library{"/nonexistent-content"};
};

TEST_F(UiContentTest, ACanvasTemplateLoadsItsFields) {
  auto json = nlohmann::json::parse(R"({
    "name": "GarageCanvas",
    "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 4,
                    "screenMatchMode": "MatchWidthOrHeight", "matchWidthOrHeight": 0}],
    "children": [
      {"name": "Panel",
       "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
          "sizeDelta": [0, 300], "anchoredPosition": [0, 40]},
         {"type": "CanvasGroup", "alpha": 0.5, "blocksRaycasts": false},
         {"type": "Image", "color": "#FF000080", "type": "Filled"}
       ]},
      {"name": "Grid",
       "components": [
         {"type": "RectTransform", "size": [300, 200]},
         {"type": "GridLayoutGroup", "cellSize": [100, 100], "startCorner": "LowerLeft",
          "constraint": "FixedColumnCount", "constraintCount": 3}
       ],
       "children": [{"name": "Cell", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
      {"name": "Title",
       "components": [{"type": "TextLabel", "text": "LEVEL 1", "fontSize": 72,
                       "alignment": "MiddleCenter", "fontStyle": "Bold", "raycastTarget": false},
                      {"type": "Button", "interactable": false}]}
    ]
  })");
  // The component "type" key and Image's own "type" field collide in JSON; Image's field is
  // spelled imageType there, so this file must fail.
  EXPECT_THROW(library.AddTemplate("bad.json", json).BuildStaged(scene, nullptr), ContentError);

  // Index 2 is the panel's Image, after its RectTransform and CanvasGroup. With this one component
  // replaced the same document loads, so nothing else in it caused the error above.
  json["children"][0]["components"][2] = nlohmann::json::parse(
      R"({"type": "Image", "color": "#FF000080", "imageType": "Filled", "fillMethod": "Vertical",
          "fillAmount": 0.25})");
  GameObject* root = library.AddTemplate("ui.json", json).Instantiate(scene);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetComponent<Canvas>()->sortingOrder, 4);
  auto* panel = root->transform()->Find("Panel")->gameObject();
  auto* img = panel->GetComponent<Image>();
  EXPECT_EQ(img->type, ImageType::Filled);
  EXPECT_EQ(img->fillMethod, FillMethod::Vertical);
  EXPECT_FLOAT_EQ(img->fillAmount, 0.25f);
  // The last two hex digits are alpha: 0x80 is 128 of 255, about 0.502.
  EXPECT_NEAR(img->color.a, 128 / 255.0f, 1e-3f);
  EXPECT_FALSE(panel->GetComponent<CanvasGroup>()->blocksRaycasts);
  auto* title = root->transform()->Find("Title")->gameObject()->GetComponent<TextLabel>();
  EXPECT_EQ(title->Text(), "LEVEL 1");
  EXPECT_EQ(title->fontStyle, FontStyle::Bold);
  EXPECT_EQ(title->alignment, TextAlignment::MiddleCenter);
  EXPECT_FALSE(title->raycastTarget);
  EXPECT_FALSE(title->gameObject()->GetComponent<Button>()->interactable);

  // Matching is by width alone (matchWidthOrHeight is 0), and 540 gives a scale of one half. The
  // panel's offset of 40 and height of 300 become 20 and 150 pixels, so it spans y 20 to 170, and
  // its anchors stretch it over the full width.
  Screen::SetSize(540, 960);
  Canvases().Refresh();
  Vector2 c[4];
  panel->GetComponent<RectTransform>()->GetWorldCorners(c);
  // Corner 0 is the lower left and corner 2 the upper right.
  ExpectNear2(c[0], {0, 20});
  ExpectNear2(c[2], {540, 170});
  // The one cell sits in the grid's upper left corner.
  auto* cell = root->transform()->Find("Grid/Cell")->gameObject()->GetComponent<RectTransform>();
  // At half scale the 300 x 200 grid is 150 x 100 pixels around (270, 480). Its left edge is at
  // 195 and its top at 530; half of a 50 pixel cell inwards gives (220, 505).
  ExpectNear2(cell->ScreenCenter(), {270 - 75 + 25, 480 + 50 - 25});
  // A label without a RectTransform takes its parent's rectangle: here the whole canvas.
  EXPECT_EQ(Canvases().Raycast({10, 10}), nullptr);
  // The point lies below the panel, which starts at y 20, so this flag alone decides the hit. The
  // label's Button is not interactable, yet the label still receives the raycast.
  title->raycastTarget = true;
  EXPECT_EQ(Canvases().Raycast({10, 10}), title->gameObject());
}

TEST_F(UiContentTest, BadValuesAreReportedWithTheirPlace) {
  // One mistake per entry: an unknown enum name, a count of zero, text where a number belongs, a
  // pivot with one value, a misspelt key, an origin out of range and a negative size.
  const char* bad[] = {
      R"({"components": [{"type": "Canvas", "screenMatchMode": "Stretch"}]})",
      R"({"components": [{"type": "GridLayoutGroup", "constraintCount": 0}]})",
      R"({"components": [{"type": "TextLabel", "fontSize": "big"}]})",
      R"({"components": [{"type": "RectTransform", "pivot": [0.5]}]})",
      R"({"components": [{"type": "Image", "fillAmont": 1}]})",
      R"({"components": [{"type": "Image", "fillOrigin": 4}]})",
      R"({"components": [{"type": "TextLabel", "fontSize": -3}]})",
  };
  int n = 0;
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // The counter gives each template its own name in the shared library.
    const Template& t =
        library.AddTemplate("bad" + std::to_string(n++) + ".json", nlohmann::json::parse(text));
    try {
      t.BuildStaged(scene, nullptr);
      // ADD_FAILURE records the miss without leaving the loop, so the remaining entries are still
      // tried; the trace above tells which text was accepted.
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      // The message must hold the path of the faulty component, here the first in the list, so
      // that an error in a large template can be located.
      EXPECT_NE(std::string(e.what()).find("components/0"), std::string::npos) << e.what();
    }
  }
}

}  // namespace scrap::test

namespace scrap::test {

TEST_F(UiContentTest, AnInstanceCreatedAtAScreenPointStaysThere) {
  GameObject* canvas = MakeCanvas("Canvas");
  // Sorter stretches over the whole canvas, so its centre is the centre of the 1080 x 1920 screen,
  // (540, 960). The plain instance below has to land there.
  GameObject* sorter = MakeRect("Sorter", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
  // A module template: its content places it at the centre of its parent.
  const Template& module = library.AddTemplate("module.json", nlohmann::json::parse(R"({
    "name": "Module",
    "components": [{"type": "RectTransform", "size": [100, 100], "anchoredPosition": [0, 0]},
                   {"type": "Image"}],
    "children": [{"name": "Icon", "components": [
      {"type": "RectTransform", "size": [50, 50], "anchoredPosition": [10, 0]}, {"type": "Image"}]}]
  })"));
  GameObject* go =
      module.Instantiate(scene, Vector3(300, 400, 0), Quaternion(1, 0, 0, 0), sorter->transform());
  ASSERT_NE(go, nullptr);
  Canvases().Refresh();
  // The position passed to Instantiate wins over the anchored position in the content, which would
  // have put the module at (540, 960).
  ExpectNear2(go->GetComponent<RectTransform>()->ScreenCenter(), {300, 400});
  // Children keep their own layout: the icon is still 10 units right of the module's centre, at a
  // canvas scale of 1.
  ExpectNear2(
      go->transform()->Find("Icon")->gameObject()->GetComponent<RectTransform>()->ScreenCenter(),
      {310, 400});
  // Without a position of its own it takes the content's anchored position.
  GameObject* plain = module.Instantiate(scene, sorter->transform());
  Canvases().Refresh();
  ExpectNear2(plain->GetComponent<RectTransform>()->ScreenCenter(), {540, 960});
}

TEST_F(UiContentTest, SpritesComeFromBuiltinsOrTheContentFolder) {
  Texture2D* circle = Sprites::Get("builtin:circle");
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle, Sprites::Get("builtin:circle"));  // loaded once
  // Opaque inside the shape, transparent in the corner of the texture.
  EXPECT_GT(circle->GetPixel(32, 32).a, 0.99f);
  EXPECT_LT(circle->GetPixel(0, 0).a, 0.01f);
  // An unknown builtin name gives null, not a substitute sprite.
  EXPECT_EQ(Sprites::Get("builtin:star"), nullptr);
  // Content paths never leave the content folder, whatever the text says.
  EXPECT_EQ(Sprites::Get("../../etc/passwd"), nullptr);
  EXPECT_EQ(Sprites::Get("/etc/passwd"), nullptr);
  EXPECT_EQ(Sprites::Get("sprites/missing.png"), nullptr);
  {
    // A folder is no sprite (it once opened as a stream of unknown length).
    ContentLibrary real(SCRAPLINE_SOURCE_CONTENT);
    // With or without the trailing slash, a folder must give null.
    EXPECT_EQ(Sprites::Get("sprites/"), nullptr);
    EXPECT_EQ(Sprites::Get("sprites/ui"), nullptr);
  }
  auto json = nlohmann::json::parse(
      R"({"components": [{"type": "Image", "sprite": "sprites/missing.png"}]})");
  // Sprites::Get answers a missing file with null, but a template that names one must fail to
  // build, so the mistake shows up at load time.
  EXPECT_THROW(library.AddTemplate("missing.json", json).BuildStaged(scene, nullptr), ContentError);
  json["components"][0]["sprite"] = "builtin:rounded";
  GameObject* go = library.AddTemplate("rounded.json", json).Instantiate(scene);
  ASSERT_NE(go, nullptr);
  // The component refers to the same shared texture that a direct lookup returns, not to a copy.
  EXPECT_EQ(go->GetComponent<Image>()->sprite.Get(), Sprites::Get("builtin:rounded"));
}

// A sprite's pixels may leave the CPU (the renderer lets them go once the driver has them):
// they come back as the file has them, and an effect's copy made while they are away, or after
// its own pixels went, is the copy made from the file.
TEST_F(UiContentTest, SpritePixelsThatWentComeBackAsTheFileHasThem) {
  ContentLibrary real(SCRAPLINE_SOURCE_CONTENT);
  Texture2D* sprite = Sprites::Get("generated/sprites/ui/roulette_arrow.png");
  ASSERT_NE(sprite, nullptr);
  ASSERT_TRUE(sprite->RestorePixels());
  const std::vector<uint8_t> file = sprite->rgba;
  ASSERT_EQ(file.size(), sprite->PixelBytes());
  const Texture2D* grey = effect_textures::Greyscale(sprite);
  ASSERT_NE(grey, nullptr);
  const std::vector<uint8_t> greyPixels = grey->rgba;

  ASSERT_TRUE(sprite->ReleasePixels());
  EXPECT_TRUE(sprite->rgba.empty());
  EXPECT_TRUE(sprite->PixelsAvailable());
  ASSERT_TRUE(const_cast<Texture2D*>(grey)->ReleasePixels());
  ASSERT_TRUE(grey->RestorePixels());
  EXPECT_EQ(grey->rgba, greyPixels);
  EXPECT_TRUE(sprite->rgba.empty()) << "the copy was derived without keeping the sprite's pixels";
  ASSERT_TRUE(sprite->RestorePixels());
  EXPECT_EQ(sprite->rgba, file);

  // Pixels written since they were made are the only copy: they stay, and so does the copy
  // derived from the sprite as it was, which no longer comes back once let go.
  sprite->rgba[0] ^= 0xFF;
  ++sprite->version;
  EXPECT_FALSE(sprite->ReleasePixels());
  EXPECT_EQ(sprite->rgba.size(), file.size());
  ASSERT_TRUE(const_cast<Texture2D*>(grey)->ReleasePixels());
  EXPECT_FALSE(grey->RestorePixels());
  sprite->rgba[0] ^= 0xFF;
}

}  // namespace scrap::test

namespace scrap::test {

TEST_F(UiContentTest, AContentButtonIsTappedByPath) {
  GameObject* canvas = MakeCanvas("Canvas");
  const Template& t = library.AddTemplate("start.json", nlohmann::json::parse(R"(
    {"name": "Start", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
       "size": [300, 120], "anchoredPosition": [-40, 200]},
      {"type": "Image", "sprite": "builtin:rounded", "color": "#30C060FF"},
      {"type": "Button"}],
     "children": [{"name": "Label", "components": [
      {"type": "TextLabel", "text": "START", "fontSize": 56, "fontStyle": "Bold",
       "alignment": "MiddleCenter", "raycastTarget": false}]}]})"));
  GameObject* start = t.Instantiate(scene, canvas->transform());
  ASSERT_NE(start, nullptr);
  int clicks = 0;
  start->GetComponent<Button>()->AddListener([&] { ++clicks; });
  Screen::SetSize(720, 1600);  // a tall phone: width matched, scale 2/3
  // The button hangs from the lower right corner: its right edge is 40 units in and its lower edge
  // 200 up. Adding half its size gives 190 units from the right and 260 from the bottom; times
  // 2/3, the centre is about (593.3, 173.3).
  ExpectNear2(UiTestDriver::ScreenCenter(start),
              {720 - (40 + 150) * 2.0f / 3.0f, (200 + 60) * 2.0f / 3.0f});
  // The label has no RectTransform, so it takes the button's rectangle and shares its centre.
  ExpectNear2(UiTestDriver::ScreenCenter(start->transform()->Find("Label")->gameObject()),
              UiTestDriver::ScreenCenter(start));
  UiTestDriver& driver = UiTestDriver::Get(scene);
  ASSERT_TRUE(driver.TapPath("Canvas/Start/Label"));  // the label passes the pointer to the face
  // A tap plays out over frames, so the scene must be ticked until the driver is idle. The cap of
  // ten ends the loop even if it never gets there.
  for (int i = 0; i < 10 && !driver.Idle(); ++i) Frame();
  EXPECT_EQ(clicks, 1);
}

}  // namespace scrap::test
