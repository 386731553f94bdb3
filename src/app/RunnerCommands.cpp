/*
 * Registers script commands that act on the game through pointer input, and one that saves the
 * frame. Points arrive in 1080 x 1920 reference units or as the centre of a named object, are
 * brought to window pixels, and must lie on the screen before any input is queued. A command
 * returns the number of frames the script has to wait, 0 to go straight on, or -1 with error set.
 * The commands share one pointer, so a press can be followed by moves and a release. They keep the
 * scene reference and window pointer, so they must be removed before either is destroyed.
 */
#include "app/RunnerCommands.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/CountArgs.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "platform/Window.h"

namespace scrap {

namespace {
constexpr float kReferenceWidth = 1080.0f;
constexpr float kReferenceHeight = 1920.0f;
constexpr int kPointer = 0;
// Every step of a drag is queued at once; a finger's drag lasts seconds, not hours.
constexpr int64_t kMaxDragSeconds = 60;

// strtof stops at the first character it can't use, so "12px" leaves end before the terminator and
// is refused. Empty text would pass that test and is checked separately. isfinite refuses "nan",
// "inf" and values too large for a float.
bool ParseFloat(const std::string& s, float& out) {
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  return !s.empty() && *end == '\0' && std::isfinite(out);
}

// A point of the 1080 × 1920 reference frame (origin bottom left) stretched over the window.
bool ParsePoint(const std::vector<std::string>& args, size_t at, Vector2& out) {
  float x, y;
  if (args.size() < at + 2 || !ParseFloat(args[at], x) || !ParseFloat(args[at + 1], y))
    return false;
  // In a 540 x 960 window the reference point 540 960 becomes 270 480. The two axes scale
  // separately, so another aspect ratio stretches the frame.
  out = {x / kReferenceWidth * static_cast<float>(Screen::Width()),
         y / kReferenceHeight * static_cast<float>(Screen::Height())};
  return true;
}

// Scripts do only what a finger can: a point off the screen is refused with the reason.
bool OnScreen(const Vector2& p, const std::string& what, std::string& error) {
  if (UiTestDriver::OnScreen(p)) return true;
  // Converts the pixels back to reference units, so the message uses the script's own coordinates
  // even when the point came from an object's centre.
  const float x = p.x / static_cast<float>(Screen::Width()) * kReferenceWidth;
  const float y = p.y / static_cast<float>(Screen::Height()) * kReferenceHeight;
  error = what + " at " + std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y)) +
          " lies outside the 1080 x 1920 screen";
  return false;
}

using Args = std::vector<std::string>;
}  // namespace

