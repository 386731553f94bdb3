/*
 * Turns queued key and pointer events into per-frame state, and answers the static queries from
 * the current scene's copy of it. Events wait in the queues until BeginFrame, which clears last
 * frame's edges, applies the key events in order and then rebuilds the touches. The queries only
 * read that result, so answers stay the same between two BeginFrame calls. Without a current scene
 * they report nothing held, no touches and a zero position.
 */
#include "platform/engine/Input.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/engine/Scene.h"

namespace scrap {

namespace {
// Indexed by the value of Key, so the order here must follow the enum exactly.
constexpr std::string_view kKeyNames[] = {
    "None", "A",         "B",          "C",           "D",
    "E",    "F",         "G",          "H",           "I",
    "J",    "K",         "L",          "M",           "N",
    "O",    "P",         "Q",          "R",           "S",
    "T",    "U",         "V",          "W",           "X",
    "Y",    "Z",         "0",          "1",           "2",
    "3",    "4",         "5",          "6",           "7",
    "8",    "9",         "Space",      "Return",      "Escape",
    "Tab",  "Backspace", "Left",       "Right",       "Up",
    "Down", "LeftShift", "RightShift", "LeftControl", "RightControl",
    "F1",   "F2",        "F3",         "F4",          "F5",
    "F6",   "F7",        "F8",         "F9",          "F10",
    "F11",  "F12"};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count));

bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values other than EOF, which a plain char can hold,
           // hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
  // Starts at 1 so that the text "None" gives no key instead of Key::None.
  for (size_t i = 1; i < std::size(kKeyNames); ++i) {
    if (SameNoCase(kKeyNames[i], name)) return static_cast<Key>(i);
  }
  return std::nullopt;
}

std::string_view KeyName(Key key) {
  return kKeyNames[static_cast<size_t>(key)];
}

void InputState::QueueKeyDown(scrap::Key key) {
  keyQueue_.push_back({key, true, 0});
}
void InputState::QueueKeyUp(scrap::Key key) {
  keyQueue_.push_back({key, false, 0});
}
void InputState::QueueKeyPress(scrap::Key key) {
  keyQueue_.push_back({key, true, 0});
  // The delay of 1 makes the first BeginFrame keep this event and the second apply it, so the key
  // is held for one whole frame.
  keyQueue_.push_back({key, false, 1});
}
void InputState::QueuePointer(const PointerEvent& e) {
  pointerQueue_.push_back(e);
}

void InputState::BeginFrame() {
  down_.fill(false);
  up_.fill(false);
  size_t kept = 0;
  for (KeyEvent& e : keyQueue_) {
    if (e.delayFrames > 0) {
      --e.delayFrames;
      // Delayed events are packed to the front of the same vector; kept never passes the read
      // position, so no unread event is overwritten.
      keyQueue_[kept++] = e;
      continue;
    }
    size_t i = Index(e.key);
    if (e.down) {
      // Only a change from released to held counts as a press, so repeated downs for a held key
      // raise no new edge. A down and an up applied in one frame set both edges and leave the key
      // released.
      if (!held_[i]) down_[i] = true;
      held_[i] = true;
    } else {
      if (held_[i]) up_[i] = true;
      held_[i] = false;
    }
  }
  keyQueue_.resize(kept);

  framePointer_.clear();
  // Swapping after the clear hands over the waiting events and leaves an empty queue that reuses
  // the old buffer.
  framePointer_.swap(pointerQueue_);
  pointerPressed_ = pointerReleased_ = false;
  // Fingers that lifted last frame are gone now.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) { return t.phase == PointerPhase::Up; }),
                 touches_.end());
  // Touches without an event this frame must read as still, so the old delta and Down phase are
  // reset before the new events are applied.
  for (Touch& t : touches_) {
    t.deltaPosition = Vector2(0);
    t.phase = PointerPhase::Move;
  }
  for (const PointerEvent& e : framePointer_) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == e.pointerId; });
    if (e.phase == PointerPhase::Down) {
      if (it == touches_.end()) {
        touches_.push_back({e.pointerId, e.position, Vector2(0), PointerPhase::Down});
      }
    } else if (it != touches_.end()) {
      // Deltas add up over the frame: moves from 10 to 14 and then to 15 give 5. A touch that
      // began this frame keeps its Down phase through such moves.
      it->deltaPosition += e.position - it->position;
      it->position = e.position;
      if (e.phase == PointerPhase::Up) it->phase = PointerPhase::Up;
    }
    if (e.pointerId == framePointer_.front().pointerId || touches_.size() <= 1) {
      pointerPosition_ = e.position;
      if (e.phase == PointerPhase::Down) {
        pointerPressed_ = true;
        pointerHeld_ = true;
      } else if (e.phase == PointerPhase::Up) {
        pointerReleased_ = true;
        pointerHeld_ = false;
      }
    }
  }
}

namespace {
const InputState* Current() {
  Scene* s = Scene::Current();
  return s ? &s->GetInput() : nullptr;
}
}  // namespace

bool Input::GetKey(Key key) {
  return Current() && Current()->IsHeld(key);
}
bool Input::GetKeyDown(Key key) {
  return Current() && Current()->IsDown(key);
}
bool Input::GetKeyUp(Key key) {
  return Current() && Current()->IsUp(key);
}
bool Input::GetMouseButton(int b) {
  return b == 0 && Current() && Current()->PointerHeld();
}
bool Input::GetMouseButtonDown(int b) {
  return b == 0 && Current() && Current()->PointerPressed();
}
bool Input::GetMouseButtonUp(int b) {
  return b == 0 && Current() && Current()->PointerReleased();
}
Vector2 Input::MousePosition() {
  return Current() ? Current()->PointerPosition() : Vector2(0);
}
int Input::TouchCount() {
  return Current() ? static_cast<int>(Current()->Touches().size()) : 0;
}
Touch Input::GetTouch(int index) {
  if (!Current() || index < 0 || index >= TouchCount()) return {};
  return Current()->Touches()[static_cast<size_t>(index)];
}

}  // namespace scrap
