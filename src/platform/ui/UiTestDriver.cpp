/*
 * Plays scripted gestures through the scene's input queue, one list of pointer events per frame.
 * The gesture methods check their points, then call Enqueue; Pump hands the front list to the
 * input, either at once or from OnEndFrame. The frame number of the last hand-over is shared by
 * all of them and keeps two lists from landing in the same frame.
 */
#include "platform/ui/UiTestDriver.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/ui/CanvasSystem.h"
#include "platform/ui/RectTransform.h"

namespace scrap {

UiTestDriver& UiTestDriver::Get(Scene& scene) {
  if (auto* d = scene.GetSubsystem<UiTestDriver>()) return *d;
  return *scene.AddSubsystem<UiTestDriver>(scene);
}

Vector2 UiTestDriver::ScreenCenter(GameObject* object) {
  if (!object) return Vector2(0);
  // The layout is brought up to date first, so an object moved or created this frame is aimed at
  // where it now belongs.
  CanvasSystem::Get(*object->GetScene()).Refresh();
  if (auto* rt = object->GetComponent<RectTransform>()) return rt->ScreenCenter();
  // Without a RectTransform an object has its parent's rectangle, in its own space.
  auto* owner = object->GetComponentInParent<RectTransform>();
  Vector2 local = owner ? owner->GetRect().Center() : Vector2(0);
  return Vector2(object->transform()->LocalToWorldMatrix() * Vector4(local, 0.0f, 1.0f));
}

bool UiTestDriver::OnScreen(const Vector2& screen) {
  return screen.x >= 0.0f && screen.y >= 0.0f && screen.x < static_cast<float>(Screen::Width()) &&
         screen.y < static_cast<float>(Screen::Height());
}

bool UiTestDriver::Reachable(const Vector2& screen, const char* what) {
  if (OnScreen(screen)) return true;
  Log::Warning(std::string("UiTestDriver: ") + what + " at (" + std::to_string(screen.x) + ", " +
               std::to_string(screen.y) + ") is off the " + std::to_string(Screen::Width()) +
               " x " + std::to_string(Screen::Height()) + " screen; nothing pressed");
  return false;
}

void UiTestDriver::Enqueue(std::vector<PointerEvent> frame) {
  // Worked out before the push, which would make the queue non-empty. In a tap, the press finds
  // nothing waiting and is pumped at once; the release then sees pumpedAt_ equal to this frame and
  // stays queued.
  bool waiting = frames_.empty() && !(pumped_ && pumpedAt_ == scene_.Clock().frameCount);
  frames_.push_back(std::move(frame));
  // Nothing queued for the coming frame yet: it gets this one.
  if (waiting) Pump();
}

void UiTestDriver::Pump() {
  if (frames_.empty()) return;
  for (const PointerEvent& e : frames_.front()) scene_.GetInput().QueuePointer(e);
  frames_.pop_front();
  pumpedAt_ = scene_.Clock().frameCount;
  pumped_ = true;
}

void UiTestDriver::OnEndFrame() {
  // A list handed over during this frame has not had its own frame yet, so the next one waits
  // until a later frame's end.
  if (pumped_ && pumpedAt_ == scene_.Clock().frameCount) return;
  Pump();
}

bool UiTestDriver::Idle() const {
  // An empty queue is not enough: the frame counter must also have moved past the last hand-over.
  return frames_.empty() && (!pumped_ || scene_.Clock().frameCount > pumpedAt_);
}

bool UiTestDriver::TapAt(const Vector2& screen, int pointerId) {
  if (!Reachable(screen, "a tap")) return false;
  Enqueue({{pointerId, PointerPhase::Down, screen}});
  Enqueue({{pointerId, PointerPhase::Up, screen}});
  return true;
}

bool UiTestDriver::Tap(GameObject* target, int pointerId) {
  return TapAt(ScreenCenter(target), pointerId);
}

bool UiTestDriver::PressAt(const Vector2& screen, int pointerId) {
  if (!Reachable(screen, "a press")) return false;
  // Slots are offset by one so that pointer -1 fits: -1 uses slot 0 and 0 uses slot 1. Ids below
  // -1 share slot 0.
  size_t slot = pointerId < -1 ? 0 : static_cast<size_t>(pointerId + 1);
  if (lastPositions_.size() <= slot) lastPositions_.resize(slot + 1, Vector2(0));
  lastPositions_[slot] = screen;
  Enqueue({{pointerId, PointerPhase::Down, screen}});
  return true;
}

bool UiTestDriver::Press(GameObject* target, int pointerId) {
  return PressAt(ScreenCenter(target), pointerId);
}

void UiTestDriver::Release(int pointerId) {
  size_t slot = pointerId < -1 ? 0 : static_cast<size_t>(pointerId + 1);
  // The release happens where PressAt last pressed with this pointer, or at (0, 0) if it never
  // did. Drags do not update this position.
  Vector2 at = slot < lastPositions_.size() ? lastPositions_[slot] : Vector2(0);
  Enqueue({{pointerId, PointerPhase::Up, at}});
}

bool UiTestDriver::DragBetween(const Vector2& from, const Vector2& to, int steps, int pointerId) {
  // The line between two points on the screen stays on it.
  if (!Reachable(from, "a drag's start") || !Reachable(to, "a drag's end")) return false;
  if (steps < 1) steps = 1;
  Enqueue({{pointerId, PointerPhase::Down, from}});
  for (int i = 1; i <= steps; ++i) {
    // With 4 steps the moves fall at 0.25, 0.5, 0.75 and 1, so the pointer has reached the end
    // before the release. A drag fills steps + 2 frames.
    float t = static_cast<float>(i) / static_cast<float>(steps);
    Enqueue({{pointerId, PointerPhase::Move, from + (to - from) * t}});
  }
  Enqueue({{pointerId, PointerPhase::Up, to}});
  return true;
}

bool UiTestDriver::Drag(GameObject* from, GameObject* to, int steps, int pointerId) {
  // Both centres are computed now, at queueing time; objects that move during the drag are not
  // followed.
  return DragBetween(ScreenCenter(from), ScreenCenter(to), steps, pointerId);
}

bool UiTestDriver::TapPath(std::string_view path, int pointerId) {
  GameObject* target = scene_.Find(path);
  return target && Tap(target, pointerId);
}

bool UiTestDriver::DragPath(std::string_view from, std::string_view to, int steps, int pointerId) {
  GameObject* a = scene_.Find(from);
  GameObject* b = scene_.Find(to);
  // Short-circuiting means a path that finds nothing queues nothing.
  return a && b && Drag(a, b, steps, pointerId);
}

}  // namespace scrap
