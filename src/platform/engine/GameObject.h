// A scene object: a name, tag, layer and active flag, its Transform and its components.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace scrap {

class Scene;
class Template;

/// One object of the scene. Create through Scene::CreateObject or a Template; destroy with
/// Scene::Destroy (deferred to the end of the frame).
class GameObject : public Object {
 public:
  GameObject(Scene* scene, std::string name);
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  /// Layer 0-31; physics reads it at its next step.
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }
  Scene* GetScene() const { return scene_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  /// Deactivating disables every component of the subtree and ends their sequences.
  void SetActive(bool active);

  /// The template this object was instantiated from, if it is the root of an instance.
  const Template* SourceTemplate() const { return sourceTemplate_; }
  void SetSourceTemplate(const Template* t) { sourceTemplate_ = t; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  /// Adds an already built component (content loading uses this).
  Component* AttachComponent(std::unique_ptr<Component> component);

  /// First T on this object. The answer is remembered until the object's components change,
  /// so code that asks every frame pays for the scan once.
  template <class T>
  T* GetComponent() const {
    const void* key = &kLookupKey<T>;
    for (const Lookup& l : lookups_) {
      if (l.type == key) return static_cast<T*>(const_cast<void*>(l.found));
    }
    T* found = nullptr;
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !(c->flags_ & Component::kDestroyQueued)) {
        found = t;
        break;
      }
    }
    lookups_[nextLookup_] = {key, found};
    nextLookup_ = static_cast<uint8_t>((nextLookup_ + 1) % kLookupSlots);
    return found;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !(c->flags_ & Component::kDestroyQueued))
        out.push_back(t);
    }
  }
  /// First T on this object or a descendant (depth first), active ones only unless asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.Children()) {
      if (T* t = child->gameObject()->template GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (Transform* child : transform_.Children()) {
      child->gameObject()->template GetComponentsInChildren<T>(out, includeInactive);
    }
  }
  /// First T on this object or an ancestor.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent()) {
      if (T* c = t->gameObject()->template GetComponent<T>()) return c;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  bool IsDestroyQueued() const { return destroyQueued_; }

 private:
  friend class Transform;
  friend class Scene;

  // The last few answers of GetComponent by type (null answers too), forgotten whenever a
  // component is added or queued for destruction. A small ring: an object asked for more types
  // than it holds only scans more often.
  struct Lookup {
    const void* type = nullptr;
    const void* found = nullptr;
  };
  static constexpr uint8_t kLookupSlots = 4;
  template <class T>
  static constexpr char kLookupKey = 0;
  void ForgetLookups() {
    lookups_ = {};
    nextLookup_ = 0;
  }

  void OnParentChanged(bool wasRoot, bool wasActive);
  void RefreshActive(bool notify);
  int RootIndex() const;
  void SetRootIndex(int index);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  mutable std::array<Lookup, kLookupSlots> lookups_{};
  mutable uint8_t nextLookup_ = 0;
  const Template* sourceTemplate_ = nullptr;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // becomes true once the object joins the live scene
  bool live_ = false;               // false while a template is still being built
  bool destroyQueued_ = false;
  size_t sceneIndex_ = 0;  // place in the scene's object list
};

/// Shows or hides the object c belongs to; nothing for a null c.
void SetActiveObject(Component* c, bool active);

}  // namespace scrap
