// Keyboard and pointer input. SDL, the script runner and tests all feed the same queue; the
// scene applies it at the start of each frame so a press is seen for exactly one frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine/MathTypes.h"

namespace scrap {

/// Keyboard keys the game and its tools name.
enum class Key : uint8_t {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Space,
  Return,
  Escape,
  Tab,
  Backspace,
  Left,
  Right,
  Up,
  Down,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

/// Key by its name ("Y", "Space", "F1"; letters in either case), if there is one.
std::optional<Key> KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

/// What happened to one pointer (a mouse button or a finger).
enum class PointerPhase : uint8_t { Down, Move, Up };

/// One raw pointer event in screen pixels, origin at the bottom left.
struct PointerEvent {
  int pointerId = 0;  // -1 the left mouse button, 0.. fingers
  PointerPhase phase = PointerPhase::Move;
  Vector2 position{0};
};

/// What a UI object's pointer callbacks receive.
struct PointerEventData {
  int pointerId = 0;
  Vector2 position{0};
  Vector2 delta{0};
  Vector2 pressPosition{0};
};

/// One finger (or the mouse) as the game reads it.
struct Touch {
  int fingerId = 0;
  Vector2 position{0};
  Vector2 deltaPosition{0};
  PointerPhase phase = PointerPhase::Move;
};

/// Per-scene input: the queue fed from outside and the state of the current frame.
class InputState {
 public:
  void QueueKeyDown(Key key);
  void QueueKeyUp(Key key);
  /// A press now and a release one frame later.
  void QueueKeyPress(Key key);
  void QueuePointer(const PointerEvent& e);

  /// Applies the queue: start of a frame.
  void BeginFrame();

  bool IsHeld(scrap::Key key) const { return held_[Index(key)]; }
  bool IsDown(scrap::Key key) const { return down_[Index(key)]; }
  bool IsUp(scrap::Key key) const { return up_[Index(key)]; }
  const std::vector<PointerEvent>& PointerEvents() const { return framePointer_; }
  const std::vector<Touch>& Touches() const { return touches_; }
  Vector2 PointerPosition() const { return pointerPosition_; }
  bool PointerHeld() const { return pointerHeld_; }
  bool PointerPressed() const { return pointerPressed_; }
  bool PointerReleased() const { return pointerReleased_; }

 private:
  static size_t Index(scrap::Key k) { return static_cast<size_t>(k); }
  struct KeyEvent {
    scrap::Key key;
    bool down;
    int delayFrames;
  };
  std::vector<KeyEvent> keyQueue_;
  std::vector<PointerEvent> pointerQueue_, framePointer_;
  std::vector<Touch> touches_;
  std::array<bool, static_cast<size_t>(Key::Count)> held_{}, down_{}, up_{};
  Vector2 pointerPosition_{0};
  bool pointerHeld_ = false, pointerPressed_ = false, pointerReleased_ = false;
};

/// Reads the input of the current scene.
class Input {
 public:
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  /// Button 0: the primary pointer (mouse or first finger).
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector2 MousePosition();
  static int TouchCount();
  static Touch GetTouch(int index);
};

}  // namespace scrap
