/*
 * Turns the frame's pointer events into callbacks on UI objects. OnInput feeds the events one by
 * one to Process, which keeps a Pointer record per id, asks the CanvasSystem what lies under the
 * point and sends callbacks up the parents through Bubble or to one object through Deliver. The
 * record carries the press and drag targets from Down through Move to Up, and handlers may replace
 * them on the way with SetPointerPress and SetPointerDrag. The static queries go through the
 * current scene's system, which Get adds if it has none.
 */
#include "platform/ui/EventSystem.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/CanvasSystem.h"

namespace scrap {

EventSystem::EventSystem(Scene& scene) : scene_(scene) {
  CanvasSystem::Get(scene);
}

EventSystem& EventSystem::Get(Scene& scene) {
  if (auto* s = scene.GetSubsystem<EventSystem>()) return *s;
  return *scene.AddSubsystem<EventSystem>(scene);
}

EventSystem* EventSystem::Current() {
  Scene* scene = Scene::Current();
  return scene ? &Get(*scene) : nullptr;
}

// kBits is indexed by Event, so its order must follow the enum. A clear bit means the component
// overrides the callback or has not been called yet, so one without an override is called once and
// skipped afterwards.
bool EventSystem::Handles(const Component& c, Event ev) {
  static constexpr uint32_t kBits[] = {Component::kNoPointerDown,  Component::kNoPointerUp,
                                       Component::kNoPointerClick, Component::kNoBeginDrag,
                                       Component::kNoDrag,         Component::kNoEndDrag};
  return (c.flags_ & kBits[static_cast<int>(ev)]) == 0;
}

bool EventSystem::Deliver(GameObject* target, Event ev, const PointerEventData& data) {
  if (!target || !target->ActiveInHierarchy()) return false;
  bool handled = false;
  const auto& components = target->Components();
  // Indexed: a handler may add components to its own object.
  for (size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    // Tested anew before each call, because an earlier handler may have destroyed or disabled this
    // component.
    if ((c->flags_ & Component::kDestroyQueued) || !c->IsActiveAndEnabled() || !Handles(*c, ev))
      continue;
    switch (ev) {
      case Event::Down:
        c->OnPointerDown(data);
        break;
      case Event::Up:
        c->OnPointerUp(data);
        break;
      case Event::Click:
        c->OnPointerClick(data);
        break;
      case Event::BeginDrag:
        c->OnBeginDrag(data);
        break;
      case Event::Drag:
        c->OnDrag(data);
        break;
      case Event::EndDrag:
        c->OnEndDrag(data);
        break;
    }
    // The default implementation marks the component, so this tells whether it overrides.
    if (Handles(*c, ev)) handled = true;
  }
  return handled;
}

GameObject* EventSystem::Bubble(GameObject* target, Event ev, const PointerEventData& data) {
  for (Transform* t = target ? target->transform() : nullptr; t; t = t->Parent()) {
    if (Deliver(t->gameObject(), ev, data)) return t->gameObject();
  }
  return nullptr;
}

// Adding an entry may move the vector, so a returned reference holds only until the next new id.
EventSystem::Pointer& EventSystem::PointerFor(int id) {
  for (Pointer& p : pointers_) {
    if (p.id == id) return p;
  }
  pointers_.emplace_back();
  pointers_.back().id = id;
  return pointers_.back();
}

const EventSystem::Pointer* EventSystem::FindPointer(int id) const {
  for (const Pointer& p : pointers_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

PointerEventData EventSystem::MakeData(const Pointer& p, const Vector2& delta) const {
  return {p.id, p.position, delta, p.pressPosition};
}

void EventSystem::OnInput() {
  for (Pointer& p : pointers_) p.seenThisFrame = false;
  for (const PointerEvent& e : scene_.GetInput().PointerEvents()) Process(e);
}

void EventSystem::Process(const PointerEvent& e) {
  // Handlers never create pointers (handing over works on known ones only), so p stays valid.
  Pointer& p = PointerFor(e.pointerId);
  p.seenThisFrame = true;
  // The constructor made sure this subsystem exists, so it is dereferenced without a test.
  CanvasSystem& canvases = *scene_.GetSubsystem<CanvasSystem>();
  switch (e.phase) {
    case PointerPhase::Down: {
      // Runs before the fields are overwritten, so the old press gets its release and drag end at
      // its last position.
      if (p.down) Process({e.pointerId, PointerPhase::Up, p.position});  // a lost release
      p.position = p.pressPosition = e.position;
      p.down = true;
      p.dragging = false;
      p.eligibleForClick = true;
      // Emptied first, so the test after Bubble can tell a target set by a Down handler from an
      // old one.
      p.press.Reset();
      p.drag.Reset();
      GameObject* hit = canvases.Raycast(e.position);
      p.pressHit = hit;
      if (!hit) return;
      GameObject* taker = Bubble(hit, Event::Down, MakeData(p, Vector2(0)));
      if (!p.press) p.press = taker ? taker : hit;  // unless a handler handed the press over
      return;
    }
    case PointerPhase::Move: {
      Vector2 delta = e.position - p.position;
      p.position = e.position;
      if (!p.down) return;
      PointerEventData data = MakeData(p, delta);
      // Clearing eligibleForClick makes this branch run once per press and rules out a click
      // later. With the threshold at 10, a press at (100, 100) that moves to (106, 108) has gone
      // exactly 10 and starts the drag.
      if (p.eligibleForClick && glm::length(e.position - p.pressPosition) >= dragThreshold) {
        p.eligibleForClick = false;
        GameObject* from = p.pressHit.Get();
        if (!from) return;
        GameObject* taker = Bubble(from, Event::BeginDrag, data);
        if (!p.drag && taker) p.drag = taker;
        if (p.drag) {
          p.dragging = true;
          Deliver(p.drag.Get(), Event::Drag, data);
        } else {
          // No object holds the drag after BeginDrag, so the nearest one that handles Drag becomes
          // the target, and this call was its first step.
          taker = Bubble(from, Event::Drag, data);
          if (!p.drag && taker) p.drag = taker;
          p.dragging = static_cast<bool>(p.drag);
        }
      } else if (p.dragging && delta != Vector2(0)) {
        Deliver(p.drag.Get(), Event::Drag, data);
      }
      return;
    }
    case PointerPhase::Up: {
      if (!p.down) {
        p.position = e.position;
        return;
      }
      // A release at a new place is first played as a move, so the threshold and the last drag
      // step see the final position. A jump of 50 pixels that arrives only with the release thus
      // becomes a drag, not a click.
      if (e.position != p.position) Process({e.pointerId, PointerPhase::Move, e.position});
      p.down = false;
      PointerEventData data = MakeData(p, Vector2(0));
      GameObject* over = canvases.Raycast(e.position);
      GameObject* press = p.press.Get();
      if (press) Bubble(press, Event::Up, data);
      // Read again, because an Up handler may have destroyed the object or handed the press over.
      press = p.press.Get();
      if (p.eligibleForClick && press && over && over->transform()->IsChildOf(press->transform())) {
        GameObject* from = p.pressHit.Get();
        // The click starts at the object first hit, so a child that ignored the press can still
        // take it. After a hand-over that object may lie outside the press target, and the click
        // then starts at the target itself.
        Bubble(from && from->transform()->IsChildOf(press->transform()) ? from : press,
               Event::Click, data);
      }
      if (p.dragging) Deliver(p.drag.Get(), Event::EndDrag, data);
      p.dragging = false;
      p.eligibleForClick = false;
      p.press.Reset();
      p.drag.Reset();
      p.pressHit.Reset();
      return;
    }
  }
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
  const Pointer* p = FindPointer(pointerId);
  // The mouse keeps a place on screen; a finger only exists while down or in its last frame.
  if (!p || !(p->down || p->seenThisFrame || p->id < 0)) return false;
  return RaycastObject(p->position) != nullptr;
}

bool EventSystem::IsPointerOverUI() const {
  for (const Pointer& p : pointers_) {
    if (IsPointerOverUI(p.id)) return true;
  }
  return false;
}

bool EventSystem::PointerOverUI() {
  EventSystem* es = Current();
  return es && es->IsPointerOverUI();
}

GameObject* EventSystem::RaycastObject(const Vector2& screen) const {
  auto* canvases = scene_.GetSubsystem<CanvasSystem>();
  return canvases ? canvases->Raycast(screen) : nullptr;
}

GameObject* EventSystem::ObjectUnderPointer(const Vector2& screen) {
  EventSystem* es = Current();
  return es ? es->RaycastObject(screen) : nullptr;
}

void EventSystem::SetPointerPress(int pointerId, GameObject* target) {
  for (Pointer& p : pointers_) {
    if (p.id == pointerId) p.press = target;
  }
}

// Only changes the record: neither the old nor the new target gets a callback here. A null target,
// or a pointer that is up, turns dragging off, and click eligibility stays as it was.
void EventSystem::SetPointerDrag(int pointerId, GameObject* target) {
  for (Pointer& p : pointers_) {
    if (p.id == pointerId) {
      p.drag = target;
      p.dragging = p.down && target;
    }
  }
}

GameObject* EventSystem::PointerPress(int pointerId) const {
  const Pointer* p = FindPointer(pointerId);
  return p ? p->press.Get() : nullptr;
}

GameObject* EventSystem::PointerDrag(int pointerId) const {
  const Pointer* p = FindPointer(pointerId);
  return p ? p->drag.Get() : nullptr;
}

bool EventSystem::IsDragging(int pointerId) const {
  const Pointer* p = FindPointer(pointerId);
  return p && p->dragging;
}

}  // namespace scrap
