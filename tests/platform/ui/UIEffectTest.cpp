#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "platform/Render.h"
#include "platform/Tween.h"

namespace scrap::test {

class UIEffectTest : public UiFixture {
 protected:
  UIEffectTest() { overlay = scene.AddSubsystem<Overlay2D>(); }
  void Render() {
    overlay->Clear();
    Canvases().OnRender();
  }
  Overlay2D* overlay;
};

void ExpectColor(const Color& a, const Color& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.r, b.r, tol);
  EXPECT_NEAR(a.g, b.g, tol);
  EXPECT_NEAR(a.b, b.b, tol);
  EXPECT_NEAR(a.a, b.a, tol);
}

TEST_F(UIEffectTest, FactorGreysAndDarkensTheImageVertices) {
  GameObject* canvas = MakeCanvas("Canvas");
  Image* img = MakeImage("Button", canvas, 100, {0, 0}, Color(1, 0, 0, 0.8f));
  auto* fx = img->gameObject()->AddComponent<UIEffect>();
  const float lum = 0.299f;  // of pure red
  struct Case {
    float factor, desaturation, darkness;
    Color expected;
  } cases[] = {
      {0.0f, 1.0f, 0.5f, Color(1, 0, 0, 0.8f)},
      {1.0f, 1.0f, 0.5f, Color(lum * 0.5f, lum * 0.5f, lum * 0.5f, 0.8f)},
      {0.9f, 1.0f, 0.5f,
       Color((1 + (lum - 1) * 0.9f) * 0.55f, lum * 0.9f * 0.55f, lum * 0.9f * 0.55f, 0.8f)},
      {0.5f, 0.0f, 1.0f, Color(0.5f, 0, 0, 0.8f)},     // darken only
      {2.0f, 1.0f, 0.0f, Color(lum, lum, lum, 0.8f)},  // clamped to 1, grey only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    fx->effectFactor = c.factor;
    fx->desaturation = c.desaturation;
    fx->darkness = c.darkness;
    Render();
    // A plain image: no texture to grey, so only its four corners, recoloured.
    ASSERT_EQ(overlay->vertices.size(), 4u);
    for (const OverlayVertex& v : overlay->vertices) ExpectColor(v.color, c.expected);
    ExpectColor(fx->Apply(img->color), c.expected);
  }
  // The image's own colour is untouched (the effect only changes what is drawn).
  EXPECT_EQ(img->color, Color(1, 0, 0, 0.8f));
  fx->SetEnabled(false);
  Render();
  ExpectColor(overlay->vertices[0].color, img->color);

  // A label greys through its vertex colours alone: no grey copy of the glyph atlas.
  img->gameObject()->SetActive(false);
  auto* label =
      MakeRect("Label", canvas, Vector2(0.5f), Vector2(0.5f), Vector2(0.5f), Vector2(300, 100))
          ->AddComponent<TextLabel>();
  label->SetText("READY");
  label->color = Color(0, 1, 0, 1);
  auto* labelFx = label->gameObject()->AddComponent<UIEffect>();
  labelFx->effectFactor = 0.9f;
  Render();
  ASSERT_EQ(overlay->commands.size(), 1u);
  ASSERT_FALSE(overlay->vertices.empty());
  for (const OverlayVertex& v : overlay->vertices)
    ExpectColor(v.color, labelFx->Apply(label->color));
}

TEST_F(UIEffectTest, ColouredSpritesGetAGreyCopyOnTopWhiteOnesDoNot) {
  GameObject* canvas = MakeCanvas("Canvas");
  Texture2D icon(2, 2);
  icon.SetPixel(0, 0, Color(1, 0, 0, 1));
  icon.SetPixel(1, 0, Color(0, 1, 0, 1));
  icon.SetPixel(0, 1, Color(0, 0, 1, 1));
  icon.SetPixel(1, 1, Color(1, 1, 1, 0));
  Image* img = MakeImage("Icon", canvas, 100);
  img->sprite = &icon;
  auto* fx = img->gameObject()->AddComponent<UIEffect>();
  fx->effectFactor = 0.9f;
  Render();
  ASSERT_EQ(overlay->commands.size(), 2u);
  EXPECT_EQ(overlay->commands[0].texture, &icon);
  const Texture2D* grey = overlay->commands[1].texture;
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(overlay->commands[1].indexCount, 6u);
  // Luminance in rgb, alpha kept.
  Color g = grey->GetPixel(1, 0);
  EXPECT_NEAR(g.r, 0.587f, 0.01f);
  EXPECT_EQ(g.r, g.g);
  EXPECT_EQ(g.g, g.b);
  EXPECT_EQ(grey->GetPixel(1, 1).a, 0.0f);
  // Drawn over the image at the grey amount, with the darkened colour.
  EXPECT_NEAR(overlay->vertices.back().color.a, 0.9f, 1e-5f);
  EXPECT_NEAR(overlay->vertices.back().color.r, 1.0f - 0.45f, 1e-5f);
  // The copy is made once and rebuilt when the sprite changes.
  Render();
  EXPECT_EQ(overlay->commands[1].texture, grey);
  icon.SetPixel(0, 0, Color(1, 1, 0, 1));
  ++icon.version;
  Render();
  ASSERT_EQ(overlay->commands.size(), 2u);
  EXPECT_NEAR(overlay->commands[1].texture->GetPixel(0, 0).r, 0.886f, 0.01f);

  // A white shape needs no copy: vertex colours grey it already.
  img->sprite = Sprites::Get("builtin:circle");
  Render();
  EXPECT_EQ(overlay->commands.size(), 1u);
}

