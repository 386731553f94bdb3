/*
 * Runs short text scripts against a small UI scene and checks which pointer callbacks reach a
 * button, or which error text comes back. The fixture registers the runner commands and builds the
 * button, Run plays a script frame by frame, and PointerLog records the callbacks in order. The
 * log grows across runs, so a test clears it before checking a second script.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../platform/ui/UiFixture.h"
#include "app/RunnerCommands.h"
#include "app/ScriptRunner.h"

using namespace scrap;

namespace {

// Notes every pointer callback it receives.
class PointerLog : public Component {
 public:
  std::vector<std::string> events;
  void OnPointerDown(const PointerEventData&) override { events.push_back("down"); }
  void OnPointerUp(const PointerEventData&) override { events.push_back("up"); }
  void OnPointerClick(const PointerEventData&) override { events.push_back("click"); }
  void OnBeginDrag(const PointerEventData&) override { events.push_back("begin"); }
  void OnEndDrag(const PointerEventData&) override { events.push_back("end"); }
};

class RunnerCommandsTest : public test::UiFixture {
 protected:
  RunnerCommandsTest() {
    ids = AddRunnerCommands(scene, nullptr);
    GameObject* canvas = MakeCanvas("Canvas");
    // A 200-unit button in the middle of the 1080 x 1920 reference screen.
    button = MakeImage("Button", canvas, 200)->gameObject()->AddComponent<PointerLog>();
  }
  // The hooks are registered through a static interface, so they are removed by id to keep them
  // from reaching into the next test.
  ~RunnerCommandsTest() override {
    for (int id : ids) ScriptHooks::Remove(id);
  }
  // Returns the load or run error, or an empty string when none was reported within 200 frames.
  // Each pass lets the runner act first and then advances the scene by a frame, so commands that
  // span several frames can progress.
  std::string Run(const std::string& text) {
    ScriptRunner runner;
    std::string error;
    if (!runner.LoadText(text, "test.txt", error)) return error;
    std::ostringstream out;
    for (int i = 0; i < 200 && !runner.Finished(); ++i) {
      if (!runner.BeforeFrame(scene, out, error)) return error;
      Frame();
    }
    return "";
  }
  std::vector<int> ids;
  PointerLog* button;
};

TEST_F(RunnerCommandsTest, TapByReferenceCoordinatesAndByPath) {
  // The button covers 440 to 640 across and 860 to 1060 down, so this hits its centre, while 100
  // 100 below misses it.
  EXPECT_EQ(Run("tap 540 960\n"), "");
  EXPECT_EQ(button->events, (std::vector<std::string>{"down", "up", "click"}));
  button->events.clear();
  EXPECT_EQ(Run("tap 100 100\n"), "");
  EXPECT_TRUE(button->events.empty()) << "outside the button";
  EXPECT_EQ(Run("tap Canvas/Button\n"), "");
  EXPECT_EQ(button->events, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(RunnerCommandsTest, PressDragAndReleaseGoThroughTheEventSystem) {
  EXPECT_EQ(Run("press 540 960\nrelease 540 960\n"), "");
  EXPECT_EQ(button->events, (std::vector<std::string>{"down", "up", "click"}));
  button->events.clear();
  // The drag ends well outside the button, yet the button still gets up and end, in that order,
  // and no click.
  EXPECT_EQ(Run("drag 540 960 900 1500 0.25\n"), "");
  EXPECT_EQ(button->events, (std::vector<std::string>{"down", "begin", "up", "end"}));
}

TEST_F(RunnerCommandsTest, BadArgumentsNameTheLine) {
  EXPECT_NE(Run("wait 0\ntap\n").find("test.txt:2: tap needs X Y"), std::string::npos);
  EXPECT_NE(Run("tap Canvas/Nope\n").find("no active object at \"Canvas/Nope\""),
            std::string::npos);
  EXPECT_NE(Run("drag 1 2 3\n").find("drag needs"), std::string::npos);
  EXPECT_NE(Run("press a b\n").find("press needs X Y"), std::string::npos);
  EXPECT_EQ(Run("screenshot /tmp/never.png\n"), "") << "headless: skipped with a warning";
}

// A finger cannot reach past the screen: every pointer command with a point, or an object's
// centre, outside the 1080 x 1920 frame is refused with its line, and nothing is pressed.
TEST_F(RunnerCommandsTest, PointsOffTheScreenAreRefusedWithTheirLine) {
  GameObject* canvas = scene.Find("Canvas");
  // Half on the screen, its centre 60 units past the right edge.
  MakeImage("Far", canvas, 200, {600, 0})->gameObject()->AddComponent<PointerLog>();
  // The upper limits are exclusive: 1080 and 1920 are refused, while 1079 and 1919 are accepted at
  // the end of the test. The value -0.5 checks that a fraction just below zero is not rounded onto
  // the screen.
  const char* refused[] = {"tap 1080 960",
                           "tap -1 960",
                           "tap 540 1920",
                           "tap 540 -0.5",
                           "tap Canvas/Far",
                           "press 1200 960",
                           "move 540 2000",
                           "release -5 5",
                           "drag 540 960 1100 960 0.2",
                           "drag Canvas/Button Canvas/Far"};
  for (const char* command : refused) {
    SCOPED_TRACE(command);
    const std::string error = Run(std::string("wait 0\n") + command + "\n");
    // Finding the text at position 0 means the error starts with the file and line, not merely
    // that it contains them.
    EXPECT_EQ(error.rfind("test.txt:2: ", 0), 0u) << error;
    EXPECT_NE(error.find("outside the 1080 x 1920 screen"), std::string::npos) << error;
  }
  // Two of the refused drags start on the button, so an empty log shows that the end point is
  // checked before anything is pressed.
  EXPECT_TRUE(button->events.empty());
  EXPECT_EQ(Run("tap 1079 1919\ntap 0 0\n"), "") << "the last pixels are on the screen";
}

}  // namespace
