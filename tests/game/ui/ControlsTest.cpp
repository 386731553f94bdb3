// The small controls of the screens: content-configured press actions and the two pulses.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/ui/ButtonCustom.h"
#include "game/ui/PulseImage.h"
#include "game/ui/PulseScale.h"
#include "platform/Engine.h"
#include "platform/Tween.h"
#include "platform/UI.h"

using namespace scrap;

namespace {

// Gives each test a scene with a canvas system and two actions that log their number in calls, so
// the order and the count of runs can be compared directly.
class ControlsTest : public ::testing::Test {
 protected:
  // The path has no content behind it; the templates used here are the ones the tests add
  // themselves.
  ControlsTest() : library("/nonexistent") {
    Log::SetEchoToStderr(false);
    CanvasSystem::Install(scene);
    // The lambdas capture this, so the registered actions are only valid while this fixture is
    // alive.
    UiActions::Register("Test.First", [this] { calls.push_back(1); });
    UiActions::Register("Test.Second", [this] { calls.push_back(2); });
  }
  ~ControlsTest() override { Log::SetEchoToStderr(true); }
  // A canvas with one button carrying the given action list.
  GameObject* Build(const nlohmann::json& action) {
    // In these nested braces, a list made up only of pairs that begin with a string becomes a JSON
    // object, and another list becomes an array. So {"size", {300, 120}} is a key with a
    // two-number array, and the action argument arrives as an array of names.
    nlohmann::json button = {
        {"name", "Button"},
        {"components",
         {{{"type", "RectTransform"}, {"size", {300, 120}}},
          {{"type", "Image"}, {"sprite", "builtin:white"}},
          {{"type", "ButtonCustom"}, {"action", action}}}},
        {"children",
         {{{"name", "Label"},
           {"components", {{{"type", "TextLabel"}, {"text", "GO"}, {"raycastTarget", true}}}}}}}};
    const Template& t =
        library.AddTemplate("templates/button.json",
                            {{"name", "Canvas"},
                             {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}}}},
                             {"children", {button}}});
    return t.Instantiate(scene, nullptr);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(1.0f / 60.0f);
  }
  Scene scene;
  ContentLibrary library;
  std::vector<int> calls;
};

TEST_F(ControlsTest, PressRunsTheActionListInOrderWithoutWaitingForTheRelease) {
  ASSERT_NE(Build({"Test.First", "Test.Second", "Test.First"}), nullptr);
  UiTestDriver& driver = UiTestDriver::Get(scene);
  driver.Press(scene.Find("Canvas/Button/Label"));  // a press on the label is the button's
  // One frame with the pointer still down must be enough, as the calls are compared before
  // Release. A name listed twice runs twice, hence 1, 2, 1.
  Frames(1);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
  driver.Release();
  Frames(2);
  EXPECT_EQ(calls.size(), 3u) << "the release adds nothing";
}

TEST_F(ControlsTest, DisabledControlIgnoresThePress) {
  GameObject* canvas = Build({"Test.First"});
  ASSERT_NE(canvas, nullptr);
  scene.Find("Canvas/Button")->GetComponent<ButtonCustom>()->SetEnabled(false);
  // A full tap, press and release, so neither half may trigger the action.
  UiTestDriver::Get(scene).TapPath("Canvas/Button");
  Frames(3);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ControlsTest, UnknownActionIsAContentErrorNamingTheKnownOnes) {
  const Template& t = library.AddTemplate(
      "templates/bad.json",
      {{"name", "Bad"}, {"components", {{{"type", "ButtonCustom"}, {"action", {"Level.Strat"}}}}}});
  // Caught by hand instead of with EXPECT_THROW because the message matters too: it has to name
  // the template, the wrong action and the actions that exist.
  try {
    t.Validate(scene);
    FAIL() << "accepted an unknown action";
  } catch (const ContentError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("templates/bad.json"), std::string::npos) << what;
    EXPECT_NE(what.find("Level.Strat"), std::string::npos) << what;
    EXPECT_NE(what.find("LevelManager.StartLevel"), std::string::npos) << what;
  }
}

TEST_F(ControlsTest, GameActionsWithoutTheirManagerDoNothing) {
  for (const char* name : {"LevelManager.StartLevel", "LevelManager.RestartLevel",
                           "UIManager.ShowUpgradeMenu", "MoneyManager.ShowMoney"}) {
    const UiActions::Action* action = UiActions::Find(name);
    // Find gives a pointer, so an unregistered name has to end the test here, before the call
    // below dereferences it.
    ASSERT_NE(action, nullptr) << name;
    (*action)();  // no registry in this scene
  }
}

TEST_F(ControlsTest, PulseScaleLoopsWhileEnabledAndStopsWhereItIsWhenDisabled) {
  GameObject* go = scene.CreateStaged("Pulse");
  auto* pulse = go->AddComponent<PulseScale>();
  scene.Activate(go);
  // 60 frames are the 1 s outward half of the loop, so the scale is at its peak of 1.2. The 30
  // frames after it are half of the way back, somewhere strictly between 1 and 1.2.
  Frames(60);
  EXPECT_NEAR(go->transform()->LocalScale().x, 1.2f, 1e-3f) << "1 s out";
  Frames(30);
  const float mid = go->transform()->LocalScale().x;
  EXPECT_GT(mid, 1.0f);
  EXPECT_LT(mid, 1.2f) << "and on its way back";
  // Disabling has to kill the tween in place. Completing it would move the scale to an end value,
  // and leaving it running would change mid over the next 30 frames.
  pulse->SetEnabled(false);
  Frames(30);
  EXPECT_FALSE(Tweens::IsTweening(go->transform()));
  EXPECT_FLOAT_EQ(go->transform()->LocalScale().x, mid) << "killed, not completed";
}

TEST_F(ControlsTest, PulseImageSwingsBetweenItsColourAndTheTarget) {
  GameObject* go = scene.CreateStaged("Pulse");
  auto* image = go->AddComponent<Image>();
  // Set before activation so that the pulse starts from black and the red channel alone shows its
  // progress from 0 to 1.
  image->color = Color{0, 0, 0, 1};
  auto* pulse = go->AddComponent<PulseImage>();
  pulse->colorTo = Color{1, 1, 1, 1};
  scene.Activate(go);
  Frames(1 + 18);  // its first frame starts the 0.3 s tween
  EXPECT_NEAR(image->color.r, 1.0f, 1e-3f);
  // Another 18 frames are the 0.3 s return leg, which ends on the starting colour.
  Frames(18);
  EXPECT_NEAR(image->color.r, 0.0f, 1e-3f) << "yoyo back";
  EXPECT_TRUE(Tweens::IsTweening(image)) << "endless";
  // The test never assigns this reference; the component has to find the Image on its own object.
  EXPECT_EQ(pulse->image.Get(), image);
}

}  // namespace