std::vector<int> AddRunnerCommands(Scene& scene, GameWindow* window) {
  std::vector<int> ids;
  ids.push_back(ScriptHooks::AddCommand("tap", [&scene](const Args& a, std::string& error) {
    UiTestDriver& ui = UiTestDriver::Get(scene);
    Vector2 p;
    // Two arguments that aren't both numbers match neither form and end in the usage message.
    if (a.size() == 2 && ParsePoint(a, 0, p)) {
      if (!OnScreen(p, "tap", error)) return -1;
      ui.TapAt(p, kPointer);
    } else if (a.size() == 1) {
      GameObject* target = scene.Find(a[0]);
      if (!target) {
        error = "no active object at \"" + a[0] + "\"";
        return -1;
      }
      const Vector2 centre = UiTestDriver::ScreenCenter(target);
      if (!OnScreen(centre, "the centre of \"" + a[0] + "\"", error)) return -1;
      ui.TapAt(centre, kPointer);
    } else {
      error = "tap needs X Y (reference coordinates) or the PATH of an object";
      return -1;
    }
    return 2;  // the press frame and the release frame
  }));
  ids.push_back(ScriptHooks::AddCommand("press", [&scene](const Args& a, std::string& error) {
    Vector2 p;
    if (a.size() != 2 || !ParsePoint(a, 0, p)) {
      error = "press needs X Y (reference coordinates)";
      return -1;
    }
    if (!OnScreen(p, "press", error)) return -1;
    // The pointer stays down after this, so later move commands can drag it until a release.
    UiTestDriver::Get(scene).PressAt(p, kPointer);
    return 1;
  }));
  ids.push_back(ScriptHooks::AddCommand("move", [&scene](const Args& a, std::string& error) {
    Vector2 p;
    if (a.size() != 2 || !ParsePoint(a, 0, p)) {
      error = "move needs X Y (reference coordinates)";
      return -1;
    }
    if (!OnScreen(p, "move", error)) return -1;
    // The held pointer moves there in the next frame (a drag starts once it has gone far
    // enough), so a script can stop mid-drag, look, and release later.
    scene.GetInput().QueuePointer({kPointer, PointerPhase::Move, p});
    return 1;
  }));
  ids.push_back(ScriptHooks::AddCommand("release", [&scene](const Args& a, std::string& error) {
    Vector2 p;
    if (a.size() != 2 || !ParsePoint(a, 0, p)) {
      error = "release needs X Y (reference coordinates)";
      return -1;
    }
    if (!OnScreen(p, "release", error)) return -1;
    // Move to the point, then lift there, in the frame after the last queued one.
    InputState& input = scene.GetInput();
    input.QueuePointer({kPointer, PointerPhase::Move, p});
    input.QueuePointer({kPointer, PointerPhase::Up, p});
    UiTestDriver::Get(scene).Release(kPointer);
    return 1;
  }));
  ids.push_back(ScriptHooks::AddCommand("drag", [&scene](const Args& a, std::string& error) {
    UiTestDriver& ui = UiTestDriver::Get(scene);
    Vector2 from, to;
    double seconds = 0;
    // A duration out of range fails this test too and reaches the message at the end, which states
    // the range.
    if (a.size() == 5 && ParsePoint(a, 0, from) && ParsePoint(a, 2, to) &&
        ParseDecimal(a[4], 0, static_cast<double>(kMaxDragSeconds), seconds)) {
      if (!OnScreen(from, "drag", error) || !OnScreen(to, "drag", error)) return -1;
      // Steps are counted at 60 frames per second: 0.5 seconds gives 30, and 0 seconds still gives
      // one.
      int steps = std::max(1, static_cast<int>(std::lround(seconds * 60.0)));
      ui.DragBetween(from, to, steps, kPointer);
      // The wait covers two frames more than the steps, so a drag of 30 steps holds the script for
      // 32.
      return steps + 2;
    }
    if (a.size() == 2) {
      constexpr int kSteps = 8;
      GameObject* source = scene.Find(a[0]);
      GameObject* target = scene.Find(a[1]);
      if (!source || !target) {
        error = "no active object at \"" + a[0] + "\" or \"" + a[1] + "\"";
        return -1;
      }
      // Both ends are checked before anything is queued, so a refused drag leaves no half-finished
      // input behind.
      if (!OnScreen(UiTestDriver::ScreenCenter(source), "the centre of \"" + a[0] + "\"", error) ||
          !OnScreen(UiTestDriver::ScreenCenter(target), "the centre of \"" + a[1] + "\"", error))
        return -1;
      ui.Drag(source, target, kSteps, kPointer);
      return kSteps + 2;
    }
    error = "drag needs X1 Y1 X2 Y2 SECONDS (reference coordinates, SECONDS " +
            RangeText(0, kMaxDragSeconds) + ") or FROM TO paths";
    return -1;
  }));
  ids.push_back(ScriptHooks::AddCommand("screenshot", [window](const Args& a, std::string& error) {
    if (a.size() != 1) {
      error = "screenshot needs a FILE.png";
      return -1;
    }
    // Returns 0 rather than an error, so the same script runs to its end with or without a window.
    if (!window) {
      Log::Warning("screenshot " + a[0] + " skipped: a headless run draws nothing");
      return 0;
    }
    if (!window->SavePng(a[0])) {
      error = "could not write " + a[0];
      return -1;
    }
    return 0;
  }));
  return ids;
}

}  // namespace scrap