TEST_F(UIEffectTest, ShineSweepsOnUnscaledTimeAndRestartsWhenEnabled) {
  GameObject* canvas = MakeCanvas("Canvas");
  Image* img = MakeImage("Icon", canvas, 100);
  auto* shiny = img->gameObject()->AddComponent<UIShiny>();
  shiny->duration = 1.0f;
  shiny->loopDelay = 0.5f;
  Time::SetTimeScale(0.0f);  // a paused game still shines
  struct Step {
    int frames;
    float location;
  } steps[] = {{30, 0.5f}, {30, 1.0f}, {12, -1.0f}, {24, 0.1f}};
  for (const Step& s : steps) {
    for (int i = 0; i < s.frames; ++i) Frame();
    EXPECT_NEAR(shiny->Location(), s.location, 0.02f) << s.frames;
  }
  Time::SetTimeScale(1.0f);
  shiny->SetEnabled(false);
  shiny->SetEnabled(true);
  EXPECT_EQ(shiny->Location(), 0.0f);
}

TEST_F(UIEffectTest, ShineDrawsABandInsideTheImageOnlyWhileEnabled) {
  Screen::SetSize(1080, 1920);
  GameObject* canvas = MakeCanvas("Canvas");
  Image* img = MakeImage("Icon", canvas, 200, {0, 0}, Color(0.2f, 0.2f, 0.8f));
  img->sprite = Sprites::Get("builtin:rounded");
  auto* shiny = img->gameObject()->AddComponent<UIShiny>();
  shiny->width = 0.5f;
  shiny->softness = 0.5f;
  shiny->brightness = 0.8f;
  shiny->duration = 1.0f;
  for (int i = 0; i < 15; ++i) Frame();  // a quarter of the way: the band straddles the left edge
  float center = 0, half = 0;
  UiRect rect = img->gameObject()->GetComponent<RectTransform>()->GetRect();
  ASSERT_TRUE(shiny->Band(rect, center, half));
  EXPECT_NEAR(half, 50.0f, 1e-3f);
  EXPECT_NEAR(center, -100.0f - 50.0f + 0.25f * 300.0f, 2.0f);
  Render();
  ASSERT_GT(overlay->vertices.size(), 4u);
  float peak = 0;
  for (size_t i = 4; i < overlay->vertices.size(); ++i) {
    const OverlayVertex& v = overlay->vertices[i];
    // Window pixels: the image spans 540 ± 100 and 960 ± 100.
    EXPECT_GE(v.position.x, 440.0f - 1e-3f);
    EXPECT_LE(v.position.x, 640.0f + 1e-3f);
    EXPECT_EQ(v.color.r, 1.0f);
    EXPECT_LE(v.color.a, 0.8f + 1e-5f);
    peak = std::max(peak, v.color.a);
  }
  EXPECT_NEAR(peak, 0.8f, 1e-5f);
  // Masked by the sprite's shape (already white, so the sprite itself).
  EXPECT_EQ(overlay->commands.back().texture, img->sprite.Get());

  // Between sweeps and when disabled the image draws alone.
  shiny->SetEnabled(false);
  Render();
  EXPECT_EQ(overlay->vertices.size(), 4u);
}

TEST_F(UIEffectTest, EffectsLoadFromContent) {
  ContentLibrary library{"/nonexistent-content"};
  auto json = nlohmann::json::parse(R"({
    "name": "Ability", "components": [
      {"type": "RectTransform", "size": [120, 120]}, {"type": "Image"},
      {"type": "UIEffect", "effectFactor": 0.25, "desaturation": 0.5, "darkness": 0.3},
      {"type": "UIShiny", "width": 0.3, "softness": 0.2, "brightness": 0.6, "duration": 0.8,
       "loopDelay": 4}]})");
  GameObject* go = library.AddTemplate("ability.json", json).Instantiate(scene);
  auto* fx = go->GetComponent<UIEffect>();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->effectFactor, 0.25f);
  EXPECT_EQ(fx->desaturation, 0.5f);
  EXPECT_EQ(fx->darkness, 0.3f);
  auto* shiny = go->GetComponent<UIShiny>();
  ASSERT_NE(shiny, nullptr);
  EXPECT_EQ(shiny->width, 0.3f);
  EXPECT_EQ(shiny->softness, 0.2f);
  EXPECT_EQ(shiny->brightness, 0.6f);
  EXPECT_EQ(shiny->duration, 0.8f);
  EXPECT_EQ(shiny->loopDelay, 4.0f);

  json["components"][3]["duration"] = -1;
  EXPECT_THROW(library.AddTemplate("bad.json", json).BuildStaged(scene, nullptr), ContentError);
}

