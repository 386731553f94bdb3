// A behaviour attached to a GameObject, with the callbacks the scene calls in its frame order.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Sequence.h"

namespace scrap {

class GameObject;
class Transform;
class Collider;
class ContentReader;
struct Collision;
struct PointerEventData;

/// Base of every behaviour. Override only the callbacks you need: the scene notices callbacks
/// left at their defaults and stops calling them.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  /// The component's own switch; it runs only while enabled and its object is active.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  /// Name under which content files refer to this class.
  const std::string& TypeName() const;

  /// Lower runs first among creation calls of objects built together (default 0).
  virtual int ExecutionOrder() const { return 0; }

  /// Reads this component's editor fields from a content file.
  virtual void Load(ContentReader& reader);

  // Lifecycle.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() { flags_ |= kNoUpdate; }
  virtual void LateUpdate() { flags_ |= kNoLateUpdate; }
  virtual void FixedUpdate() { flags_ |= kNoFixedUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Physics notifications (sent to the components of both objects, and of the body owning
  // a child collider).
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}

  // Pointer notifications for UI objects. The defaults mark themselves, so the event system
  // learns which components leave a callback alone and bubbles that event on to the parent.
  virtual void OnPointerDown(const PointerEventData&) { flags_ |= kNoPointerDown; }
  virtual void OnPointerUp(const PointerEventData&) { flags_ |= kNoPointerUp; }
  virtual void OnPointerClick(const PointerEventData&) { flags_ |= kNoPointerClick; }
  virtual void OnBeginDrag(const PointerEventData&) { flags_ |= kNoBeginDrag; }
  virtual void OnDrag(const PointerEventData&) { flags_ |= kNoDrag; }
  virtual void OnEndDrag(const PointerEventData&) { flags_ |= kNoEndDrag; }

  // Timed sequences.
  /// Starts a sequence; its first step runs now. Nothing starts on an inactive object.
  SequenceHandle StartSequence(Sequence sequence);
  void StopSequence(SequenceHandle handle);
  void StopAllSequences();

  bool HasStarted() const { return (flags_ & kStarted) != 0; }

  /// The UI roles this component plays, as bits the UI classes set (the canvas walk reads
  /// them every frame instead of casting each component to every role).
  uint8_t UiRoles() const { return uiRoles_; }

 protected:
  uint8_t uiRoles_ = 0;

 private:
  friend class GameObject;
  friend class Scene;
  friend class SequenceScheduler;
  friend class ComponentRegistry;
  friend class EventSystem;

  enum Flag : uint32_t {
    kAwake = 1u << 0,
    kEnabledCalled = 1u << 1,  // OnEnable ran and OnDisable has not
    kStarted = 1u << 2,
    kNoUpdate = 1u << 3,
    kNoLateUpdate = 1u << 4,
    kNoFixedUpdate = 1u << 5,
    kDestroyQueued = 1u << 6,
    kStartQueued = 1u << 7,
    kNoPointerDown = 1u << 8,
    kNoPointerUp = 1u << 9,
    kNoPointerClick = 1u << 10,
    kNoBeginDrag = 1u << 11,
    kNoDrag = 1u << 12,
    kNoEndDrag = 1u << 13,
  };

  GameObject* gameObject_ = nullptr;
  mutable const std::string* typeName_ = nullptr;
  uint32_t flags_ = 0;
  int32_t updateSlot_ = -1, lateSlot_ = -1, fixedSlot_ = -1;
  uint32_t firstSequence_ = 0;  // the scheduler's list of this component's sequences
  bool enabled_ = true;
};

}  // namespace scrap
