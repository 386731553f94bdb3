// Drives the real event system from tests and the script runner: taps, presses and drags at
// the centres of UI objects, spread over frames as a finger would.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Subsystem.h"

namespace scrap {

class GameObject;
class Scene;

/// Queues pointer events one frame at a time: each call appends frames after those already
/// queued. The first queued frame reaches the next Tick; later ones follow frame by frame.
/// A finger only reaches the screen: a gesture with a point (or an object's centre) outside
/// it is refused whole, with a warning, and the call answers false.
class UiTestDriver : public Subsystem {
 public:
  explicit UiTestDriver(Scene& scene) : scene_(scene) {}
  void OnEndFrame() override;

  /// The scene's driver, added on first use.
  static UiTestDriver& Get(Scene& scene);
  /// Window-pixel centre of an object's rectangle after a fresh layout (an object without a
  /// RectTransform has its parent's rectangle).
  static Vector2 ScreenCenter(GameObject* object);
  /// The window-pixel point lies on the screen (0 <= x < width, 0 <= y < height).
  static bool OnScreen(const Vector2& screen);

  /// Press on one frame, release on the next, at the object's centre.
  bool Tap(GameObject* target, int pointerId = 0);
  bool TapAt(const Vector2& screen, int pointerId = 0);
  /// Press and keep holding until Release.
  bool Press(GameObject* target, int pointerId = 0);
  bool PressAt(const Vector2& screen, int pointerId = 0);
  void Release(int pointerId = 0);
  /// Press at from's centre, move there in steps frames, release over to's centre.
  bool Drag(GameObject* from, GameObject* to, int steps = 8, int pointerId = 0);
  bool DragBetween(const Vector2& from, const Vector2& to, int steps = 8, int pointerId = 0);

  /// Tap and drag by the path of an active object from a scene root ("Canvas/Garage/Start"),
  /// as the script runner's "tap" and "drag" commands do; false (nothing queued) when no
  /// active object is there or its centre is off the screen.
  bool TapPath(std::string_view path, int pointerId = 0);
  bool DragPath(std::string_view from, std::string_view to, int steps = 8, int pointerId = 0);

  /// True when every queued event has been seen by a frame.
  bool Idle() const;

 private:
  void Enqueue(std::vector<PointerEvent> frame);
  // False, with a warning naming what was aimed at, when the point is off the screen.
  static bool Reachable(const Vector2& screen, const char* what);
  void Pump();

  Scene& scene_;
  std::deque<std::vector<PointerEvent>> frames_;
  std::vector<Vector2> lastPositions_;  // by pointer id + 1, for releases
  uint64_t pumpedAt_ = 0;
  bool pumped_ = false;
};

}  // namespace scrap
