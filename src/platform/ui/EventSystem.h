// Pointer dispatch to UI objects: the topmost pointer target receives press, release, click
// and drag callbacks, and the game asks whether the pointer is over the UI.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Object.h"
#include "platform/engine/Subsystem.h"

namespace scrap {

class Component;
class GameObject;
class Scene;

/// Reads the frame's pointer events in the input phase. Mouse and fingers are pointers alike,
/// each tracked on its own. Each callback goes to the hit object, or bubbles to the nearest
/// ancestor with a component that overrides it (all overriding components of that object
/// get it). The release goes to the object that took the press; a click follows when the
/// pointer never moved past the drag threshold and is released over that object; once past
/// the threshold the drag begins on the object that takes it, and every drag step and the drag
/// end go to that object, wherever the pointer is.
class EventSystem : public Subsystem {
 public:
  /// Also adds the scene's CanvasSystem if it has none, so dispatch never adds one mid-frame.
  explicit EventSystem(Scene& scene);
  void OnInput() override;
  void OnSceneShutdown() override { pointers_.clear(); }

  /// The scene's event system, added on first use.
  static EventSystem& Get(Scene& scene);
  /// The current scene's event system (null without a scene).
  static EventSystem* Current();

  /// Whether a pointer that is down, or was seen this frame, is over a pointer target.
  bool IsPointerOverUI() const;
  /// Whether this pointer (-1 the mouse, 0.. fingers) is over a pointer target.
  bool IsPointerOverUI(int pointerId) const;
  /// The same for the current scene; false without one.
  static bool PointerOverUI();
  /// The topmost pointer target at a window-pixel point (layout refreshed first), or null.
  GameObject* RaycastObject(const Vector2& screen) const;
  /// The same in the current scene.
  static GameObject* ObjectUnderPointer(const Vector2& screen);

  /// Hands the running press of a pointer to another object (its release goes there).
  void SetPointerPress(int pointerId, GameObject* target);
  /// Hands the running drag of a pointer to another object (drag steps and end go there).
  void SetPointerDrag(int pointerId, GameObject* target);
  GameObject* PointerPress(int pointerId) const;
  GameObject* PointerDrag(int pointerId) const;
  bool IsDragging(int pointerId) const;

  /// Distance in window pixels a pressed pointer must move before a drag begins.
  float dragThreshold = 10.0f;

 private:
  enum class Event : uint8_t { Down, Up, Click, BeginDrag, Drag, EndDrag };
  struct Pointer {
    int id = 0;
    bool down = false;
    bool dragging = false;
    bool eligibleForClick = false;
    bool seenThisFrame = false;
    Vector2 position{0};
    Vector2 pressPosition{0};
    Ref<GameObject> pressHit;  // what the press landed on
    Ref<GameObject> press;     // what took the press
    Ref<GameObject> drag;      // what takes the drag
  };
  Pointer& PointerFor(int id);
  const Pointer* FindPointer(int id) const;
  void Process(const PointerEvent& e);
  PointerEventData MakeData(const Pointer& p, const Vector2& delta) const;
  /// Calls the event on the components of one object; true if any of them overrides it.
  static bool Deliver(GameObject* target, Event ev, const PointerEventData& data);
  /// Delivers to target or the nearest ancestor that handles the event; that object or null.
  static GameObject* Bubble(GameObject* target, Event ev, const PointerEventData& data);
  static bool Handles(const Component& c, Event ev);

  Scene& scene_;
  std::vector<Pointer> pointers_;
};

}  // namespace scrap