TEST_F(UIEffectTest, UiAndMaterialTweensBelongToWhatTheyChange) {
  GameObject* canvas = MakeCanvas("Canvas");
  Image* img = MakeImage("Fill", canvas, 100);
  auto* fx = img->gameObject()->AddComponent<UIEffect>();
  auto* group = canvas->AddComponent<CanvasGroup>();
  Material mat;
  Tweens::EffectFactor(*fx, 0.9f, 0.2f).SetEase(Ease::Linear);
  Tweens::FillAmount(img, 0.0f, 0.2f).SetEase(Ease::Linear);
  Tweens::Fade(*group, 0.5f, 0.2f).SetEase(Ease::Linear);
  Tweens::MaterialFloat(mat, "_CutoutFactor", 1.0f, 0.2f).SetEase(Ease::Linear);
  Tweens::MaterialColor(&mat, "_Color", Color(0, 0, 0, 0), 0.2f).SetEase(Ease::Linear);
  for (int i = 0; i < 6; ++i) Frame();  // 0.1 s: half way
  EXPECT_NEAR(fx->effectFactor, 0.45f, 1e-3f);
  EXPECT_NEAR(img->fillAmount, 0.5f, 1e-3f);
  EXPECT_NEAR(group->alpha, 0.75f, 1e-3f);
  EXPECT_NEAR(mat.GetFloat("_CutoutFactor"), 0.5f, 1e-3f);
  EXPECT_NEAR(mat.GetColor("_Color").g, 0.5f, 1e-3f);
  EXPECT_TRUE(Tweens::IsTweening(fx));
  EXPECT_TRUE(Tweens::IsTweening(&mat));
  EXPECT_EQ(Tweens::Kill(&mat, true), 2);
  EXPECT_EQ(mat.GetFloat("_CutoutFactor"), 1.0f);
  EXPECT_EQ(mat.GetColor("_Color"), Color(0, 0, 0, 0));
  EXPECT_EQ(Tweens::Kill(img), 1);  // the fill tween; the effect keeps going
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_EQ(fx->effectFactor, 0.9f);
  EXPECT_NEAR(img->fillAmount, 0.5f, 1e-3f);

  // Colour and alpha on a label; a null target is refused.
  auto* label = MakeRect("Label", canvas, Vector2(0.5f), Vector2(0.5f), Vector2(0.5f), Vector2(100))
                    ->AddComponent<TextLabel>();
  Tweens::Color(*label, Color(1, 0, 0, 1), 0.1f);
  Tweens::Fade(label, 0.0f, 0.2f);
  for (int i = 0; i < 13; ++i) Frame();
  EXPECT_EQ(label->color, Color(1, 0, 0, 0));
  EXPECT_FALSE(Tweens::FillAmount(static_cast<Image*>(nullptr), 1, 1).IsActive());
  EXPECT_FALSE(Tweens::MaterialFloat(static_cast<Material*>(nullptr), "_X", 1, 1).IsActive());
}

// Not an effect, but what keeps effect-heavy screens cheap: plain quads carry a "no texture"
// uv, so an icon grid of plain backgrounds with labels is one draw call, not one per cell.
TEST_F(UIEffectTest, PlainQuadsJoinTheTextBatchAroundThem) {
  GameObject* canvas = MakeCanvas("Canvas");
  for (int i = 0; i < 4; ++i) {
    Image* cell = MakeImage("Cell", canvas, 100, {i * 120.0f, 0}, Color(0.2f, 0.2f, 0.2f));
    auto* label =
        MakeRect("Count", cell->gameObject(), Vector2(0), Vector2(1), Vector2(0.5f), Vector2(0))
            ->AddComponent<TextLabel>();
    label->SetText("x2");
  }
  Render();
  ASSERT_EQ(overlay->commands.size(), 1u);
  const Texture2D* atlas = overlay->commands[0].texture;
  ASSERT_NE(atlas, nullptr);
  // The backgrounds are marked untextured; the glyphs sample the atlas.
  EXPECT_LT(overlay->vertices[0].uv.x, -2.0f);
  EXPECT_GE(overlay->vertices[4].uv.x, 0.0f);
  // A greyed cell greys only its own plain quad (no grey copy of the atlas is drawn).
  canvas->transform()->GetChild(0)->gameObject()->AddComponent<UIEffect>()->effectFactor = 1;
  Render();
  EXPECT_EQ(overlay->commands.size(), 1u);
  // A textured sprite still starts its own batch.
  Texture2D icon(2, 2);
  MakeImage("Icon", canvas, 50)->sprite = &icon;
  Render();
  ASSERT_EQ(overlay->commands.size(), 2u);
  EXPECT_EQ(overlay->commands[1].texture, &icon);
}

}  // namespace scrap::test
