/*
 * Checks the on-screen feedback for hits: damage numbers, zombie health bars, labels anchored to
 * world points, and the colour gradients behind the numbers. The fixtures set up a camera at the
 * origin and a canvas on a 1080 by 1920 screen, so a point straight ahead must land at (540, 960).
 * Tests build their objects staged, fill in the fields, activate them and then advance whole
 * frames, so fades and tweens are checked by frame count. The gradient tests need no camera: they
 * evaluate gradients directly or load them from content through a small component made for the
 * purpose.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "game/core/MainManager.h"
#include "game/enemies/HealthBar.h"
#include "game/enemies/PopupDamageManager.h"
#include "platform/Engine.h"
#include "platform/Pool.h"
#include "platform/Render.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "TestSteps.h"

using namespace scrap;

namespace {


// A camera at the origin looking along +z over a portrait screen, and a UI canvas.
class HitFeedbackTest : public ::testing::Test {
 protected:
  HitFeedbackTest() : library(SCRAPLINE_SOURCE_CONTENT) {
    Screen::SetSize(1080, 1920);
    scene.CreateObject("Main")->AddComponent<MainManager>();
    GameObject* cam = scene.CreateObject("Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<Camera>();
    canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
  }
  void Frames(int n) {
    // A frame is 1/60 s, so the counts in the tests convert directly: 18 frames are 0.3 s.
    for (int i = 0; i < n; ++i) scene.Tick(kFrame);
  }
  PopupDamageManager* Popups() {
    // Kept staged until the template, gradient and jump distance are set, so the manager never
    // runs half configured.
    GameObject* go = scene.CreateStaged("Popups", canvas->transform());
    go->AddComponent<RectTransform>();
    auto* m = go->AddComponent<PopupDamageManager>();
    // The template's own scale of 2 is deliberate: the size bonus must be added to it, so a full
    // bonus gives 2.25 and not 1.25.
    m->damagePopupPrefab.target = &library.AddTemplate(
        "templates/test_popup.json",
        {{"name", "Popup"},
         {"scale", 2},
         {"components", {{{"type", "RectTransform"}}, {{"type", "TextLabel"}}}}});
    m->colorRange = Gradient::Between(Color(1, 1, 1, 1), Color(1, 0, 0, 1));
    m->jumpDistance = Vector2(50, 100);
    scene.Activate(go);
    return m;
  }

  Scene scene;
  ContentLibrary library;
  Camera* camera = nullptr;
  GameObject* canvas = nullptr;
};

// The number's text, colour and size follow the damage: whole numbers, the gradient from 3 to
// 25, up to a quarter bigger from 3 to 20.
TEST_F(HitFeedbackTest, APopUpsTextColourAndSizeFollowTheDamage) {
  PopupDamageManager* popups = Popups();
  struct Case {
    float damage;
    const char* text;
    float colourAt;  // where on the gradient
    float scaleAdd;
  };
  // For 14.6 the text rounds to 15, but colour and size use the unrounded value: (14.6 - 3) / 22
  // along the gradient and (14.6 - 3) / 17 of the quarter, about 0.17. A half rounds up, so 2.5
  // reads 3. Below 3 both effects stay at zero; at 20 the size is at its limit while the colour
  // still has 5 points of damage to go.
  const Case cases[] = {
      {0.4f, "0", 0, 0},
      {2.5f, "3", 0, 0},
      {3, "3", 0, 0},
      {14.6f, "15", 11.6f / 22, 11.6f / 17 * 0.25f},
      {20, "20", 17.0f / 22, 0.25f},
      {25, "25", 1, 0.25f},
      {140, "140", 1, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    GameObject* popup = popups->SpawnDamagePopup({0, 0, 10}, c.damage);
    ASSERT_NE(popup, nullptr);
    auto* label = popup->GetComponent<TextLabel>();
    EXPECT_EQ(label->Text(), c.text);
    EXPECT_TRUE(SameColor(label->color, popups->colorRange.Evaluate(c.colourAt)));
    EXPECT_NEAR(popup->transform()->LocalScale().x, 2 + c.scaleAdd, 1e-5f);
    // Drawn behind the numbers already up.
    EXPECT_EQ(popup->transform()->GetSiblingIndex(), 0);
  }
}

TEST_F(HitFeedbackTest, APopUpStartsOverTheHitAndGoesBackToThePoolWhenItsTweensEnd) {
  PopupDamageManager* popups = Popups();
  // Lifts the hit at y -1 to y 0, onto the camera's axis, which makes the expected screen position
  // exact.
  popups->spawnPointOffsetY = 1;
  GameObject* popup = popups->SpawnDamagePopup({0, -1, 10}, 8);
  ASSERT_NE(popup, nullptr);
  // The hit point plus the offset is straight ahead: the screen's centre.
  EXPECT_NEAR(popup->transform()->Position().x, 540, 0.5f);
  EXPECT_NEAR(popup->transform()->Position().y, 960, 0.5f);
  // The cast drops any fraction of a frame; the three extra frames make up for it, so the tweens
  // have surely ended.
  Frames(static_cast<int>((popups->duration + 0.1f) / kFrame) + 3);
  EXPECT_FALSE(Pool::IsSpawned(popup));
  // Behind the camera there is nothing to show.
  EXPECT_EQ(popups->SpawnDamagePopup({0, 0, -10}, 8), nullptr);
}

// A restart takes the numbers back mid-flight; a number spawned again from the same object
// lives its own full time, not what was left of the old one's.
TEST_F(HitFeedbackTest, ANumberTakenBackMidFlightStartsAfreshWhenReused) {
  PopupDamageManager* popups = Popups();
  GameObject* first = popups->SpawnDamagePopup({0, 0, 10}, 8);
  Frames(18);  // 0.3 s of the 0.6 s
  Pool::DespawnAll();
  GameObject* again = popups->SpawnDamagePopup({0, 0, 10}, 8);
  // Without the same object coming back, the test would not show whether old tweens were left
  // running on it.
  ASSERT_EQ(again, first);
  // The old number would now be 0.7 s old and the new one is 0.4 s old, so a leftover tween would
  // already have taken it back.
  Frames(24);  // past the old one's end, within the new one's
  EXPECT_TRUE(Pool::IsSpawned(again));
  // 42 frames in all make 0.7 s, past the new number's own 0.6 s.
  Frames(18);
  EXPECT_FALSE(Pool::IsSpawned(again));
}

// A bar built in code: a group with a filled image.
class HealthBarTest : public HitFeedbackTest {
 protected:
  // Hands the component ready-made parts instead of a prefab, and sets them before activating the
  // holder. The group and the image are kept in the fixture so tests can read the alpha and the
  // fill directly.
  HealthBar* Bar() {
    GameObject* zombie = scene.CreateObject("Zombie");
    GameObject* barGo = scene.CreateStaged("Bar", canvas->transform());
    barGo->AddComponent<RectTransform>();
    group = barGo->AddComponent<CanvasGroup>();
    fill = barGo->AddComponent<Image>();
    fill->type = ImageType::Filled;
    scene.Activate(barGo);
    GameObject* holder = scene.CreateStaged("HealthBar", zombie->transform());
    auto* bar = holder->AddComponent<HealthBar>();
    bar->_canvas = group;
    bar->_barFill = fill;
    bar->_barTransform = barGo->transform();
    scene.Activate(holder);
    return bar;
  }
  CanvasGroup* group = nullptr;
  Image* fill = nullptr;
};

TEST_F(HealthBarTest, TheBarShowsOnlyWhileHurtAndFadesOutAtZero) {
  HealthBar* bar = Bar();
  EXPECT_FALSE(bar->Shown());
  // The initial update sets what counts as full, here 40; later calls are measured against it, so
  // 30 gives 0.75.
  bar->UpdateBar(40, true);
  EXPECT_FALSE(bar->Shown());
  bar->UpdateBar(30, false);
  EXPECT_TRUE(bar->Shown());
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.75f);
  bar->UpdateBar(40, false);
  EXPECT_FALSE(bar->Shown());
  bar->UpdateBar(50, false);  // above full reads full
  EXPECT_FALSE(bar->Shown());
  EXPECT_FLOAT_EQ(fill->fillAmount, 1);

  // Below zero the fill stops at 0, and the bar is still shown at first because it fades out
  // instead of vanishing.
  bar->UpdateBar(-5, false);
  EXPECT_TRUE(bar->Shown());
  EXPECT_FLOAT_EQ(fill->fillAmount, 0);
  // Five frames are about 0.083 s. The ten further down bring it to 0.25 s, well past the end of
  // the fade.
  Frames(5);  // within the 0.15 s fade
  EXPECT_TRUE(bar->Shown());
  EXPECT_LT(group->alpha, 1);
  Frames(10);
  EXPECT_FALSE(bar->Shown());
}

TEST_F(HealthBarTest, HealthDuringTheFadeStopsItFullyOpaque) {
  HealthBar* bar = Bar();
  bar->UpdateBar(10, true);
  bar->UpdateBar(0, false);
  // About 0.067 s into the 0.15 s fade, so the alpha has dropped but the bar is not yet hidden.
  Frames(4);
  ASSERT_LT(group->alpha, 1);
  bar->UpdateBar(5, false);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  // Longer than the whole fade, so a fade that had not been stopped would have hidden the bar by
  // now.
  Frames(20);
  EXPECT_TRUE(bar->Shown());
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.5f);
  // The next initial update starts from full again and hides the bar.
  bar->UpdateBar(20, true);
  EXPECT_FALSE(bar->Shown());
}

TEST_F(HealthBarTest, AZombiesOwnBarIsBuiltOnThePopUpLayerAndFollowsIt) {
  // Called for its effect on the scene: the bar is built on the pop-up layer, so a manager has to
  // be there before the holder is activated.
  Popups();
  GameObject* zombie = scene.CreateObject("Zombie");
  zombie->transform()->SetPosition({0, -2, 10});
  GameObject* holder = scene.CreateStaged("HealthBar", zombie->transform());
  auto* bar = holder->AddComponent<HealthBar>();
  // The zombie stands at y -2, so an offset of 2 puts the bar's point at (0, 0, 10), on the
  // camera's axis.
  bar->offsetY = 2;
  bar->barPrefab.target =
      &library.GetTemplate("generated/templates/zombies/ui/ZombieHealthBar.json");
  scene.Activate(holder);
  ASSERT_TRUE(bar->_canvas);
  ASSERT_TRUE(bar->_barFill);
  bar->UpdateBar(10, true);
  bar->UpdateBar(4, false);
  Frames(1);
  EXPECT_TRUE(bar->_canvas->gameObject()->ActiveInHierarchy());
  EXPECT_FLOAT_EQ(bar->_barFill->fillAmount, 0.4f);
  // Over the zombie's head: straight ahead of the camera.
  EXPECT_NEAR(bar->_barTransform->Position().x, 540, 0.5f);
  EXPECT_NEAR(bar->_barTransform->Position().y, 960, 0.5f);
  // Despawned or destroyed, the zombie takes its bar along.
  zombie->SetActive(false);
  EXPECT_FALSE(bar->_canvas->gameObject()->ActiveSelf());
  // Held as a reference, which empties when the object is destroyed, so the last check does not
  // touch a dead pointer.
  Ref<Transform> barObject = bar->_barTransform;
  scene.Destroy(zombie);
  // Gives the queued destruction a frame to take effect before the reference is read.
  Frames(1);
  EXPECT_FALSE(barObject);
}

TEST_F(HitFeedbackTest, AWorldAnchorKeepsItsObjectOverItsPoint) {
  GameObject* target = scene.CreateObject("Target");
  target->transform()->SetPosition({0, 0, 10});
  GameObject* ui = scene.CreateStaged("Label", canvas->transform());
  ui->AddComponent<RectTransform>();
  auto* anchor = ui->AddComponent<WorldAnchor>();
  anchor->target = target->transform();
  scene.Activate(ui);
  Frames(1);
  EXPECT_TRUE(anchor->OnScreen());
  EXPECT_NEAR(ui->transform()->Position().x, 540, 0.5f);
  target->transform()->SetPosition({1, 0, 10});
  Frames(1);
  // Taken from the camera itself, so the test does not depend on its field of view; the next check
  // adds only that +x is to the right.
  const Vector3 expected = camera->WorldToScreenPoint({1, 0, 10});
  EXPECT_NEAR(ui->transform()->Position().x, expected.x, 0.5f);
  EXPECT_GT(ui->transform()->Position().x, 540);
  target->transform()->SetPosition({0, 0, -5});  // behind the camera
  Frames(1);
  EXPECT_FALSE(anchor->OnScreen());
  // The label is moved far off the screen, since a point behind the camera has no meaningful place
  // on it.
  EXPECT_LT(ui->transform()->Position().x, -10000);
}

TEST(GradientTest, BlendsBetweenKeysAndHoldsBeyondThem) {
  // The keys leave room at both ends: times before 0.25 and after 0.75 take the nearest key's
  // colour. Halfway between them every channel is averaged, alpha included, so 1 and 0 give 0.5.
  const Gradient g({{0.25f, Color(0, 0, 0, 1)}, {0.75f, Color(1, 0.5f, 0, 0)}});
  EXPECT_TRUE(SameColor(g.Evaluate(-3), Color(0, 0, 0, 1)));
  EXPECT_TRUE(SameColor(g.Evaluate(0.25f), Color(0, 0, 0, 1)));
  EXPECT_TRUE(SameColor(g.Evaluate(0.5f), Color(0.5f, 0.25f, 0, 0.5f)));
  EXPECT_TRUE(SameColor(g.Evaluate(1), Color(1, 0.5f, 0, 0)));
  // A gradient without keys is plain white, not an error; an empty key list in content is refused,
  // as the loading test shows.
  EXPECT_TRUE(SameColor(Gradient().Evaluate(0.5f), Color::White()));
  // In fixed mode a key's colour holds until the next key's time, and that exact time already
  // belongs to the next key.
  const Gradient fixed({{0, Color(1, 0, 0)}, {0.5f, Color(0, 1, 0)}}, Gradient::Mode::Fixed);
  EXPECT_TRUE(SameColor(fixed.Evaluate(0.49f), Color(1, 0, 0)));
  EXPECT_TRUE(SameColor(fixed.Evaluate(0.5f), Color(0, 1, 0)));
}

class GradientHolder : public Component {
 public:
  Gradient g;
  void Load(ContentReader& r) override { r.Read("g", g); }
};
// Makes the type name known to the content loader, so a template can ask for this component by its
// "type" string.
SCRAP_REGISTER_COMPONENT(GradientHolder);

TEST(GradientTest, ReadsFromContentAndRefusesBadKeys) {
  Scene scene;
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  auto build = [&](const nlohmann::json& g) {
    // Numbers the templates so that each call gets a path of its own in the shared library and no
    // call can meet an earlier gradient.
    static int n = 0;
    const std::string path = "templates/test_gradient_" + std::to_string(++n) + ".json";
    return library
        .AddTemplate(path,
                     {{"name", "G"}, {"components", {{{"type", "GradientHolder"}, {"g", g}}}}})
        .BuildStaged(scene, nullptr)
        ->GetComponent<GradientHolder>()
        ->g;
  };
  // The keys are given out of order, one colour as a hex string and the other as four numbers, so
  // one case covers sorting and both notations.
  Gradient g = build({{"keys", {{1, "#FF0000FF"}, {0, {0, 0, 1, 1}}}}});
  EXPECT_TRUE(SameColor(g.Evaluate(0), Color(0, 0, 1, 1)));  // sorted by time
  EXPECT_TRUE(SameColor(g.Evaluate(0.5f), Color(0.5f, 0, 0.5f, 1)));
  // A bare colour in place of an object makes a gradient of that one colour throughout.
  EXPECT_TRUE(SameColor(build("#00FF00FF").Evaluate(0.7f), Color(0, 1, 0, 1)));
  EXPECT_EQ(build({{"keys", {{0, "#000000FF"}, {1, "#FFFFFFFF"}}}, {"mode", "fixed"}}).GetMode(),
            Gradient::Mode::Fixed);
  // In turn: no keys, a time beyond 1, an unreadable colour, a key without a colour, an unknown
  // mode, an unknown field in place of the keys, and a value of the wrong kind.
  for (const nlohmann::json& bad :
       {nlohmann::json({{"keys", nlohmann::json::array()}}),
        nlohmann::json({{"keys", {{2, "#FFFFFFFF"}}}}), nlohmann::json({{"keys", {{0.5, "nope"}}}}),
        nlohmann::json({{"keys", {{0.5}}}}),
        nlohmann::json({{"keys", {{0, "#FFFFFFFF"}}}, {"mode", "smooth"}}),
        nlohmann::json({{"stops", {}}}), nlohmann::json(3)}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_THROW(build(bad), ContentError);
  }
}

}  // namespace
