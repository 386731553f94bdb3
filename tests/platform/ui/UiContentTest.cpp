#include <nlohmann/json.hpp>

#include "UiFixture.h"

namespace scrap::test {

class UiContentTest : public UiFixture {
 protected:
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
  EXPECT_NEAR(img->color.a, 128 / 255.0f, 1e-3f);
  EXPECT_FALSE(panel->GetComponent<CanvasGroup>()->blocksRaycasts);
  auto* title = root->transform()->Find("Title")->gameObject()->GetComponent<TextLabel>();
  EXPECT_EQ(title->Text(), "LEVEL 1");
  EXPECT_EQ(title->fontStyle, FontStyle::Bold);
  EXPECT_EQ(title->alignment, TextAlignment::MiddleCenter);
  EXPECT_FALSE(title->raycastTarget);
  EXPECT_FALSE(title->gameObject()->GetComponent<Button>()->interactable);

  Screen::SetSize(540, 960);
  Canvases().Refresh();
  Vector2 c[4];
  panel->GetComponent<RectTransform>()->GetWorldCorners(c);
  ExpectNear2(c[0], {0, 20});
  ExpectNear2(c[2], {540, 170});
  // The one cell sits in the grid's upper left corner.
  auto* cell = root->transform()->Find("Grid/Cell")->gameObject()->GetComponent<RectTransform>();
  ExpectNear2(cell->ScreenCenter(), {270 - 75 + 25, 480 + 50 - 25});
  // A label without a RectTransform takes its parent's rectangle: here the whole canvas.
  EXPECT_EQ(Canvases().Raycast({10, 10}), nullptr);
  title->raycastTarget = true;
  EXPECT_EQ(Canvases().Raycast({10, 10}), title->gameObject());
}

TEST_F(UiContentTest, BadValuesAreReportedWithTheirPlace) {
  const char* bad[] = {
      R"({"components": [{"type": "Canvas", "screenMatchMode": "Stretch"}]})",
      R"({"components": [{"type": "GridLayoutGroup", "constraintCount": 0}]})",
      R"({"components": [{"type": "TextLabel", "fontSize": "big"}]})",
      R"({"components": [{"type": "RectTransform", "pivot": [0.5]}]})",
      R"({"components": [{"type": "Image", "fillAmont": 1}]})",
  };
  int n = 0;
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    const Template& t =
        library.AddTemplate("bad" + std::to_string(n++) + ".json", nlohmann::json::parse(text));
    try {
      t.BuildStaged(scene, nullptr);
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find("components/0"), std::string::npos) << e.what();
    }
  }
}

}  // namespace scrap::test
